/*
 * Checks Vector3 arithmetic and geometry: normalization with its small-length threshold, exact
 * component equality, the perpendicular choice, angles, heading, the matrix transform with its
 * divide by w, text output and the domain clamp of safeAcos. Most tests keep their cases in a
 * local table and loop over them. Results that can be computed exactly are compared with ==, and
 * the rest use vecNear with a tolerance.
 */
#include "foundation/math/Vector3.h"

#include "MathTestHelpers.h"
#include "foundation/math/Matrix4.h"

#include <iomanip>
#include <limits>
#include <sstream>

// Holds one normalize case: the input, the value normalize should return (the length before the
// call), and the vector expected afterwards.
struct NormalizeCase {
    Vector3 input;
    float returned;
    Vector3 result;
};

TEST(Vector3, NormalizeReturnsOldLengthAndLeavesTinyVectors)
{
    // Vectors of length 1e-6 or less are left unchanged and anything longer becomes unit length.
    // In every case normalize returns the length it had before the call.
    const NormalizeCase cases[] = {
        { Vector3(0, 3, 4), 5.0f, Vector3(0, 0.6f, 0.8f) },
        { Vector3(1e-7f, 0, 0), 1e-7f, Vector3(1e-7f, 0, 0) },
        // Exactly the threshold stays as it is.
        { Vector3(1e-6f, 0, 0), 1e-6f, Vector3(1e-6f, 0, 0) },
        { Vector3(2e-6f, 0, 0), 2e-6f, Vector3(1, 0, 0) },
        { Vector3(0, 0, 0), 0.0f, Vector3(0, 0, 0) },
        { Vector3(-2, 0, 0), 2.0f, Vector3(-1, 0, 0) },
        { Vector3(1, 1, 1), std::sqrt(3.0f), Vector3(0.57735027f, 0.57735027f, 0.57735027f) },
    };
    for (const NormalizeCase& c : cases) {
        Vector3 v = c.input;
        EXPECT_FLOAT_EQ(v.normalize(), c.returned) << c.input;
        EXPECT_TRUE(vecNear(v, c.result, 1e-6f)) << c.input;
        // The copy gives the same vector and leaves the source alone.
        EXPECT_TRUE(vecNear(c.input.normalisedCopy(), c.result, 1e-6f));
    }
    // The tiny vector must come back bit-for-bit unchanged, not merely close to the original.
    const Vector3 tiny(1e-7f, 0, 0);
    Vector3 copy = tiny;
    copy.normalize();
    EXPECT_EQ(copy, tiny);
}

TEST(Vector3, LengthRoundsTheSumToFloat)
{
    // 9 + 16 + 144 = 169 is exact in float, so the root is exactly 13.
    EXPECT_EQ(Vector3(3, 4, 12).length(), 13.0f);
    // Squares and sum in float: the root of the exact sum would round to 7.3443346.
    EXPECT_EQ(Vector3(-6.27479553f, -2.24178505f, -3.08878517f).length(), 7.34433508f);
}

TEST(Vector3, CrossAndArithmetic)
{
    const Vector3 x(1, 0, 0);
    const Vector3 y(0, 1, 0);
    const Vector3 z(0, 0, 1);
    EXPECT_EQ(Vector3::cross(x, y), z);
    EXPECT_EQ(Vector3::cross(y, z), x);
    EXPECT_EQ(Vector3::cross(z, x), y);
    EXPECT_EQ(Vector3::cross(y, x), -z);
    // Worked example: (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
    EXPECT_EQ(Vector3::cross(Vector3(1, 2, 3), Vector3(4, 5, 6)), Vector3(-3, 6, -3));

    EXPECT_EQ(Vector3(5, 7, 9) - Vector3(4, 5, 6), Vector3(1, 2, 3));
    Vector3 sum(1, 1, 1);
    // The output aliases the first input, and the sum must still come out right.
    addVectors(sum, Vector3(1, 2, 3), sum);
    EXPECT_EQ(sum, Vector3(2, 3, 4));
}

