// The shipped text tables as the game reads them: every key the code and
// the game's scripts and layouts name has a text.
#include "foundation/text/StringUtils.h"
#include "gamegui/texts/ArgStringTable.h"
#include "gamegui/texts/CStringTable.h"
#include "gamegui/texts/LongTextTable.h"
#include "platform/CodePage.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The "IDS_..." literals of the sources and of the game's scripts and
// layouts; a key ending in "_" is a prefix the code completes.
std::set<std::string> keysTheGameNames(const std::filesystem::path& root)
{
    // A set, so a key named in many files is checked only once.
    std::set<std::string> keys;
    for (const char* folder : { "sources", "Data" }) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            // Only regular files with one of these extensions are scanned; directories and all
            // other files are passed over.
            if (!entry.is_regular_file()
                || std::set<std::string> { ".cpp", ".h", ".lua", ".overlay", ".xml" }.count(extension) == 0) {
                continue;
            }
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string body = text.str();
            for (size_t at = body.find("\"IDS_"); at != std::string::npos; at = body.find("\"IDS_", at + 1)) {
                size_t end = at + 1;
                while (end < body.size()
                    && (std::isalnum(static_cast<unsigned char>(body[end])) || body[end] == '_')) {
                    ++end;
                }
                // Only a literal that closes right after the name counts. "IDS_OK" gives IDS_OK,
                // "IDS_OK %d" gives nothing, and "IDS_" + suffix gives the prefix IDS_, which the
                // test later skips.
                if (end < body.size() && body[end] == '"') {
                    keys.insert(body.substr(at + 1, end - at - 1));
                }
            }
        }
    }
    return keys;
}

// One text of a topic table of tools/texts, as its source writes it.
struct SourceText {
    // Chooses which loader this text is checked against in the test below.
    std::string table; // "strings", "spec", "long", "arg"
    std::string key;
    // Set only for long records whose first body line starts with "title = ".
    WString title;
    WString text;
};

// Decodes UTF-8 into UTF-16 by hand: the lead byte sets how many continuation bytes follow, and
// 0x3F >> extra masks its payload bits. For ö (C3 B6), extra is 1, 0xC3 & 0x1F = 3, and (3 << 6) |
// 0x36 = 0xF6.
WString utf8ToWide(const std::string& text)
{
    WString wide;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        uint32_t code = extra == 0 ? byte : byte & (0x3F >> extra);
        // The bound on k stops at the end of the text, so a cut sequence uses only the bytes
        // present.
        for (int k = 1; k <= extra && i + static_cast<size_t>(k) < text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
        }
        i += static_cast<size_t>(extra) + 1;
        // Code points past 0xFFFF become a surrogate pair: 0x1F600 minus 0x10000 is 0xF600, giving
        // 0xD800 + 0x3D and 0xDC00 + 0x200.
        if (code >= 0x10000) {
            code -= 0x10000;
            wide += static_cast<char16_t>(0xD800 + (code >> 10));
            wide += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            wide += static_cast<char16_t>(code);
        }
    }
    return wide;
}

