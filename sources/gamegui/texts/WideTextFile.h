// The game's UTF-16 little-endian text files (text tables, long texts,
// argument strings), read whole as raw bytes from a path relative to the
// working folder and handed out line by line. A line ends at CR LF, a lone
// LF or a lone CR (the character after a lone CR belongs to the next line).
// Damage never stops a reader: an odd last byte is dropped and a line longer
// than the reader holds is cut, each with one log line naming the file.
#pragma once

#include "platform/CodePage.h"

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

// The marks that open a record and its text in the long-text and argument tables.
inline constexpr std::u16string_view kNewRecordMark = u"##NEW_REC##";
inline constexpr std::u16string_view kTextBeginMark = u"##TEXT_BEGIN##";
inline constexpr std::u16string_view kTextEndMark = u"##TEXT_END##";

class WideLineReader {
public:
    // The most characters of one line the reader holds before cutting.
    static constexpr size_t kMaxLineHold = 10000;

    // False (nothing logged: a missing table is no error) when the file does
    // not open or cannot be read; the reader is then at its end.
    bool open(const std::string& path);
    // Reads from memory, two bytes a character; `name` names it in log lines.
    void openBytes(const void* bytes, size_t size, const std::string& name = "(memory)");

    bool atEnd() const { return m_position >= m_text.size(); }
    // The next line, at most min(limit - 1, kMaxLineHold) characters kept
    // (the rest dropped); empty at the end.
    WString readLine(size_t limit);
    const std::string& getName() const { return m_name; }
    // One log line per reader and reason: the file, then the reason.
    void warnOnce(const std::string& reason);

private:
    WString m_text;
    size_t m_position = 0;
    std::string m_name;
    std::set<std::string> m_warned;
};

// A key line as the tables key it: the wide text in the ANSI code page, up
// to its first zero byte. Characters the code page lacks become '?'.
std::string wideToNarrow(const WString& text);
