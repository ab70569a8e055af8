/*
 * Exercises CStringTable through the process-wide g_stringTable and g_specStringTable. The tests
 * cover loading wide-character key/text files, lookup in any letter case with the key as fallback,
 * line ends and the length limit, damaged files, and %argN% substitution in spec strings. Each
 * test writes its files into a TempDir and loads them into the globals. TearDown loads a missing
 * file so the next test starts with empty tables.
 */
#include "gamegui/texts/CStringTable.h"

#include "foundation/log/Log.h"
#include "platform/CodePage.h"

#include "support/TempDir.h"
#include "support/WideTextFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using testing_support::writeWideFile;

namespace {

using testing_support::utf8;

// The process's tables read from files of a temporary folder, emptied again
// afterwards (the test program's folder has no Data).
class CStringTableTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        g_stringTable.load("no such table");
        g_specStringTable.load("no such table");
    }
    // Writes the lines as a wide-character file with the given line end: CRLF unless a test asks
    // for LF or a lone CR.
    std::string write(const std::string& name, const std::vector<std::u16string>& lines,
        const std::u16string& end = u"\r\n")
    {
        const std::string path = dir.file(name);
        writeWideFile(path, lines, end);
        return path;
    }

    testing_support::TempDir dir;
};

TEST_F(CStringTableTest, KeysAreFoundInAnyCaseAndTheFirstOfEqualKeysWins)
{
    // The first line is a header, and the rest pair a key with its text. IDS_YES's second entry
    // loses to IDS_Yes, so three keys remain.
    ASSERT_TRUE(g_stringTable.load(write("strings.st",
        { u"header", u"IDS_Yes", u"Yes", u"ids_no", u"No", u"IDS_YES", u"second Yes", u"IDS_EMPTY", u"" })
                                       .c_str()));
    struct Case {
        const char* key;
        const char* text;
    };
    // A missing key answers with itself, and the empty key gives empty text.
    const Case cases[] = { { "IDS_YES", "Yes" }, { "ids_yes", "Yes" }, { "IDS_No", "No" },
        { "IDS_EMPTY", "" }, { "IDS_MISSING", "IDS_MISSING" }, { "", "" } };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8(g_stringTable.getText(c.key)), c.text) << c.key;
        EXPECT_EQ(utf8(g_stringTable.getTextW(platform::utf8ToWide(c.key))), c.text) << c.key;
    }
    WString text = u"untouched";
    // findText returns -2 for a missing key and leaves its output untouched; otherwise it returns
    // the text's length, 3 for Yes and 0 for the empty text.
    EXPECT_EQ(CStringTable::findText("IDS_MISSING", text), -2);
    EXPECT_EQ(utf8(text), "untouched");
    EXPECT_EQ(CStringTable::findText("IDS_YES", text), 3);
    EXPECT_EQ(CStringTable::findText("IDS_EMPTY", text), 0);
    EXPECT_EQ(utf8(CStringTable::getTextWsz(u"ids_no")), "No");
    EXPECT_EQ(CStringTable::getTextWsz(nullptr), WString());
    EXPECT_EQ(g_stringTable.getTexts().size(), 3u);
}

TEST_F(CStringTableTest, EveryTableAnswersFromTheProcessTable)
{
    g_stringTable.load(write("a.st", { u"", u"IDS_A", u"from the process table" }).c_str());
    // other loads its own b.st, but lookups through the StringInterface still read the process
    // table.
    CStringTable other(write("b.st", { u"", u"IDS_A", u"from another table" }).c_str());
    gui_types::StringInterface& translator = other;
    EXPECT_EQ(utf8(translator.getTextW(u"IDS_A")), "from the process table");
    EXPECT_EQ(utf8(translator.getText("IDS_A")), "from the process table");
    // Extra texts come back empty for this key in both the wide and the narrow form.
    EXPECT_EQ(translator.getExtraTextW(u"IDS_A"), WString());
    EXPECT_EQ(translator.getExtraText("IDS_A"), WString());
    // getTexts still reports the instance's own single entry.
    EXPECT_EQ(other.getTexts().size(), 1u);
}

TEST_F(CStringTableTest, LinesEndAtCrLfLfOrALoneCrAndLongLinesAreCut)
{
    const std::u16string long1200(1200, u'x');
    for (const std::u16string end : { u"\r\n", u"\n", u"\r" }) {
        ASSERT_TRUE(g_stringTable.load(
            write("ends.st", { u"header", u"IDS_A", u"a", u"IDS_LONG", long1200 }, end).c_str()));
        EXPECT_EQ(utf8(g_stringTable.getText("IDS_A")), "a");
        // The 1200-character line is cut to 999 for every kind of line end.
        EXPECT_EQ(g_stringTable.getText("IDS_LONG"), std::u16string(999, u'x'));
        EXPECT_EQ(g_stringTable.getTexts().size(), 2u);
    }
    // A last text line without a line end is kept whole; a key without a
    // text line gets the empty text.
    const std::string path = dir.file("last.st");
    // Built by hand, with a byte order mark, to get a file whose last line has no line end.
    std::ofstream(path, std::ios::binary)
        << testing_support::wideFileBytes(u"\xFEFF"
                                          u"h\r\nIDS_A\r\nlast words\r\nIDS_B");
    ASSERT_TRUE(g_stringTable.load(path.c_str()));
    EXPECT_EQ(utf8(g_stringTable.getText("IDS_A")), "last words");
    WString text;
    // IDS_B is the final line, so its text is empty and findText gives length 0, not -2.
    EXPECT_EQ(CStringTable::findText("IDS_B", text), 0);
}