// Every text of the topic tables, read as tools/make_texts.py reads them.
std::vector<SourceText> topicTexts(const std::filesystem::path& folder)
{
    std::vector<SourceText> texts;
    // Collects only the .txt files of the folder; each is then read line by line.
    std::vector<std::filesystem::path> topics;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".txt") {
            topics.push_back(entry.path());
        }
    }
    for (const std::filesystem::path& topic : topics) {
        std::ifstream in(topic);
        std::string line;
        std::string section;
        // Points at the open long or arg record; nothing is pushed while it is set, so the pointer
        // into texts stays valid.
        SourceText* record = nullptr;
        bool inAttributes = false;
        // True only until the first body line of a record is read, the one place where a long
        // record's title may stand.
        bool firstLine = false;
        while (std::getline(in, line)) {
            // Inside a record, [end] closes it and [attributes] starts lines that are ignored
            // until then; every other line is body text with a \n added.
            if (record != nullptr) {
                if (line == "[end]") {
                    record = nullptr;
                } else if (line == "[attributes]") {
                    inAttributes = true;
                } else if (!inAttributes) {
                    if (firstLine && record->table == "long" && line.rfind("title = ", 0) == 0) {
                        record->title = utf8ToWide(line.substr(8));
                    } else {
                        record->text += utf8ToWide(line) + u"\n";
                    }
                    firstLine = false;
                }
                continue;
            }
            // Outside records, blank lines and # comments are skipped.
            if (line.empty() || line[0] == '#') {
                continue;
            }
            // [strings] and [spec] set the table for the key = text lines that follow.
            if (line == "[strings]" || line == "[spec]") {
                section = line.substr(1, line.size() - 2);
            } else if (line.rfind("[long ", 0) == 0 || line.rfind("[arg ", 0) == 0) {
                // The bracket line splits at its first blank, so [long IDS_X] gives table long and
                // key IDS_X.
                const size_t blank = line.find(' ');
                texts.push_back(
                    { line.substr(1, blank - 1), line.substr(blank + 1, line.size() - blank - 2), {}, {} });
                record = &texts.back();
                inAttributes = false;
                firstLine = true;
            } else if (const size_t equals = line.find(" ="); equals != std::string::npos) {
                std::string text = line.substr(equals + 2);
                if (!text.empty() && text[0] == ' ') {
                    text.erase(0, 1);
                }
                texts.push_back({ section, line.substr(0, equals), {}, utf8ToWide(text) });
            }
        }
    }
    return texts;
}

// Counting ? shows lost characters, because the checks below treat a character the narrow code
// page turns into ? as lost.
size_t questionMarks(const WString& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), u'?'));
}

class TextTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Links the shipped data into the temporary folder as Data, so the relative Data\\Texts
        // paths resolve from the current directory that folder sets.
        std::filesystem::create_directory_symlink(KELMO_DATA_DIR, dir.path() / "Data");
        // Loads the shipped tables into the globals and longTexts; a failure aborts the test.
        ASSERT_TRUE(g_stringTable.load("Data\\Texts\\strings.st"));
        ASSERT_TRUE(g_specStringTable.load("Data\\Texts\\SpecStrings.st"));
        ASSERT_TRUE(longTexts.parse("Data\\Texts\\texts.stt"));
    }
    void TearDown() override
    {
        // The globals outlive the fixture, so they are emptied again.
        g_stringTable.load("no such table");
        g_specStringTable.load("no such table");
    }
    static bool inStrings(const std::string& key)
    {
        WString text;
        // findText gives a length or -2, so a key present with empty text still counts as found.
        return CStringTable::findText(key, text) >= 0;
    }

    testing_support::TempDir dir;
    // Declared after dir, so the temporary folder exists before it becomes the current directory,
    // and the old directory is restored before the folder goes.
    testing_support::ScopedCurrentDirectory folder { dir.path() };
    LongTextTable longTexts;
};

TEST_F(TextTablesTest, EveryKeyTheGameNamesHasAText)
{
    // Scans the folder above the data directory, where sources and Data are looked for.
    const std::set<std::string> keys = keysTheGameNames(std::filesystem::path(KELMO_DATA_DIR).parent_path());
    // Keeps an empty scan from passing without checking anything.
    ASSERT_GT(keys.size(), 10u);
    // Hypertext boxes name records of the argument strings.
    const ArgStringTable args("Data\\Texts\\argstrings.ast");
    ASSERT_GT(args.size(), 0u);
    for (const std::string& key : keys) {
        // A key ending in _ is a prefix completed at run time, so it has no text of its own.
        if (key.back() == '_') {
            continue;
        }
        // Any of the four tables will do; for the spec, long and arg tables an empty text counts
        // as missing.
        EXPECT_TRUE(inStrings(key) || !CStringTable::findSpecText(key.c_str()).empty()
            || !longTexts.findBody(key).empty() || !args.findRecord(key).text.getPlainText().empty())
            << key << " has no text";
    }
}

