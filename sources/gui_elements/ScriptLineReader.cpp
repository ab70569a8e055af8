/*
 * Wraps a text cursor over the borrowed bytes: each line read goes through readScriptLine after
 * noting the cursor's line number, and skipPast moves the cursor by hand while adding the newlines
 * it passes to that count.
 */
#include "gui_elements/ScriptLineReader.h"

#include <algorithm>
#include <utility>

namespace gui_elements {

ScriptLineReader::ScriptLineReader(std::string_view data, std::string sourceName)
    : m_cursor(data.data(), data.size())
    , m_sourceName(std::move(sourceName))
{
}

bool ScriptLineReader::readLine(std::string& line)
{
    if (atEnd()) {
        line.clear();
        return false;
    }
    // Noted before the read, which moves the cursor past the line, so where() names the line just
    // returned.
    m_lineNumber = static_cast<uint32_t>(m_cursor.line);
    line = readScriptLine(m_cursor);
    return true;
}

bool ScriptLineReader::readContentLine(std::string& line)
{
    while (readLine(line)) {
        // A one-character line "/" compares unequal to "//" and counts as content.
        if (!line.empty() && line.compare(0, 2, "//") != 0) {
            return true;
        }
    }
    return false;
}

bool ScriptLineReader::skipPast(char c)
{
    if (atEnd()) {
        return false;
    }
    const char* found = std::find(m_cursor.position, m_cursor.end, c);
    m_cursor.line += static_cast<int>(std::count(m_cursor.position, found, '\n'));
    if (found == m_cursor.end) {
        m_cursor.position = m_cursor.end;
        return false;
    }
    m_cursor.position = found + 1;
    return true;
}

bool ScriptLineReader::skipPastLine(std::string_view wanted)
{
    std::string line;
    while (readLine(line)) {
        if (line == wanted) {
            return true;
        }
    }
    return false;
}

std::string ScriptLineReader::where() const
{
    return m_sourceName + ":" + std::to_string(m_lineNumber);
}

} // namespace gui_elements