TEST(Vector3, EqualityIsExact)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3));
    EXPECT_FALSE(Vector3(1, 2, 3) != Vector3(1, 2, 3));
    // Equality compares components with float ==, so +0 equals -0, a one-ulp difference counts as
    // unequal, and NaN never equals itself.
    EXPECT_TRUE(Vector3(0.0f, 0, 0) == Vector3(-0.0f, 0, 0));
    EXPECT_TRUE(Vector3(1, 2, 3) != Vector3(1, 2, std::nextafter(3.0f, 4.0f)));
    EXPECT_FALSE(Vector3(nan, 0, 0) == Vector3(nan, 0, 0));
    EXPECT_TRUE(Vector3(nan, 0, 0) != Vector3(nan, 0, 0));
}

struct PerpendicularCase {
    Vector3 input;
    Vector3 expected;
};

TEST(Vector3, PerpendicularFallsBackToTheYAxis)
{
    // The expectations match cross(v, X) and, when that product's squared length falls below
    // 1e-12, cross(v, Y). The results are not normalized, so (-3, 0, 0) gives (0, 0, -3).
    const PerpendicularCase cases[] = {
        { Vector3(1, 0, 0), Vector3(0, 0, 1) },
        { Vector3(0, 1, 0), Vector3(0, 0, -1) },
        { Vector3(0, 0, 1), Vector3(0, 1, 0) },
        { Vector3(0, 0, 0), Vector3(0, 0, 0) },
        { Vector3(-3, 0, 0), Vector3(0, 0, -3) },
        // The first product has a squared length of 1e-14: below 1e-12.
        { Vector3(1, 1e-7f, 0), Vector3(0, 0, 1) },
        { Vector3(0, 2, 3), Vector3(0, 3, -2) },
    };
    for (const PerpendicularCase& c : cases) {
        const Vector3 p = perpendicularVector(c.input);
        EXPECT_TRUE(vecNear(p, c.expected, 1e-6f)) << c.input;
        EXPECT_EQ(Vector3::perpendicular(c.input), p);
        // Whichever fallback is taken, the result must be orthogonal to the input.
        EXPECT_NEAR(Vector3::dot(p, c.input), 0.0f, 1e-6f);
    }
}

struct AngleCase {
    Vector3 a;
    Vector3 b;
    float angle;
};

TEST(Vector3, AngleBetween)
{
    // A zero vector, or one too short to normalize, gives an angle of 0 rather than NaN.
    const AngleCase cases[] = {
        { Vector3(1, 0, 0), Vector3(0, 5, 0), kTestPi / 2 },
        { Vector3(2, 0, 0), Vector3(3, 0, 0), 0.0f },
        { Vector3(1, 0, 0), Vector3(-1, 0, 0), kTestPi },
        { Vector3(1, 1, 0), Vector3(1, 0, 0), kTestPi / 4 },
        { Vector3(1e-7f, 0, 0), Vector3(0, 1, 0), 0.0f },
        { Vector3(0, 1, 0), Vector3(0, 0, 0), 0.0f },
    };
    for (const AngleCase& c : cases) {
        EXPECT_NEAR(Vector3::angleBetween(c.a, c.b), c.angle, 1e-6f) << c.a << " " << c.b;
    }
}

TEST(Vector3, HeadingAngleRunsFromPlusZTowardsPlusX)
{
    // The y component is ignored. +Z maps to 0, +X to pi/2 and -Z to pi, even when x is negative
    // zero. A direction with no meaningful horizontal part gives 0.
    const std::pair<Vector3, float> cases[] = {
        { Vector3(0, 0, 1), 0.0f },
        { Vector3(1, 0, 0), kTestPi / 2 },
        { Vector3(-1, 0, 0), -kTestPi / 2 },
        { Vector3(0, 0, -1), kTestPi },
        { Vector3(-0.0f, 0, -1), kTestPi },
        { Vector3(2, 7, 2), kTestPi / 4 },
        { Vector3(-1, 0, -1), -3 * kTestPi / 4 },
        { Vector3(0, 5, 0), 0.0f },
        { Vector3(1e-7f, 3, 0), 0.0f },
    };
    for (const auto& [v, angle] : cases) {
        EXPECT_NEAR(Vector3::headingAngle(v), angle, 1e-6f) << v;
    }
}

