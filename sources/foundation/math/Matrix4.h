// Matrix4: sixteen floats row by row, element m[r][c] at position 4r + c,
// the memory layout of Direct3D matrices. multiply is the plain product of
// the arrays; transformRowVector treats vectors as rows (v' = v * M) as
// Direct3D does, while Vector3::transformCoord treats them as columns.
#pragma once

#include <array>

struct Matrix4 {
    float m[4][4] = { { 1.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 1.0f, 0.0f },
        { 0.0f, 0.0f, 0.0f, 1.0f } };

    // Identity.
    constexpr Matrix4() = default;
    constexpr Matrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
        float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m { { m00, m01, m02, m03 }, { m10, m11, m12, m13 }, { m20, m21, m22, m23 }, { m30, m31, m32, m33 } }
    {
    }

    static constexpr Matrix4 identity() { return Matrix4(); }
    static constexpr Matrix4 zero()
    {
        return Matrix4(
            0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    }

    // a * b: out[r][c] = sum over k of a[r][k] * b[k][c]. With column
    // vectors b acts first, with row vectors a does.
    static Matrix4 multiply(const Matrix4& a, const Matrix4& b);
    // Every element times s.
    static Matrix4 scale(const Matrix4& source, float s);
    Matrix4 transpose() const;

    // Determinant of the 3x3 made of rows r0, r1, r2 and columns c0, c1, c2
    // (indices 0..3). The name is parenthesised against the C library's
    // minor() macro.
    static float(minor)(const Matrix4& source, int r0, int r1, int r2, int c0, int c1, int c2);
    // out[r][c] = (-1)^(r + c) * the minor without row c and column r.
    Matrix4 adjoint() const;
    // Expansion along row 0.
    float determinant() const;

    // out[c] = sum over r of v[r] * m[r][c].
    static std::array<float, 4> transformRowVector(const Matrix4& source, const std::array<float, 4>& v);
};

inline Matrix4 operator*(const Matrix4& a, const Matrix4& b)
{
    return Matrix4::multiply(a, b);
}

bool operator==(const Matrix4& a, const Matrix4& b);
