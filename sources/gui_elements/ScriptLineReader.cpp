#include "gui_elements/ScriptLineReader.h"

#include "foundation/text/StringUtils.h"

#include <algorithm>
#include <utility>

namespace gui_elements {

ScriptLineReader::ScriptLineReader(std::string_view data, std::string sourceName)
    : m_data(data)
    , m_sourceName(std::move(sourceName))
{
}

bool ScriptLineReader::readLine(std::string& line)
{
    line.clear();
    if (atEnd()) {
        return false;
    }
    m_lineNumber = m_feedsPassed + 1;
    const size_t feed = m_data.find('\n', m_position);
    const size_t end = feed == std::string_view::npos ? m_data.size() : feed;
    if (end - m_position > kMaxLineLength) {
        line.assign(m_data.substr(m_position, kMaxLineLength));
        // The character after the 511 taken is lost, as the game's reader loses it.
        advanceTo(m_position + kMaxLineLength + 1);
    } else {
        line.assign(m_data.substr(m_position, end - m_position));
        advanceTo(end + 1);
    }
    trim(line);
    return true;
}

bool ScriptLineReader::readContentLine(std::string& line)
{
    while (readLine(line)) {
        if (!line.empty() && line.compare(0, 2, "//") != 0) {
            return true;
        }
    }
    return false;
}

bool ScriptLineReader::skipPast(char c)
{
    const size_t found = m_data.find(c, m_position);
    if (found == std::string_view::npos) {
        advanceTo(m_data.size());
        return false;
    }
    advanceTo(found + 1);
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

void ScriptLineReader::advanceTo(size_t position)
{
    position = std::min(position, m_data.size());
    for (size_t i = m_position; i < position; ++i) {
        if (m_data[i] == '\n') {
            ++m_feedsPassed;
        }
    }
    m_position = position;
}

std::string ScriptLineReader::where() const
{
    return m_sourceName + ":" + std::to_string(m_lineNumber);
}

} // namespace gui_elements
