/*
 * Checks text forms of floats, vectors, colours and flags, and reading them back. Writing uses six
 * significant digits with three-digit exponents, and reading takes the longest numeric prefix.
 */
#include "foundation/text/ValueConversions.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ValueConversions, NumbersAsTheStreamWritesThem)
{
    EXPECT_EQ(vector3ToString(Vector3(1.0f, 0.5f, -2.0f)), "1 0.5 -2");
    // 1234567 has seven digits, so it is shown as 1.23457e+006.
    EXPECT_EQ(vector3ToString(Vector3(1e20f, 0.1f, 1234567.0f)), "1e+020 0.1 1.23457e+006");
    EXPECT_EQ(colorToString(1.0f, 0.25f, 0.0f, 1.0f), "1 0.25 0 1");
    EXPECT_EQ(floatToText(0.25f), "0.25");
    EXPECT_EQ(floatToText(-11.0f), "-11");
    EXPECT_EQ(floatToText(1000000.0f), "1e+006");
    EXPECT_EQ(boolToString(true), "true");
    EXPECT_EQ(boolToString(false), "false");
}

TEST(ValueConversions, ScalarsAsTheCRuntimeReadsThem)
{
    EXPECT_EQ(stringToFloat(" 2.5e1x"), 25.0f);
    // Only a dot is a decimal point, so "2,5" stops at the comma and reads 2.
    EXPECT_EQ(stringToFloat("2,5"), 2.0f);
    EXPECT_EQ(stringToFloat("abc"), 0.0f);
    EXPECT_EQ(stringToInt(" -17 apples"), -17);
    EXPECT_EQ(stringToInt("x"), 0);
    // Values past the 32-bit range are clamped, so 4000000000 becomes 2147483647.
    EXPECT_EQ(stringToLong("4000000000"), 2147483647);
    // Only the exact texts "true" and "1" are true; other cases, other words and leading zeros are
    // false.
    const std::pair<const char*, bool> flags[] = {
        { "true", true },
        { "1", true },
        { "True", false },
        { "yes", false },
        { "", false },
        { "01", false },
    };
    for (const auto& [text, expected] : flags) {
        EXPECT_EQ(stringToBool(text), expected) << text;
    }
}

TEST(ValueConversions, NumbersBeyondTheRangeAreInfinite)
{
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(stringToFloat("1e999"), infinity);
    EXPECT_EQ(stringToFloat("-1e999"), -infinity);
    // 1e39 fits a double but not a float, so it becomes infinity as well.
    EXPECT_EQ(stringToFloat("1e39"), infinity);
    EXPECT_EQ(stringToVector3("1e999 2 -1.8e308"), Vector3(infinity, 2.0f, -infinity));
}

TEST(ValueConversions, VectorsAndColoursFromBlankSeparatedParts)
{
    // Commas and any blanks, tabs or line feeds separate parts. Anything but three numeric parts
    // gives the zero vector.
    const std::pair<const char*, Vector3> vectors[] = {
        { "1, 2, 3", Vector3(1.0f, 2.0f, 3.0f) },
        { " 1\t\t2 \n 3 ", Vector3(1.0f, 2.0f, 3.0f) },
        { "1 2", Vector3() },
        { "1 2 3 4", Vector3() },
        { "", Vector3() },
        { "a b c", Vector3() },
    };
    for (const auto& [text, expected] : vectors) {
        EXPECT_EQ(stringToVector3(text), expected) << text;
    }
    struct ColourCase {
        const char* text;
        float r, g, b, a;
    };
    // Three parts take an alpha of 1, and any other count gives opaque black, 0, 0, 0, 1.
    const ColourCase colours[] = {
        { "1 0 0", 1, 0, 0, 1 },
        { "0.5 0.25 1 0.75", 0.5f, 0.25f, 1, 0.75f },
        { "1 2 3 4 5", 0, 0, 0, 1 },
        { "1 2", 0, 0, 0, 1 },
    };
    for (const ColourCase& c : colours) {
        Color colour = stringToColor(c.text);
        EXPECT_EQ(colour.r, c.r) << c.text;
        EXPECT_EQ(colour.g, c.g) << c.text;
        EXPECT_EQ(colour.b, c.b) << c.text;
        EXPECT_EQ(colour.a, c.a) << c.text;
    }
}
