/*
 * Checks the string helpers: splitting with a cut limit, path splitting, case change, trimming,
 * suffix tests and narrow–wide conversion. It also covers unique names, number texts, and the
 * argument list parser with placeholder substitution. Split cases run as a parameterized table,
 * and each is checked through the wide form too.
 */
#include "foundation/text/StringUtils.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

using Parts = std::vector<std::string>;

struct SplitCase {
    std::string text;
    std::string separators;
    int maximum;
    Parts expected;
};

// Each case gives the text, the separator characters and the maximum number of cuts, where 0 means
// no limit.
class SplitTable : public testing::TestWithParam<SplitCase> { };

TEST_P(SplitTable, CutsAtTheSeparators)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(split(c.text, c.separators, c.maximum), c.expected);
    // The wide form cuts the same way.
    std::vector<WString> wide = splitWide(stringToWide(c.text), stringToWide(c.separators), c.maximum);
    ASSERT_EQ(wide.size(), c.expected.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        EXPECT_EQ(wideToString(wide[i]), c.expected[i]);
    }
}

// Empty parts are dropped, yet an empty text still gives one empty part. A leading separator is
// skipped without counting toward the maximum, so ",a,b,c" with 1 gives "a,b,c" whole. An empty
// separator set leaves the text uncut.
INSTANTIATE_TEST_SUITE_P(StringUtils, SplitTable,
    testing::Values(SplitCase { "", ",", 0, { "" } }, SplitCase { ",,", ",", 0, {} },
        SplitCase { "a,,b,", ",", 0, { "a", "b" } }, SplitCase { "a,b,c", ",", 1, { "a", "b,c" } },
        SplitCase { ",a,b,c", ",", 1, { "a,b,c" } }, SplitCase { "a b,c", ", ", 0, { "a", "b", "c" } },
        SplitCase { "abc", "", 0, { "abc" } }, SplitCase { "abc", ",", 0, { "abc" } },
        SplitCase { "a,b,c", ",", 2, { "a", "b", "c" } },
        SplitCase { "a,b,c,d", ",", 2, { "a", "b", "c,d" } }),
    [](const testing::TestParamInfo<SplitCase>& info) { return "case" + std::to_string(info.index); });

TEST(StringUtils, SplitIntoAppends)
{
    Parts parts { "x" };
    splitInto(parts, "a b", " ");
    EXPECT_EQ(parts, (Parts { "x", "a", "b" }));
}

struct PathCase {
    std::string path, directory, name, extension;
};

TEST(StringUtils, SplitPathTable)
{
    // The directory keeps its trailing slash or backslash. The extension starts at the last dot of
    // the name only, so "a.b\\c" has none and ".cfg" is all extension.
    const PathCase cases[] = {
        { "data\\xmlFiles\\Resources.xml", "data\\xmlFiles\\", "Resources", ".xml" },
        { "a.b\\c", "a.b\\", "c", "" },
        { "file", "", "file", "" },
        { "dir/", "dir/", "", "" },
        { ".cfg", "", "", ".cfg" },
        { "a/b\\c.tar.gz", "a/b\\", "c.tar", ".gz" },
    };
    for (const PathCase& c : cases) {
        std::string d, n, e;
        splitPath(c.path, &d, &n, &e);
        EXPECT_EQ(d, c.directory) << c.path;
        EXPECT_EQ(n, c.name) << c.path;
        EXPECT_EQ(e, c.extension) << c.path;
    }
    std::string onlyName;
    splitPath("x/y.z", nullptr, &onlyName, nullptr);
    EXPECT_EQ(onlyName, "y");
}

TEST(StringUtils, CaseChangeKeepsHighBytes)
{
    // "Москва" in code page 1251 must survive (it used to become NUL bytes).
    const std::string text = "Hello \xCC\xEE\xF1\xEA\xE2\xE0 World";
    // Only ASCII letters change case; bytes above 0x7F pass through unchanged.
    EXPECT_EQ(toLower(text), "hello \xCC\xEE\xF1\xEA\xE2\xE0 world");
    EXPECT_EQ(toUpper(text), "HELLO \xCC\xEE\xF1\xEA\xE2\xE0 WORLD");
    std::string out;
    EXPECT_EQ(&toLower(std::string("AbC"), out), &out);
    EXPECT_EQ(out, "abc");
    EXPECT_EQ(toLowerChar('Q'), 'q');
    EXPECT_EQ(toLowerChar('\xC0'), '\xC0');
}

TEST(StringUtils, TrimKeepsLineFeeds)
{
    std::string text = "\r\n a b \t";
    // Blanks, tabs and carriage returns go from both ends, but a line feed stops the trim, so the
    // leading "\n" stays.
    EXPECT_EQ(trim(text), "\n a b");
    std::string blanks = " \t\r ";
    EXPECT_EQ(trim(blanks), "");
}

TEST(StringUtils, EndsWith)
{
    EXPECT_FALSE(endsWith("x", ""));
    EXPECT_FALSE(endsWith("x", "xx"));
    EXPECT_FALSE(endsWith("AutoBORDER", "Border"));
    EXPECT_TRUE(endsWith("AutoBorder", "Border"));
}