TEST(Vector3, TransformCoordUsesColumnsAndDividesByW)
{
    // Translation in the fourth column, as for column vectors.
    Matrix4 m;
    // The default Matrix4 acts as the identity here, and the point is treated as the column (x, y,
    // z, 1), so the fourth column adds the translation.
    m.m[0][3] = 10;
    m.m[1][3] = 20;
    m.m[2][3] = 30;
    EXPECT_EQ(Vector3::transformCoord(Vector3(1, 2, 3), m), Vector3(11, 22, 33));

    m.m[3][3] = 2;
    // With w = 2 the translated point (11, 22, 33) is halved.
    EXPECT_EQ(Vector3::transformCoord(Vector3(1, 2, 3), m), Vector3(5.5f, 11, 16.5f));

    // A projective row: w = z.
    Matrix4 p;
    p.m[3][2] = 1;
    p.m[3][3] = 0;
    // Worked example: this matrix makes w equal z, which is 2, so (4, 8, 2) becomes (2, 4, 1).
    EXPECT_EQ(Vector3::transformCoord(Vector3(4, 8, 2), p), Vector3(2, 4, 1));

    // The same as a row transform through the transpose.
    Matrix4 g(1, 2, 3, 4, 0.5f, -1, 2, 7, 3, 0, 1, -2, 0.1f, 0.2f, 0.3f, 1);
    const Vector3 v(1.5f, -2, 0.25f);
    // A column transform by g equals a row transform by the transpose of g, divided by the fourth
    // component afterwards.
    const std::array<float, 4> row = Matrix4::transformRowVector(g.transpose(), { v.x, v.y, v.z, 1.0f });
    EXPECT_TRUE(
        vecNear(Vector3::transformCoord(v, g), Vector3(row[0] / row[3], row[1] / row[3], row[2] / row[3])));

    // w = 0 is not tested: the result is not finite, and nothing breaks.
    Matrix4 degenerate;
    degenerate.m[3][3] = 0;
    // Dividing by w = 0 gives a non-finite component, and the test checks only that.
    EXPECT_FALSE(std::isfinite(Vector3::transformCoord(Vector3(1, 0, 0), degenerate).x));
}

TEST(Vector3, TextForm)
{
    std::ostringstream plain;
    writeVec3(plain, Vector3(1, 0.5f, -2));
    // The output is the V3 prefix, then braces with the components separated by a comma and a
    // space.
    EXPECT_EQ(plain.str(), "V3{1, 0.5, -2}");

    // The stream's own float formatting applies.
    std::ostringstream fixed;
    fixed << std::fixed << std::setprecision(2);
    writeVec3(fixed, Vector3(3.14159f, 0, 1e6f));
    EXPECT_EQ(fixed.str(), "V3{3.14, 0.00, 1000000.00}");

    std::ostringstream general;
    general << Vector3(1234567.0f, 1e-5f, 0.1f);
    // Default stream formatting keeps six significant digits, so 1234567 prints in exponent form.
    EXPECT_EQ(general.str(), "V3{1.23457e+06, 1e-05, 0.1}");
}

TEST(Vector3, SafeAcosClampsItsDomain)
{
    // Inputs outside [-1, 1] are clamped to the nearest end before acos is taken.
    const std::pair<float, float> cases[] = {
        { 1.5f, 0.0f },
        { 1.0f, 0.0f },
        { -2.0f, kTestPi },
        { -1.0f, kTestPi },
        { 0.0f, kTestPi / 2 },
        { 0.5f, kTestPi / 3 },
    };
    for (const auto& [x, expected] : cases) {
        EXPECT_NEAR(safeAcos(x), expected, 1e-6f) << x;
    }
    // -1 must give exactly the float nearest pi.
    EXPECT_EQ(safeAcos(-1.0f), 3.14159274f);
}
