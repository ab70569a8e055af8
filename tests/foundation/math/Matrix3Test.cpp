/*
 * Tests Matrix3's rotation builders, its three Euler orders, transpose, row and column access,
 * inverse, determinant and the yaw/pitch/roll decomposition. Rotations are applied to column
 * vectors (matrix * vector), so in any product the rightmost matrix acts first. The round-trip
 * tests rely on toYawPitchRoll undoing fromYawPitchRoll for pitch strictly inside ±pi/2, and on it
 * reporting false at the poles.
 */
#include "foundation/math/Matrix3.h"

#include "MathTestHelpers.h"

TEST(Matrix3, ElementaryRotationsActOnColumnVectors)
{
    const float quarter = kTestPi / 2;
    // Each quarter turn takes one axis to the next: y to z about x, z to x about y, x to y about
    // z. That is the right-handed sense for column vectors.
    EXPECT_TRUE(vecNear(Matrix3::rotationX(quarter) * Vector3(0, 1, 0), Vector3(0, 0, 1)));
    EXPECT_TRUE(vecNear(Matrix3::rotationY(quarter) * Vector3(0, 0, 1), Vector3(1, 0, 0)));
    EXPECT_TRUE(vecNear(Matrix3::rotationZ(quarter) * Vector3(1, 0, 0), Vector3(0, 1, 0)));
    // Row by row: Rz(t) has -sin t at m01.
    const Matrix3 rz = Matrix3::rotationZ(0.5f);
    EXPECT_FLOAT_EQ(rz.m[0][1], -std::sin(0.5f));
    EXPECT_FLOAT_EQ(rz.m[1][0], std::sin(0.5f));
}

TEST(Matrix3, EulerOrders)
{
    const float a = 0.4f;
    const float b = -1.1f;
    const float c = 2.0f;
    // The rightmost factor acts first on a column vector.
    const Vector3 v(1, 2, 3);
    const Vector3 viaSteps = Matrix3::rotationX(a) * (Matrix3::rotationY(b) * (Matrix3::rotationZ(c) * v));
    EXPECT_TRUE(vecNear(Matrix3::fromEuler(a, b, c) * v, viaSteps));
    const Vector3 reversedSteps
        = Matrix3::rotationZ(a) * (Matrix3::rotationY(b) * (Matrix3::rotationX(c) * v));
    EXPECT_TRUE(vecNear(Matrix3::fromEulerReversed(a, b, c) * v, reversedSteps));
    const Vector3 yprSteps = Matrix3::rotationY(a) * (Matrix3::rotationX(b) * (Matrix3::rotationZ(c) * v));
    EXPECT_TRUE(vecNear(Matrix3::fromYawPitchRoll(a, b, c) * v, yprSteps));

    // Corner elements tell the orders apart.
    EXPECT_FLOAT_EQ(Matrix3::fromEuler(a, b, c).m[0][0], std::cos(b) * std::cos(c));
    // Row 0 of Rx(a) is (1,0,0), so row 0 of Rx(a)Ry(b)Rz(c) is row 0 of Ry(b)Rz(c): (cos b cos c,
    // -cos b sin c, sin b).
    EXPECT_FLOAT_EQ(Matrix3::fromEuler(a, b, c).m[0][2], std::sin(b));
    EXPECT_FLOAT_EQ(Matrix3::fromEulerReversed(a, b, c).m[0][0], std::cos(a) * std::cos(b));
    // Row 2 of Rz(a) is (0,0,1) and column 0 of Rx(c) is (1,0,0), so this element reduces to
    // Ry(b)[2][0] = -sin b.
    EXPECT_FLOAT_EQ(Matrix3::fromEulerReversed(a, b, c).m[2][0], -std::sin(b));
    // Row 1 of Ry(a) and column 2 of Rz(c) both pick out the middle factor, so this is Rx(b)[1][2]
    // = -sin b.
    EXPECT_FLOAT_EQ(Matrix3::fromYawPitchRoll(a, b, c).m[1][2], -std::sin(b));
}

