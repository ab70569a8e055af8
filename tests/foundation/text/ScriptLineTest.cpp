/*
 * Checks readScriptLine, which takes one line from a ScriptTextCursor and trims blanks, tabs and
 * carriage returns. It advances the cursor's line count and flags lines cut for length.
 */
#include "foundation/text/ScriptLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every line of the text, with the source line each came from and whether it was cut.
struct Read {
    std::string text;
    int line;
    bool cut;
    bool operator==(const Read&) const = default;
};

// Notes the cursor's line before each read, so a cut line and its remainder both report the source
// line they came from.
std::vector<Read> readAll(const std::string& text)
{
    std::vector<Read> reads;
    ScriptTextCursor cursor(text.data(), text.size());
    while (!cursor.atEnd()) {
        const int line = cursor.line;
        bool cut = false;
        std::string read = readScriptLine(cursor, &cut);
        reads.push_back(Read { read, line, cut });
    }
    return reads;
}

} // namespace

TEST(ScriptLine, LinesAreTrimmedOfBlanksTabsAndCarriageReturns)
{
    EXPECT_EQ(readAll("a b\r\n\tc"), (std::vector<Read> { { "a b", 1, false }, { "c", 2, false } }));
    // The final line feed ends the text, so there are three reads, not four.
    EXPECT_EQ(readAll("  x  \n\n\r\n"),
        (std::vector<Read> { { "x", 1, false }, { "", 2, false }, { "", 3, false } }));
    EXPECT_EQ(readAll(""), std::vector<Read> {});
}

TEST(ScriptLine, LongLinesAreCutAt511AndLoseOneByte)
{
    const std::string line = std::string(511, 'a') + "X" + std::string(88, 'b') + "\nnext";
    std::vector<Read> reads = readAll(line);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0], (Read { std::string(511, 'a'), 1, true }));
    EXPECT_EQ(reads[1], (Read { std::string(88, 'b'), 1, false }));
    EXPECT_EQ(reads[2], (Read { "next", 2, false }));
    EXPECT_EQ(readAll(std::string(511, 'c') + "\n").size(), 1u) << "511 characters fit";
}

TEST(ScriptLine, TheEndStaysTheEnd)
{
    const std::string text = "last";
    ScriptTextCursor cursor(text.data(), text.size());
    EXPECT_EQ(readScriptLine(cursor), "last");
    EXPECT_TRUE(cursor.atEnd());
    EXPECT_EQ(readScriptLine(cursor), "");
    EXPECT_EQ(cursor.position, text.data() + text.size());
    ScriptTextCursor empty;
    EXPECT_TRUE(empty.atEnd());
    EXPECT_EQ(readScriptLine(empty), "");
}
