// LongTextTable: texts of more than one line (descriptions, help pages,
// briefings) and their titles, by key, from "Data\Texts\texts.stt".
//
// The file is UTF-16 lines: the first line is skipped, then records of
// "##NEW_REC##", the key, an optional title line, "##TEXT_BEGIN##", body
// lines and "##TEXT_END##". Keys are exact (case kept); the first record of
// a key wins. A line where a record should begin that does not begin one is
// skipped with a log line. One process-wide table, g_longTextTable, read
// during static initialisation right after the string tables. Main thread
// only.
#pragma once

#include "platform/CodePage.h"

#include <map>
#include <string>

class WideLineReader;

class LongTextTable {
public:
    LongTextTable() = default;
    // Loads the file at once (a missing one leaves the table empty).
    explicit LongTextTable(const std::string& path) { load(path); }

    // Empties the table and parses the file.
    void load(const std::string& path);
    // False (the table untouched) when the file does not open.
    bool parse(const std::string& path);

    // The title, or the empty text when the key has none.
    WString findTitle(const std::string& key) const;
    // The body (each line ended by LF), or the empty text.
    WString findBody(const std::string& key) const;
    // findTitle, or the key widened when that is empty.
    WString getTitle(const std::string& key) const;
    // findBody, or the key widened when that is empty.
    WString getText(const std::string& key) const;

    size_t size() const { return m_bodies.size(); }

private:
    // Reads the body lines of one record; leaves the line after the record
    // in the line buffer.
    WString readBody(WideLineReader& reader);

    WString m_line;
    std::map<std::string, WString> m_titles;
    std::map<std::string, WString> m_bodies;
};

extern LongTextTable g_longTextTable;