TEST(Matrix3, TransposeSwapsRowsAndColumns)
{
    const Matrix3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(m.transpose(), Matrix3(1, 4, 7, 2, 5, 8, 3, 6, 9));
    EXPECT_EQ(m.transpose().transpose(), m);
    // row(1) reads m[1][*] and column(1) reads m[*][1], matching the row-major order of the
    // constructor's arguments.
    EXPECT_EQ(m.row(1), Vector3(4, 5, 6));
    EXPECT_EQ(m.column(1), Vector3(2, 5, 8));
}

TEST(Matrix3, Inverse)
{
    const Matrix3 m(2, -1, 0, 1, 3, 2, 0.5f, 0, 4);
    Matrix3 inverse;
    EXPECT_TRUE(m.inverse(inverse));
    EXPECT_TRUE(matNear(m * inverse, Matrix3()));
    EXPECT_TRUE(matNear(inverse * m, Matrix3()));
    // Expanding along row 0 gives 2*(3*4 - 2*0) - (-1)*(1*4 - 2*0.5) + 0 = 24 + 3 = 27.
    EXPECT_FLOAT_EQ(m.determinant(), 2 * 12 + 1 * (4 - 1));

    const Matrix3 rotation = Matrix3::fromYawPitchRoll(0.3f, -0.8f, 1.2f);
    EXPECT_TRUE(rotation.inverse(inverse));
    // For a rotation the inverse equals the transpose, so the general inverse must reproduce it to
    // within 1e-5.
    EXPECT_TRUE(matNear(inverse, rotation.transpose()));

    // Singular: still reports success, the elements are not finite.
    const Matrix3 singular(1, 2, 3, 2, 4, 6, 0, 1, 1);
    // Row 1 is twice row 0, so the determinant is 0.
    EXPECT_TRUE(singular.inverse(inverse));
    EXPECT_FALSE(std::isfinite(inverse.m[0][0]));

    // The output may be the matrix itself.
    Matrix3 self = m;
    // Passes only if inverse finishes reading the source before it overwrites it, or works from a
    // copy.
    self.inverse(self);
    EXPECT_TRUE(matNear(m * self, Matrix3()));
}

struct YprCase {
    float yaw;
    float pitch;
    float roll;
};

TEST(Matrix3, YawPitchRollRoundTrip)
{
    // Pitch stays inside (-pi/2, pi/2), and yaw and roll stay inside (-pi, pi), so each angle can
    // come back unchanged rather than as an equivalent one.
    const YprCase cases[] = {
        { 0.3f, 0.2f, 0.1f },
        { -2.5f, 1.2f, -3.0f },
        { 3.1f, -1.5f, 0.0f },
        { 0.0f, 0.0f, 0.0f },
        { -0.7f, 0.5f, 2.8f },
    };
    for (const YprCase& c : cases) {
        float yaw = 0;
        float pitch = 0;
        float roll = 0;
        EXPECT_TRUE(Matrix3::fromYawPitchRoll(c.yaw, c.pitch, c.roll).toYawPitchRoll(yaw, pitch, roll));
        EXPECT_NEAR(yaw, c.yaw, 1e-4f);
        EXPECT_NEAR(pitch, c.pitch, 1e-4f);
        EXPECT_NEAR(roll, c.roll, 1e-4f);
    }
}

TEST(Matrix3, YawPitchRollAtThePoles)
{
    // At pitch ±pi/2, yaw and roll turn about the same axis, so only their combination is fixed.
    // The decomposition reports false, sets roll to 0 and leaves a finite yaw.
    for (const float pitch : { kTestPi / 2, -kTestPi / 2 }) {
        // The value 9 shows whether each output is actually written.
        float yaw = 9;
        float outPitch = 9;
        float roll = 9;
        EXPECT_FALSE(Matrix3::fromYawPitchRoll(0.4f, pitch, 0.3f).toYawPitchRoll(yaw, outPitch, roll))
            << pitch;
        EXPECT_EQ(roll, 0.0f);
        EXPECT_EQ(outPitch, pitch);
        EXPECT_TRUE(std::isfinite(yaw));
    }
}