TEST(StringUtils, ConversionsStopAtTheFirstNul)
{
    EXPECT_EQ(stringToWide(std::string("ab\0cd", 5)), u"ab");
    EXPECT_EQ(wideToString(WString(u"ab\0cd", 5)), "ab");
    EXPECT_EQ(stringToWide("\xC0"), u"А");
}

TEST(StringUtils, UniqueNamesCountInBase36)
{
    std::vector<std::string> names;
    for (int i = 0; i < 37; ++i) {
        names.push_back(generateUniqueName());
    }
    // The counter is process-wide; this test owns its process under ctest.
    const int offset = std::stoi(names[0].substr(1), nullptr, 36);
    // Names are "u" and a base-36 counter, and offset is the first name's counter. The call at
    // index 36 - offset has counter 36, written "10" in base 36; for offset 0 that is names[36].
    EXPECT_EQ(names[36 - offset], "u10");
    EXPECT_EQ(std::count(names.begin(), names.end(), "uz"), offset == 0 ? 1 : 1);
}

TEST(StringUtils, IntegerTexts)
{
    EXPECT_EQ(intToStr(-42), "-42");
    EXPECT_EQ(longToStr(2147483647), "2147483647");
    EXPECT_EQ(intToWString(-7), u"-7");
    EXPECT_EQ(ushortToStr(65535), "65535");
    // The cast wraps 70000 to 70000 - 65536 = 4464 before formatting.
    EXPECT_EQ(ushortToStr(static_cast<uint16_t>(70000)), "4464");
}

TEST(StringUtils, NumberTextsInTheRuntimeForms)
{
    EXPECT_EQ(doubleToStr(1.0), "1.");
    EXPECT_EQ(doubleToStr(0.5), "0.5");
    EXPECT_EQ(doubleToStr(0.05), "5.e-002");
    EXPECT_EQ(doubleToStr(1e20), "1.e+020");
    EXPECT_EQ(floatToStr(0.25f), "0.25");
    EXPECT_EQ(formatOneDecimal(3.14159), "3.1");
    EXPECT_EQ(formatOneDecimal(12.34), "12.3");
    EXPECT_EQ(formatOneDecimal(0.25), "0.3");
    EXPECT_EQ(formatOneDecimal(-2), "-2.0");
    EXPECT_EQ(floatToWString(1.25), u"1.3");
}

TEST(StringUtils, FloatTextsWithSixDecimals)
{
    EXPECT_EQ(floatToString(1.5f), "1.500000");
    EXPECT_EQ(floatToString(-0.25f), "-0.250000");
    EXPECT_EQ(floatToString(1e7f), "10000000.000000");
    EXPECT_EQ(floatsToString({ 1.0f, 2.0f, 3.0f }, ", "), "1.000000, 2.000000, 3.000000");
    EXPECT_EQ(floatsToString({ 0.5f }, ", "), "0.500000");
    EXPECT_EQ(floatsToString({}, ", "), "");
}

TEST(StringUtils, ParseArgsPairsAndOverwrites)
{
    ArgumentMap map;
    // Items pair up as key and value, and a repeated key takes the later value, "Gunner". The
    // unpaired trailing "lonely" is dropped, and parsing an empty list leaves the map as it is.
    parseArgs("unit, Rifleman, count, 5, unit, Gunner, lonely", map);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[u"unit"].second, u"Gunner");
    EXPECT_EQ(map[u"count"].second, u"5");
    parseArgs("", map);
    EXPECT_EQ(map.size(), 2u);
}

TEST(StringUtils, SubstituteArgsInKeyOrder)
{
    // Keys are replaced in key order, one pass each. In the second case a becomes "%b%", which b
    // then turns into 2. In the third, a goes first, then b inserts "%a%", which is never
    // revisited.
    EXPECT_EQ(substituteArgs(std::string("%a% and %b%"), std::string("a, 1, b, 2")), "1 and 2");
    EXPECT_EQ(substituteArgs(std::string("%a% and %b%"), std::string("a, %b%, b, 2")), "2 and 2");
    EXPECT_EQ(substituteArgs(std::string("%a% and %b%"), std::string("b, %a%, a, 1")), "1 and %a%");
    EXPECT_EQ(substituteArgs(WString(u"%a%%a% %c%"), std::string("a, x")), u"xx %c%");
}

TEST(StringUtils, SubstituteArgsEndsWhenAValueHoldsItsOwnPlaceholder)
{
    // One pass per key means a value holding its own placeholder is inserted once and left there.
    EXPECT_EQ(substituteArgs(std::string("<%a%>"), std::string("a, [%a%]")), "<[%a%]>");
}

TEST(StringUtils, WriteHashTerminated)
{
    std::ostringstream out;
    writeHashTerminated(out, "abc") << "x";
    EXPECT_EQ(out.str(), "abc#x");
    EXPECT_TRUE(emptyString().empty());
}
