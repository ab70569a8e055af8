// Matrix4 products, transposes, minors, adjoint and determinant.
#include "foundation/math/Matrix4.h"

Matrix4 Matrix4::multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c]
                + a.m[r][3] * b.m[3][c];
        }
    }
    return out;
}

Matrix4 Matrix4::scale(const Matrix4& source, float s)
{
    Matrix4 out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out.m[r][c] = source.m[r][c] * s;
        }
    }
    return out;
}

Matrix4 Matrix4::transpose() const
{
    Matrix4 out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out.m[r][c] = m[c][r];
        }
    }
    return out;
}

// This is the cofactor expansion of the 3x3 along its first row r0, with the middle term negated;
// the indices need not ascend, and swapping two of them flips the sign.
float(Matrix4::minor)(const Matrix4& source, int r0, int r1, int r2, int c0, int c1, int c2)
{
    const auto& e = source.m;
    return e[r0][c0] * (e[r1][c1] * e[r2][c2] - e[r2][c1] * e[r1][c2])
        - e[r0][c1] * (e[r1][c0] * e[r2][c2] - e[r2][c0] * e[r1][c2])
        + e[r0][c2] * (e[r1][c0] * e[r2][c1] - e[r2][c0] * e[r1][c1]);
}

namespace {

// The three indices of 0..3 other than `skip`, in ascending order.
void otherIndices(int skip, int (&out)[3])
{
    // For skip = 1, out becomes {0, 2, 3}.
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        if (i != skip) {
            out[n++] = i;
        }
    }
}

float minorWithout(const Matrix4& source, int row, int column)
{
    int rows[3];
    int columns[3];
    otherIndices(row, rows);
    otherIndices(column, columns);
    // Ascending indices keep each minor's sign fixed, so the sign in adjoint and determinant comes
    // only from the checkerboard.
    return (Matrix4::minor)(source, rows[0], rows[1], rows[2], columns[0], columns[1], columns[2]);
}

} // namespace

Matrix4 Matrix4::adjoint() const
{
    Matrix4 out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // This is the checkerboard sign: r = 0, c = 1 gives -1.
            const float sign = ((r + c) % 2 == 0) ? 1.0f : -1.0f;
            // Row and column are swapped, making out the transposed cofactor matrix, so this *
            // adjoint() is determinant() times the identity.
            out.m[r][c] = sign * minorWithout(*this, c, r);
        }
    }
    return out;
}

float Matrix4::determinant() const
{
    // These are the same cofactors as adjoint's column 0, with signs alternating +, -, +, -.
    return m[0][0] * minorWithout(*this, 0, 0) - m[0][1] * minorWithout(*this, 0, 1)
        + m[0][2] * minorWithout(*this, 0, 2) - m[0][3] * minorWithout(*this, 0, 3);
}

std::array<float, 4> Matrix4::transformRowVector(const Matrix4& source, const std::array<float, 4>& v)
{
    std::array<float, 4> out {};
    for (int c = 0; c < 4; ++c) {
        // Each output is v dotted with column c of source.
        out[c]
            = v[0] * source.m[0][c] + v[1] * source.m[1][c] + v[2] * source.m[2][c] + v[3] * source.m[3][c];
    }
    return out;
}

bool operator==(const Matrix4& a, const Matrix4& b)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The negated equality makes a NaN element give unequal matrices.
            if (!(a.m[r][c] == b.m[r][c])) {
                return false;
            }
        }
    }
    return true;
}
