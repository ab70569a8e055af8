/*
 * Tests luaQuote, which builds a one-line double-quoted Lua literal that reads back as exactly the
 * input bytes. Also tests isPlainLuaName, which accepts only identifier-shaped names that are not
 * reserved words.
 */
#include "foundation/text/LuaQuote.h"

#include "platform/lua/LuaState.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(LuaQuote, EscapesWhatCouldEndOrBendTheLiteral)
{
    EXPECT_EQ(luaQuote(""), "\"\"");
    EXPECT_EQ(luaQuote("plain"), "\"plain\"");
    EXPECT_EQ(luaQuote("a\"b\\c"), "\"a\\\"b\\\\c\"");
    // Line breaks become three-digit decimal escapes so the literal stays on one line. A NUL
    // followed by '1' is written as \000 so the digit is not taken into the escape.
    EXPECT_EQ(luaQuote("line\nnext\r"), "\"line\\010next\\013\"");
    EXPECT_EQ(luaQuote(std::string("\0"
                                   "1",
                  2)),
        "\"\\0001\"");
    // Bytes outside ASCII are copied through unescaped.
    EXPECT_EQ(luaQuote("\xC0\xE1"), "\"\xC0\xE1\"");
}

// Every byte value, plus texts shaped to close the literal early, must produce one newline-free
// assignment that reads back equal to the input.
TEST(LuaQuote, EveryByteReadsBackExactlyAndNothingRuns)
{
    std::string all;
    for (int c = 0; c < 256; ++c) {
        all.push_back(static_cast<char>(c));
    }
    const std::string texts[] = { all, "\"); os.exit(1) --", "]] .. os.exit(1) .. [[", "\\", "x\"\n\"y",
        std::string("12\0"
                    "3",
            4) };
    std::unique_ptr<LuaPlus::LuaState> state = LuaPlus::LuaState::create();
    for (const std::string& text : texts) {
        std::string chunk = "value = " + luaQuote(text);
        EXPECT_EQ(std::count(chunk.begin(), chunk.end(), '\n'), 0);
        ASSERT_EQ(state->doString(chunk), 0) << chunk;
        EXPECT_EQ(state->getGlobal("value").getString(), text);
    }
}

TEST(LuaQuote, PlainNamesOnly)
{
    const char* plain[] = { "sl_main", "_private", "A1", "x" };
    const char* notPlain[]
        = { "", "1a", "a.b", "a:b", "a b", "f()", "os.exit", "x;y", "end", "nil", "continue", "\xC0\xE1" };
    for (const char* name : plain) {
        EXPECT_TRUE(isPlainLuaName(name)) << name;
    }
    for (const char* name : notPlain) {
        EXPECT_FALSE(isPlainLuaName(name)) << name;
    }
}

} // namespace