TEST_F(CStringTableTest, DamagedFilesGiveASaneTableAndALogLine)
{
    EXPECT_FALSE(g_stringTable.load(nullptr));
    EXPECT_FALSE(g_stringTable.load(dir.file("missing.st").c_str()));
    EXPECT_TRUE(g_stringTable.getTexts().empty());

    // An odd byte count: the half character at the end is dropped.
    const std::string odd = dir.file("odd.st");
    // BOM, h, CRLF, IDS_A, CRLF and text! make 16 characters, or 32 bytes. Keeping 31 bytes splits
    // the final character, which the loader drops, leaving "text".
    std::ofstream(odd, std::ios::binary) << testing_support::wideFileBytes(u"\xFEFF"
                                                                           u"h\r\nIDS_A\r\ntext!")
                                                .substr(0, 31);
    QCC::LogCapture log;
    ASSERT_TRUE(g_stringTable.load(odd.c_str()));
    EXPECT_EQ(utf8(g_stringTable.getText("IDS_A")), "text");
    EXPECT_TRUE(log.contains("odd.st")) << "the file is named";
    EXPECT_TRUE(log.contains("odd"));

    // 100,000 characters on one line: cut, logged, and the lines after it read.
    log.clear();
    ASSERT_TRUE(g_stringTable.load(
        write("huge.st", { u"h", u"IDS_HUGE", std::u16string(100000, u'y'), u"IDS_AFTER", u"after" })
            .c_str()));
    // Still 999 however long the line is; IDS_AFTER shows that reading resumes at the next line.
    EXPECT_EQ(g_stringTable.getText("IDS_HUGE").size(), 999u);
    EXPECT_EQ(utf8(g_stringTable.getText("IDS_AFTER")), "after");
    EXPECT_TRUE(log.contains("huge.st"));

    // Key characters above ASCII stay as the code page has them.
    ASSERT_TRUE(g_stringTable.load(write("cyrillic.st", { u"h", u"IDS_\u0414\u0410", u"da" }).c_str()));
    // Only the ASCII letters are lowered: the stored key is ids_ followed by the non-ASCII
    // capitals as the narrow code page encodes them.
    EXPECT_EQ(utf8(g_stringTable.getText(platform::wideToAnsi(u"ids_\u0414\u0410"))), "da");
    EXPECT_EQ(g_stringTable.getTexts().begin()->first, platform::wideToAnsi(u"ids_\u0414\u0410"));
}

TEST_F(CStringTableTest, SpecStringsReplaceTheFirstOfEachPlaceholder)
{
    g_specStringTable.load(write("SpecStrings.st",
        { u"h", u"IDS_TWICE", u"%arg1% and %arg1%", u"IDS_ALL", u"%arg3%-%arg2%-%arg1%", u"IDS_PLAIN",
            u"plain", u"IDS_Case", u"%ARG1% %arg1%" })
                               .c_str());
    struct Case {
        const char* key;
        const char16_t* arg1;
        const char* result;
    };
    // Each %argN% is replaced once, at its first occurrence, in the order arg1, arg2, arg3. The
    // match is case-sensitive, and a missing or empty key gives empty text.
    const Case cases[] = {
        { "IDS_TWICE", u"a", "a and %arg1%" },
        { "ids_all", u"a", "c-b-a" },
        // An argument holding a later placeholder has it replaced in turn.
        { "IDS_TWICE", u"%arg2%", "b and %arg1%" },
        { "IDS_PLAIN", u"a", "plain" },
        { "IDS_CASE", u"a", "%ARG1% a" },
        { "IDS_MISSING", u"a", "" },
        { "", u"a", "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8(CStringTable::formatSpecString(c.key, c.arg1, u"b", u"c")), c.result) << c.key;
    }
    EXPECT_EQ(utf8(CStringTable::findSpecText("ids_plain")), "plain");
    EXPECT_EQ(CStringTable::findSpecText("IDS_MISSING"), WString());
    EXPECT_EQ(CStringTable::findSpecText(nullptr), WString());
    // The spec table is not the string table.
    EXPECT_EQ(utf8(g_stringTable.getText("IDS_PLAIN")), "IDS_PLAIN");
}

} // namespace
