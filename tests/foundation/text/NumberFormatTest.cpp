/*
 * Checks the runtime-style number texts: gcvtString for significant-digit forms, fcvtString for
 * fixed decimals, crtFormat for printf forms, and parseDouble for reading them back. Expected
 * strings use three-digit exponents, and gcvtString adds a trailing dot when digits remain unused
 * after the integer part.
 */
#include "foundation/text/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

struct GcvtCase {
    double value;
    int digits;
    const char* expected;
};

TEST(NumberFormat, GcvtTable)
{
    // Plain notation applies while the decimal exponent lies from -1 up to one less than the digit
    // count. So 0.1 stays plain but 0.05 becomes 5.e-002, and 123456789 with 9 digits is plain but
    // 1234567890 is not. 100 with 3 digits fills every digit and gets no dot, while with 10 digits
    // it is "100.".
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
        // Ties round half up, as that runtime rounds its digit strings.
        { 0.125, 2, "0.13" },
        { 2.384185791015625e-07, 15, "2.38418579101563e-007" },
        { 3.0517578125e-05, 10, "3.051757813e-005" },
        // The notation is chosen before rounding: a carry stays in it.
        { 99.96, 3, "100." },
        { 999.6, 3, "1000" },
        { 0.09996, 3, "1.e-001" },
        { 9.996e20, 3, "1.e+021" },
    };
    for (const GcvtCase& c : cases) {
        EXPECT_EQ(gcvtString(c.value, c.digits), c.expected) << c.value;
    }
}

TEST(NumberFormat, FcvtTable)
{
    // Exact ties round away from zero, so 0.25 and -0.25 to one place give 0.3 and -0.3, and 2.5
    // with no decimals gives 3.
    const GcvtCase cases[] = {
        { 0.25, 1, "0.3" },
        { -0.25, 1, "-0.3" },
        { 0.04, 1, "0.0" },
        { 0.06, 1, "0.1" },
        { 0.0049, 2, "0.00" },
        { 99.95, 1, "100.0" },
        { 2.5, 0, "3" },
        { 134217728.25, 1, "134217728.3" },
        // Only 17 digits are kept; the rest are zeros.
        { 1.2345678901234567e20, 1, "123456789012345670000.0" },
    };
    for (const GcvtCase& c : cases) {
        EXPECT_EQ(fcvtString(c.value, c.digits), c.expected) << c.value;
    }
}

TEST(NumberFormat, PrintfFormsWidenExponents)
{
    EXPECT_EQ(crtFormat("%g", 1e20), "1e+020");
    EXPECT_EQ(crtFormat("%e", 1.0), "1.000000e+000");
    // %5.1f of 2.25 gives "  2.2", so this path does not round the tie up as fcvtString does with
    // 0.25.
    EXPECT_EQ(crtFormat("%.2E|%d|%s|%5.1f", 12345.0, -3, "ab", 2.25), "1.23E+004|-3|ab|  2.2");
    EXPECT_EQ(crtFormat("%g %%", 0.5), "0.5 %");
    EXPECT_EQ(crtFormat("%*d", 4, 7), "   7");
}

TEST(NumberFormat, ParseDoubleReadsTheLongestPrefix)
{
    size_t used = 0;
    // used counts the two leading blanks plus the six characters of "-1.5e3", giving 8.
    EXPECT_DOUBLE_EQ(parseDouble("  -1.5e3xyz", &used), -1500.0);
    EXPECT_EQ(used, 8u);
    EXPECT_DOUBLE_EQ(parseDouble("5.e-002"), 0.05);
    EXPECT_DOUBLE_EQ(parseDouble("abc", &used), 0.0);
    EXPECT_EQ(used, 0u);
    // A dangling exponent marker is not consumed, so "2e" reads as 2.
    EXPECT_DOUBLE_EQ(parseDouble("2e"), 2.0);
    EXPECT_DOUBLE_EQ(parseDouble(".25"), 0.25);
}

// Beyond a double's range the runtime gives infinity, below it zero.
TEST(NumberFormat, ParseDoubleOutOfRangeGivesInfinityOrZero)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double largest = std::numeric_limits<double>::max();
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        { "1e999", infinity },
        { "-1e999", -infinity },
        { "1.8e308", infinity },
        { "1000e306", infinity },
        { "0.001e312", infinity },
        { "1e99999999999999999999", infinity },
        { "1.7976931348623157e308", largest },
        { "-1.7976931348623157e308", -largest },
        { "1.7976931348623159e308", infinity },
        { "1e308", 1e308 },
        { "4.9406564584124654e-324", std::numeric_limits<double>::denorm_min() },
        { "1e-999", 0.0 },
        { "0.0001e-320", 0.0 },
        { "1000e-99999999999999999999", 0.0 },
    };
    for (const auto& c : cases) {
        size_t used = 0;
        EXPECT_EQ(parseDouble(c.text, &used), c.expected) << c.text;
        // Even on overflow or underflow the whole text counts as read.
        EXPECT_EQ(used, std::strlen(c.text)) << c.text;
    }
    EXPECT_TRUE(std::signbit(parseDouble("-1e-999")));
    EXPECT_FALSE(std::signbit(parseDouble("1e-999")));
}