// Every character of the topic tables reaches the game as written: a letter
// the narrow code page lacks ("ö", "ć", "Ž") must not come out as "?".
TEST_F(TextTablesTest, EveryTextOfEveryTableHasOnlyTheQuestionMarksOfItsSource)
{
    const std::vector<SourceText> sources
        = topicTexts(std::filesystem::path(KELMO_DATA_DIR).parent_path() / "tools" / "texts");
    ASSERT_GT(sources.size(), 100u);
    const ArgStringTable args("Data\\Texts\\argstrings.ast");
    size_t beyondCodePage = 0;
    // Each source text is fetched from the table its section names; anything other than strings,
    // spec or long is looked up as an argument record.
    for (const SourceText& source : sources) {
        WString title;
        WString text;
        if (source.table == "strings") {
            // ASSERT ends the test at the first strings key that did not load.
            ASSERT_GE(CStringTable::findText(source.key, text), 0) << source.key;
        } else if (source.table == "spec") {
            text = CStringTable::findSpecText(source.key.c_str());
        } else if (source.table == "long") {
            title = longTexts.findTitle(source.key);
            text = longTexts.findBody(source.key);
        } else {
            text = args.findRecord(source.key).text.getPlainText();
        }
        // The loaded title and text must hold as many ? as the source, so no character became ? on
        // the way.
        EXPECT_EQ(questionMarks(title), questionMarks(source.title))
            << source.key << ": " << wideToString(title);
        EXPECT_EQ(questionMarks(text), questionMarks(source.text))
            << source.key << ": " << wideToString(text);
        // Each non-ASCII source character the narrow code page cannot hold must still be found
        // somewhere in the loaded title or text.
        for (char16_t c : source.title + source.text) {
            if (c > 0x7F && platform::wideToAnsi(WString(1, c)) == "?") {
                ++beyondCodePage;
                EXPECT_NE((title + text).find(c), WString::npos) << source.key << " lost a character";
            }
        }
    }
    // Ensures the loop above actually checked at least one such character.
    EXPECT_GT(beyondCodePage, 0u) << "the tables hold letters the narrow code page lacks";
}

TEST_F(TextTablesTest, MonthsButtonsAndNationsAreThere)
{
    for (const char* key : { "IDS_JANUARY", "IDS_FEBRUARY", "IDS_MARCH", "IDS_APRIL", "IDS_MAY", "IDS_JUNE",
             "IDS_JULE", "IDS_AUGUST", "IDS_SEPTEMBER", "IDS_OCTOBER", "IDS_NOVEMBER", "IDS_DECEMBER",
             "IDS_OK", "IDS_YES", "IDS_NO" }) {
        EXPECT_TRUE(inStrings(key)) << key;
    }
    for (int month = 1; month <= 12; ++month) {
        EXPECT_TRUE(inStrings("IDS_Month_" + std::to_string(month))) << month;
    }
    // Checks text content here, not just presence.
    EXPECT_EQ(g_stringTable.getText("IDS_JULE"), u"July");
    EXPECT_EQ(g_stringTable.getText("IDS_YES"), u"Yes");
    for (const char* nation : { "France", "England", "Russia", "Germany", "Neutral", "Rebel" }) {
        for (const char* form : { "", "_VP", "_RP" }) {
            EXPECT_TRUE(inStrings(std::string("IDS_NATION_") + nation + form)) << nation << form;
        }
    }
    // The spec text's %arg1% is filled with Calais.
    EXPECT_EQ(
        CStringTable::formatSpecString("IDS_MSG_OnMyPlayerSeaMovementConfirmation", u"Calais", u"", u""),
        u"The fleet is ready to land the troops at Calais. Land them?");
    EXPECT_EQ(longTexts.getTitle("IDS_MSG_OnMyPlayerTotalVictory"), u"Victory");

    ArgStringTable arguments("Data\\Texts\\argstrings.ast");
    // The key is given in lower case, so argument records are found here in any letter case too.
    const ArgStringRecord& record = arguments.findRecord("ids_arg_wardeclared");
    EXPECT_EQ(record.text.getTags().count(u"nation"), 1u);
    // The nation slot carries its own font attribute.
    EXPECT_TRUE(hasStyleValue(u"nation", record.attributes, u"font"));
}

} // namespace
