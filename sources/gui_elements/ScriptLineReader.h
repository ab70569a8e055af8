// The line reader of the toolkit's script files (".overlay", ".font",
// ".mat"): 8-bit text cut at line feeds, at most 511 characters a line (the
// character after them is dropped and the rest read as the next line), each
// line trimmed of blanks, tabs and carriage returns. The reader borrows the
// bytes it reads; they must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gui_elements {

class ScriptLineReader {
public:
    static constexpr size_t kMaxLineLength = 511;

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

    bool atEnd() const { return m_position >= m_data.size(); }
    // 1-based number of the line last read (0 before the first).
    uint32_t lineNumber() const { return m_lineNumber; }
    const std::string& sourceName() const { return m_sourceName; }
    // "name:line" for log lines.
    std::string where() const;

private:
    // Moves the position forward, counting the line feeds passed.
    void advanceTo(size_t position);

    std::string_view m_data;
    size_t m_position = 0;
    uint32_t m_feedsPassed = 0;
    uint32_t m_lineNumber = 0;
    std::string m_sourceName;
};

} // namespace gui_elements
