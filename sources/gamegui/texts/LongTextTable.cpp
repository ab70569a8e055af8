/*
 * Parses a ".stt" long-text file into two maps keyed by the exact narrowed key: titles and bodies.
 * parse drives the record loop and readBody takes the body lines. m_line carries the current line
 * between them as a one-line look-ahead: readBody leaves in it the line after the record, or
 * clears it at the end of the file. load empties both maps before parsing, so a file that does not
 * open leaves them empty.
 */
#include "gamegui/texts/LongTextTable.h"

#include "foundation/text/StringUtils.h"
#include "gamegui/texts/WideTextFile.h"

namespace {

// The line buffer's size, terminator included.
constexpr size_t kLongTextLineLimit = 65536;

WString lookUp(const std::map<std::string, WString>& texts, const std::string& key)
{
    const auto found = texts.find(key);
    // A copy of the text; the empty text for an absent key.
    return found != texts.end() ? found->second : WString();
}

} // namespace

void LongTextTable::load(const std::string& path)
{
    m_titles.clear();
    m_bodies.clear();
    parse(path);
}

bool LongTextTable::parse(const std::string& path)
{
    WideLineReader reader;
    if (!reader.open(path)) {
        return false;
    }
    reader.readLine(kLongTextLineLimit);
    // Primes the look-ahead that the loop tests.
    m_line = reader.readLine(kLongTextLineLimit);
    while (!reader.atEnd()) {
        if (m_line != kNewRecordMark) {
            // Not what a record begins with: skipped, so reading always goes on.
            reader.warnOnce("a line stands where a record should begin; such lines are skipped");
            m_line = reader.readLine(kLongTextLineLimit);
            continue;
        }
        // Not lower-cased, so look-ups match case exactly.
        const std::string key = wideToNarrow(reader.readLine(kLongTextLineLimit));
        WString title = reader.readLine(kLongTextLineLimit);
        // When the line after the key is already the begin mark, the record has no title; with a
        // title, readBody skips the begin mark that follows it.
        if (title != kTextBeginMark) {
            m_titles.emplace(key, std::move(title));
        }
        // readBody runs even for a repeated key, so that record's lines are used up; emplace then
        // keeps the first body.
        m_bodies.emplace(key, readBody(reader));
    }
    // The buffer lives for one load only.
    WString().swap(m_line);
    return true;
}

WString LongTextTable::readBody(WideLineReader& reader)
{
    WString body;
    while (!reader.atEnd()) {
        m_line = reader.readLine(kLongTextLineLimit);
        if (m_line == kTextBeginMark) {
            continue;
        }
        // The mark stays in m_line, so parse starts the next record without reading another line.
        if (m_line == kNewRecordMark) {
            return body;
        }
        if (m_line == kTextEndMark) {
            m_line = reader.readLine(kLongTextLineLimit);
            return body;
        }
        // Lines "A" and "B" then the end mark give "A\nB\n".
        body += m_line;
        body.push_back(u'\n');
    }
    // The file ended inside the body: nothing is left for the caller.
    m_line.clear();
    return body;
}

WString LongTextTable::findTitle(const std::string& key) const
{
    return lookUp(m_titles, key);
}

WString LongTextTable::findBody(const std::string& key) const
{
    return lookUp(m_bodies, key);
}

WString LongTextTable::getTitle(const std::string& key) const
{
    WString title = findTitle(key);
    // An empty title line is stored as empty, so it also falls back to the key.
    return title.empty() ? stringToWide(key) : title;
}

WString LongTextTable::getText(const std::string& key) const
{
    WString body = findBody(key);
    // A record with no body lines also falls back to the key.
    return body.empty() ? stringToWide(key) : body;
}
