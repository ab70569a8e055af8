// The game's UTF-16 little-endian text files (text tables, long texts,
// argument strings), read whole as raw bytes from a game path and handed out
// line by line. A line ends at CR LF or a lone LF; the character after a CR
// is taken as its LF and dropped unread.
#pragma once

#include "platform/CodePage.h"

#include <string>

class WideLineReader {
public:
    // False (nothing logged: a missing table is no error) when the file does
    // not open or cannot be read; the reader is then at its end.
    bool open(const std::string& gamePath);
    // Reads from memory, two bytes a character; an odd last byte is dropped.
    void openBytes(const void* bytes, size_t size);

    bool atEnd() const { return m_position >= m_text.size(); }
    // The next line, at most limit - 1 characters kept (the rest dropped);
    // empty at the end.
    WString readLine(size_t limit);

private:
    WString m_text;
    size_t m_position = 0;
};
