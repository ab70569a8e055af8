// Matrix3: nine floats row by row, element m[r][c]. Rotations built here act
// on column vectors (v' = M * v) and are right-handed, so the columns of a
// rotation are the rotated local axes.
#pragma once

#include "foundation/math/Vector3.h"

struct Matrix3 {
    float m[3][3] = { { 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, 1.0f } };

    // Identity.
    constexpr Matrix3() = default;
    constexpr Matrix3(
        float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
        : m { { m00, m01, m02 }, { m10, m11, m12 }, { m20, m21, m22 } }
    {
    }

    static constexpr Matrix3 identity() { return Matrix3(); }

    constexpr Matrix3 transpose() const
    {
        return Matrix3(m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]);
    }

    // Adjugate over the determinant along row 0. The determinant is not
    // tested, so a singular matrix gives non-finite elements; always true.
    bool inverse(Matrix3& out) const;
    float determinant() const;

    // Elementary right-handed rotations about the axes.
    static Matrix3 rotationX(float angle);
    static Matrix3 rotationY(float angle);
    static Matrix3 rotationZ(float angle);

    // Rx(a) * Ry(b) * Rz(c).
    static Matrix3 fromEuler(float a, float b, float c);
    // Ry(yaw) * Rx(pitch) * Rz(roll).
    static Matrix3 fromYawPitchRoll(float yaw, float pitch, float roll);
    // Rz(a) * Ry(b) * Rx(c).
    static Matrix3 fromEulerReversed(float a, float b, float c);

    // The angles of Ry(yaw) * Rx(pitch) * Rz(roll); false when pitch is at a
    // pole, where roll is taken as 0 and the split is not unique.
    bool toYawPitchRoll(float& yaw, float& pitch, float& roll) const;

    constexpr Vector3 column(int c) const { return Vector3(m[0][c], m[1][c], m[2][c]); }
    constexpr Vector3 row(int r) const { return Vector3(m[r][0], m[r][1], m[r][2]); }
};

// The plain product a * b: out[r][c] = sum over k of a[r][k] * b[k][c].
Matrix3 operator*(const Matrix3& a, const Matrix3& b);

// The column-vector product M * v.
constexpr Vector3 operator*(const Matrix3& a, const Vector3& v)
{
    return Vector3(a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z,
        a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
        a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z);
}

bool operator==(const Matrix3& a, const Matrix3& b);
