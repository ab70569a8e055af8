/*
 * Tests LongTextTable, which reads records of a key, an optional title line and a body between
 * ##TEXT_BEGIN## and ##TEXT_END## from a wide-character file. getTitle and getText fall back to
 * the key when the record, title or body is missing, while findTitle and findBody give empty text
 * instead. Keys must match exactly. parse reports a missing file with false, and load on a missing
 * file leaves an empty table.
 */
#include "gamegui/texts/LongTextTable.h"

#include "foundation/log/Log.h"
#include "platform/CodePage.h"

#include "support/TempDir.h"
#include "support/WideTextFiles.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::writeWideFile;

namespace {

using testing_support::utf8;

TEST(LongTextTable, ReadsTitlesAndBodiesByExactKey)
{
    testing_support::TempDir dir;
    const std::string path = dir.file("texts.stt");
    writeWideFile(path,
        {
            u"header",
            u"##NEW_REC##",
            u"IDS_Titled",
            u"A title",
            u"##TEXT_BEGIN##",
            u"one",
            u"two",
            u"##TEXT_BEGIN##",
            u"three",
            u"##TEXT_END##",
            u"##NEW_REC##",
            u"IDS_Untitled",
            u"##TEXT_BEGIN##",
            u"body",
            u"##TEXT_END##",
            u"##NEW_REC##",
            u"IDS_Empty",
            u"##TEXT_BEGIN##",
            u"##TEXT_END##",
            // The first record of a key wins.
            u"##NEW_REC##",
            u"IDS_Titled",
            u"Another title",
            u"##TEXT_BEGIN##",
            u"other",
            u"##TEXT_END##",
            // No "##TEXT_END##": the body ends at the next record.
            u"##NEW_REC##",
            u"IDS_Open",
            u"##TEXT_BEGIN##",
            u"open",
            u"##NEW_REC##",
            u"IDS_Last",
            u"##TEXT_BEGIN##",
            u"last",
        });
    // Five distinct keys enter: the second IDS_Titled is dropped, and both unterminated bodies
    // still count.
    const LongTextTable table(path);
    struct Case {
        const char* key;
        const char* title;
        const char* text;
    };
    // Every body line gets a trailing \n, and the second ##TEXT_BEGIN## inside the first body is
    // skipped rather than kept as text.
    const Case cases[] = {
        { "IDS_Titled", "A title", "one\ntwo\nthree\n" },
        { "IDS_Untitled", "IDS_Untitled", "body\n" },
        { "IDS_Empty", "IDS_Empty", "IDS_Empty" },
        { "IDS_Open", "IDS_Open", "open\n" },
        { "IDS_Last", "IDS_Last", "last\n" },
        // Keys keep their case.
        { "ids_titled", "ids_titled", "ids_titled" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8(table.getTitle(c.key)), c.title) << c.key;
        EXPECT_EQ(utf8(table.getText(c.key)), c.text) << c.key;
    }
    EXPECT_EQ(table.findTitle("IDS_Untitled"), WString());
    EXPECT_EQ(table.findBody("IDS_Empty"), WString());
    EXPECT_EQ(table.size(), 5u);
}

TEST(LongTextTable, StrayLinesAreSkippedNotLoopedOn)
{
    testing_support::TempDir dir;
    const std::string path = dir.file("stray.stt");
    writeWideFile(path,
        { u"header", u"not a record", u"##NEW_REC##", u"IDS_A", u"##TEXT_BEGIN##", u"a", u"##TEXT_END##",
            u"stray after a record", u"", u"##NEW_REC##", u"IDS_B", u"##TEXT_BEGIN##", u"b",
            u"##TEXT_END##" });
    QCC::LogCapture log;
    LongTextTable table;
    ASSERT_TRUE(table.parse(path));
    EXPECT_EQ(utf8(table.getText("IDS_A")), "a\n");
    EXPECT_EQ(utf8(table.getText("IDS_B")), "b\n");
    EXPECT_TRUE(log.contains("stray.stt"));
    // Two stray lines in one file still give exactly one log line.
    EXPECT_EQ(log.count(), 1u) << "one line per file";

    EXPECT_FALSE(table.parse(dir.file("missing.stt")));
    // load on a missing file clears what parse read before, so getText falls back to the key.
    table.load(dir.file("missing.stt"));
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(utf8(table.getText("IDS_A")), "IDS_A");
}

} // namespace
