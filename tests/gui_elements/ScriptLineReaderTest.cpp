/*
 * Tests the line reader for script text. It splits a string into trimmed lines and counts line
 * numbers for messages tagged with a source name. On request it skips comment and blank lines, and
 * it can jump ahead to a character or to a whole line.
 */
#include "gui_elements/ScriptLineReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gui_elements::ScriptLineReader;

namespace {

// Reads every line with readLine until it reports the end.
std::vector<std::string> allLines(const std::string& text)
{
    ScriptLineReader reader(text, "test");
    std::vector<std::string> lines;
    std::string line;
    while (reader.readLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST(ScriptLineReader, LinesAreTrimmedOfBlanksTabsAndCarriageReturns)
{
    EXPECT_EQ(allLines("  a b \r\n\tc\t\n\n d"), (std::vector<std::string> { "a b", "c", "", "d" }));
    EXPECT_EQ(allLines(""), std::vector<std::string> {});
    // A final newline ends the last line without adding an empty one.
    EXPECT_EQ(allLines("x\n"), std::vector<std::string> { "x" });
}

TEST(ScriptLineReader, LongLinesAreCutAt511CharactersLosingOne)
{
    const std::string text = std::string(600, 'a') + "\nnext";
    const std::vector<std::string> lines = allLines(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 511u);
    // After 511 characters one more is dropped, so 600 - 511 - 1 = 88 are left for the second
    // line.
    EXPECT_EQ(lines[1].size(), 88u);
    EXPECT_EQ(lines[2], "next");
}

TEST(ScriptLineReader, ContentLinesSkipCommentsAndBlanksAndCountLineNumbers)
{
    ScriptLineReader reader("// note\n\nfirst\n  // indented note\nsecond", "file.font");
    std::string line;
    ASSERT_TRUE(reader.readContentLine(line));
    EXPECT_EQ(line, "first");
    EXPECT_EQ(reader.where(), "file.font:3");
    ASSERT_TRUE(reader.readContentLine(line));
    EXPECT_EQ(line, "second");
    EXPECT_EQ(reader.lineNumber(), 5u);
    EXPECT_FALSE(reader.readContentLine(line));
}

TEST(ScriptLineReader, SkippingPastACharacterGoesOnInItsLine)
{
    ScriptLineReader reader("name\nstuff\n{ rest\nnext", "f");
    std::string line;
    ASSERT_TRUE(reader.readLine(line));
    ASSERT_TRUE(reader.skipPast('{'));
    ASSERT_TRUE(reader.readLine(line));
    // The rest of the line after the brace comes back trimmed, and the line count stays on that
    // line.
    EXPECT_EQ(line, "rest");
    EXPECT_EQ(reader.lineNumber(), 3u);
    EXPECT_FALSE(reader.skipPast('{'));
    EXPECT_TRUE(reader.atEnd());
}

TEST(ScriptLineReader, SkippingPastALineNeedsTheWholeLine)
{
    ScriptLineReader reader("a }\n  }  \nafter", "f");
    // "a }" does not match, while "  }  " matches once it is trimmed.
    EXPECT_TRUE(reader.skipPastLine("}"));
    std::string line;
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, "after");
    EXPECT_FALSE(reader.skipPastLine("}"));
}
