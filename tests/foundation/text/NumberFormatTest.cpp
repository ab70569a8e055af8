#include "foundation/text/NumberFormat.h"

#include <gtest/gtest.h>

struct GcvtCase {
    double value;
    int digits;
    const char* expected;
};

TEST(NumberFormat, GcvtTable)
{
    const GcvtCase cases[] = {
        { 1.0, 15, "1." },
        { 0.5, 15, "0.5" },
        { 0.05, 15, "5.e-002" },
        { 1e20, 15, "1.e+020" },
        { -1.5, 15, "-1.5" },
        { 0.0, 15, "0." },
        { 123456789.0, 9, "123456789" },
        { 123.456, 9, "123.456" },
        { 1e10, 9, "1.e+010" },
        { 100.0, 3, "100" },
        { 1e14, 15, "100000000000000" },
        { 1234567890.0, 9, "1.23456789e+009" },
        { 0.1, 9, "0.1" },
        { 0.123456789012, 9, "0.123456789" },
        { 100.0, 10, "100." },
        { 1e-300, 15, "1.e-300" },
        { 3.0000001, 9, "3.0000001" },
        { 2.5e100, 15, "2.5e+100" },
        { -0.0, 9, "0." },
    };
    for (const GcvtCase& c : cases) {
        EXPECT_EQ(gcvtString(c.value, c.digits), c.expected) << c.value;
    }
}

TEST(NumberFormat, PrintfFormsWidenExponents)
{
    EXPECT_EQ(crtFormat("%g", 1e20), "1e+020");
    EXPECT_EQ(crtFormat("%e", 1.0), "1.000000e+000");
    EXPECT_EQ(crtFormat("%.2E|%d|%s|%5.1f", 12345.0, -3, "ab", 2.25), "1.23E+004|-3|ab|  2.2");
    EXPECT_EQ(crtFormat("%g %%", 0.5), "0.5 %");
    EXPECT_EQ(crtFormat("%*d", 4, 7), "   7");
}

TEST(NumberFormat, ParseDoubleReadsTheLongestPrefix)
{
    size_t used = 0;
    EXPECT_DOUBLE_EQ(parseDouble("  -1.5e3xyz", &used), -1500.0);
    EXPECT_EQ(used, 8u);
    EXPECT_DOUBLE_EQ(parseDouble("5.e-002"), 0.05);
    EXPECT_DOUBLE_EQ(parseDouble("abc", &used), 0.0);
    EXPECT_EQ(used, 0u);
    EXPECT_DOUBLE_EQ(parseDouble("2e"), 2.0);
    EXPECT_DOUBLE_EQ(parseDouble(".25"), 0.25);
}
