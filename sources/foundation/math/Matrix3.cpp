// Matrix3 products, inverse and the Euler-angle conversions.
#include "foundation/math/Matrix3.h"

#include <cmath>

namespace {

// The float nearest pi / 2: asin(1) gives exactly this value.
constexpr float kHalfPi = 1.57079632679489661923f;

} // namespace

// Each element is row r of a dotted with column c of b, so with column vectors the product applies
// b first; the Euler builders below chain their rotations through it.
Matrix3 operator*(const Matrix3& a, const Matrix3& b)
{
    Matrix3 out;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
        }
    }
    return out;
}

bool operator==(const Matrix3& a, const Matrix3& b)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The negated equality makes a NaN element give unequal matrices, while +0 and -0
            // still compare equal.
            if (!(a.m[r][c] == b.m[r][c])) {
                return false;
            }
        }
    }
    return true;
}

float Matrix3::determinant() const
{
    // These are the three signed cofactors of row 0; the middle one's sign is folded into the
    // order of its products, as in inverse.
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    return m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
}

bool Matrix3::inverse(Matrix3& out) const
{
    // Cofactors C[r][c]; the adjugate is their transpose.
    float cof[3][3];
    cof[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    cof[0][1] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    cof[0][2] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    cof[1][0] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    cof[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    cof[1][2] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    cof[2][0] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    cof[2][1] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    cof[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    const float det = m[0][0] * cof[0][0] + m[0][1] * cof[0][1] + m[0][2] * cof[0][2];
    Matrix3 result;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Reading cof[c][r] transposes the cofactors into the adjugate; for diag(2, 4, 5),
            // cof[0][0] = 20 and det = 40, so result[0][0] = 0.5.
            result.m[r][c] = cof[c][r] / det;
        }
    }
    // All elements are read from m before out is written, so a.inverse(a) inverts in place.
    out = result;
    return true;
}

Matrix3 Matrix3::rotationX(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Column 1 is the turned y axis (0, c, s), so a quarter turn carries y onto z.
    return Matrix3(1.0f, 0.0f, 0.0f, 0.0f, c, -s, 0.0f, s, c);
}

Matrix3 Matrix3::rotationY(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix3(c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c);
}

Matrix3 Matrix3::rotationZ(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix3(c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f);
}

Matrix3 Matrix3::fromEuler(float a, float b, float c)
{
    return rotationX(a) * rotationY(b) * rotationZ(c);
}

Matrix3 Matrix3::fromYawPitchRoll(float yaw, float pitch, float roll)
{
    return rotationY(yaw) * rotationX(pitch) * rotationZ(roll);
}

Matrix3 Matrix3::fromEulerReversed(float a, float b, float c)
{
    return rotationZ(a) * rotationY(b) * rotationX(c);
}

bool Matrix3::toYawPitchRoll(float& yaw, float& pitch, float& roll) const
{
    // For Ry(yaw) * Rx(pitch) * Rz(roll), m12 is -sin(pitch), so asin gives pitch in [-pi/2,
    // pi/2]; m12 = -1 gives exactly kHalfPi, which fails the first test.
    pitch = std::asin(-m[1][2]);
    if (pitch < kHalfPi) {
        if (pitch > -kHalfPi) {
            // Here m02 = sin(yaw)cos(pitch) and m22 = cos(yaw)cos(pitch); cos(pitch) > 0 in this
            // branch, so it cancels in atan2, as it does for roll from m10 and m11.
            yaw = std::atan2(m[0][2], m[2][2]);
            roll = std::atan2(m[1][0], m[1][1]);
            return true;
        }
        // Looking straight down: only yaw - roll is defined, roll is taken as 0.
        roll = 0.0f;
        yaw = -std::atan2(-m[0][1], m[0][0]);
        return false;
    }
    // Looking straight up (or no pitch at all for an |m12| above 1).
    roll = 0.0f;
    // At a pole cos(pitch) is 0, which zeroes m02, m22, m10 and m11, so the angle is read from m00
    // and m01 instead.
    yaw = std::atan2(-m[0][1], m[0][0]);
    return false;
}
