// The font scripts' reader: lines as every toolkit script reads them
// (foundation/text/ScriptLine.h), comment and empty lines skipped, the
// character-wise skip to a brace that ".font" files use, and the place of
// the last line for log lines. The reader borrows the bytes it reads; they
// must outlive it.
#pragma once

#include "foundation/text/ScriptLine.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace gui_elements {

class ScriptLineReader {
public:
    ScriptLineReader(std::string_view data, std::string sourceName);

    // The next line, trimmed (possibly empty); false at the end of the data.
    bool readLine(std::string& line);
    // The next line that is neither empty nor a "//" comment; false at the end.
    bool readContentLine(std::string& line);
    // Moves just past the next `c` in the data, wherever it stands; false
    // (at the end) when there is none.
    bool skipPast(char c);
    // Reads lines up to and including the next line that is exactly `line`;
    // false when the data ends first.
    bool skipPastLine(std::string_view line);

    bool atEnd() const { return m_cursor.atEnd(); }
    // 1-based number of the line last read (0 before the first).
    uint32_t lineNumber() const { return m_lineNumber; }
    const std::string& sourceName() const { return m_sourceName; }
    // "name:line" for log lines.
    std::string where() const;

private:
    ScriptTextCursor m_cursor;
    uint32_t m_lineNumber = 0;
    std::string m_sourceName;
};

} // namespace gui_elements
