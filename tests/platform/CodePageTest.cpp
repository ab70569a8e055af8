/*
 * Checks conversions between the single-byte code page, UTF-16 and UTF-8: round trips of text and
 * of all 256 byte values, a few upper-half characters, question marks with the lossy flag for
 * characters the code page lacks, and replacement characters for malformed UTF-8 or a lone
 * surrogate.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(CodePage, CyrillicRoundTripsThroughWide)
{
    // "Москва" in code page 1251.
    const std::string ansi = "\xCC\xEE\xF1\xEA\xE2\xE0";
    const WString wide = ansiToWide(ansi);
    EXPECT_EQ(wide, u"Москва");
    EXPECT_EQ(wideToAnsi(wide), ansi);
}

TEST(CodePage, EveryByteMapsAndComesBack)
{
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    // Starts true, so the check below proves that a loss-free conversion clears the flag.
    bool lossy = true;
    EXPECT_EQ(wideToAnsi(ansiToWide(all), &lossy), all);
    EXPECT_FALSE(lossy);
    EXPECT_EQ(utf8ToAnsi(ansiToUtf8(all)), all);
}

TEST(CodePage, SpecialCharactersOfTheUpperHalf)
{
    EXPECT_EQ(ansiToWide("\x88\xB9\x96\xA8"), u"€№–Ё");
    EXPECT_EQ(ansiToUtf8("\xB9"), "\xE2\x84\x96");
}

TEST(CodePage, MissingCharactersBecomeQuestionMarks)
{
    bool lossy = false;
    EXPECT_EQ(wideToAnsi(u"a\u4E2Db", &lossy), "a?b");
    EXPECT_TRUE(lossy);
    EXPECT_EQ(utf8ToAnsi("x\xE4\xB8\xAD"), "x?");
}

TEST(CodePage, MalformedUtf8NeverReadsPastTheEnd)
{
    // As the expectations show, the cut-off sequence gives one replacement per byte present, while
    // the overlong pair gives only one.
    EXPECT_EQ(utf8ToWide("\xE2\x84"), u"\uFFFD\uFFFD");
    EXPECT_EQ(utf8ToWide("\xC0\x80"), u"\uFFFD");
    EXPECT_EQ(utf8ToWide("\xFF"), u"\uFFFD");
}

TEST(CodePage, SurrogatePairsSurviveUtf8)
{
    const WString pair = u"\U0001F600";
    EXPECT_EQ(utf8ToWide(wideToUtf8(pair)), pair);
    EXPECT_EQ(wideToUtf8(u"\xD800"), "\xEF\xBF\xBD");
}
