// The shipped text tables as the game reads them: every key the code and
// the game's scripts and layouts name has a text.
#include "gamegui/texts/ArgStringTable.h"
#include "gamegui/texts/CStringTable.h"
#include "gamegui/texts/LongTextTable.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// The "IDS_..." literals of the sources and of the game's scripts and
// layouts; a key ending in "_" is a prefix the code completes.
std::set<std::string> keysTheGameNames(const std::filesystem::path& root)
{
    std::set<std::string> keys;
    for (const char* folder : { "sources", "Data" }) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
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
                if (end < body.size() && body[end] == '"') {
                    keys.insert(body.substr(at + 1, end - at - 1));
                }
            }
        }
    }
    return keys;
}

class TextTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory_symlink(KELMO_DATA_DIR, dir.path() / "Data");
        ASSERT_TRUE(g_stringTable.load("Data\\Texts\\strings.st"));
        ASSERT_TRUE(g_specStringTable.load("Data\\Texts\\SpecStrings.st"));
        ASSERT_TRUE(longTexts.parse("Data\\Texts\\texts.stt"));
    }
    void TearDown() override
    {
        g_stringTable.load("no such table");
        g_specStringTable.load("no such table");
    }
    static bool inStrings(const std::string& key)
    {
        WString text;
        return CStringTable::findText(key, text) >= 0;
    }

    testing_support::TempDir dir;
    testing_support::ScopedCurrentDirectory folder { dir.path() };
    LongTextTable longTexts;
};

TEST_F(TextTablesTest, EveryKeyTheGameNamesHasAText)
{
    const std::set<std::string> keys = keysTheGameNames(std::filesystem::path(KELMO_DATA_DIR).parent_path());
    ASSERT_GT(keys.size(), 10u);
    // Hypertext boxes name records of the argument strings.
    const ArgStringTable args("Data\\Texts\\argstrings.ast");
    ASSERT_GT(args.size(), 0u);
    for (const std::string& key : keys) {
        if (key.back() == '_') {
            continue;
        }
        EXPECT_TRUE(inStrings(key) || !CStringTable::findSpecText(key.c_str()).empty()
            || !longTexts.findBody(key).empty() || !args.findRecord(key).text.getPlainText().empty())
            << key << " has no text";
    }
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
    EXPECT_EQ(g_stringTable.getText("IDS_JULE"), u"July");
    EXPECT_EQ(g_stringTable.getText("IDS_YES"), u"Yes");
    for (const char* nation : { "France", "England", "Russia", "Germany", "Neutral", "Rebel" }) {
        for (const char* form : { "", "_VP", "_RP" }) {
            EXPECT_TRUE(inStrings(std::string("IDS_NATION_") + nation + form)) << nation << form;
        }
    }
    EXPECT_EQ(
        CStringTable::formatSpecString("IDS_MSG_OnMyPlayerSeaMovementConfirmation", u"Calais", u"", u""),
        u"The fleet is ready to land the troops at Calais. Land them?");
    EXPECT_EQ(longTexts.getTitle("IDS_MSG_OnMyPlayerTotalVictory"), u"Victory");

    ArgStringTable arguments("Data\\Texts\\argstrings.ast");
    const ArgStringRecord& record = arguments.findRecord("ids_arg_wardeclared");
    EXPECT_EQ(record.text.getTags().count(u"nation"), 1u);
    EXPECT_TRUE(hasStyleValue(u"nation", record.attributes, u"font"));
}

} // namespace
