/*
 * Tests Matrix4 as a row-major matrix used with row vectors. multiply is the plain product, and
 * transformRowVector applies v * M, so the left factor of a product acts first. Determinant, minor
 * and adjoint are checked against hand-worked values. The helpers build a translation in the
 * bottom row and diagonal matrices, and kGeneral serves as a general invertible matrix for the
 * transpose, scale and adjoint checks.
 */
#include "foundation/math/Matrix4.h"

#include "MathTestHelpers.h"

namespace {

// Starts from Matrix4(), the identity, and puts the offset in row 3, where a row vector with w = 1
// picks it up.
Matrix4 translationRows(float x, float y, float z)
{
    Matrix4 m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

Matrix4 diagonal(float a, float b, float c, float d)
{
    return Matrix4(a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, d);
}

// An arbitrary full-rank matrix. Its determinant is asserted to be non-zero before the adjoint
// check relies on it.
const Matrix4 kGeneral(2, -1, 0, 3, 1, 4, -2, 0.5f, 0, 3, 1, -1, 5, 0, 2, 1);

} // namespace

TEST(Matrix4, MultiplyIsThePlainRowMajorProduct)
{
    const Matrix4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const Matrix4 b(2, 0, 1, 0, 0, 1, 0, 3, 1, 1, 0, 0, 0, 0, 2, 1);
    const Matrix4 product = Matrix4::multiply(a, b);
    // Row 0 of a dotted with column 0 of b.
    EXPECT_EQ(product.m[0][0], 1 * 2 + 2 * 0 + 3 * 1 + 4 * 0);
    EXPECT_EQ(product.m[0][3], 1 * 0 + 2 * 3 + 3 * 0 + 4 * 1);
    EXPECT_EQ(product.m[3][2], 13 * 1 + 14 * 0 + 15 * 0 + 16 * 2);
    EXPECT_EQ(a * b, product);
    // Swapping the operands changes the result for these matrices, so multiply cannot ignore the
    // operand order.
    EXPECT_FALSE(Matrix4::multiply(b, a) == product);
}

TEST(Matrix4, RowVectorsApplyTheLeftFactorFirst)
{
    // Direct3D order: translate, then scale by 2.
    const Matrix4 world = Matrix4::multiply(translationRows(1, 2, 3), diagonal(2, 2, 2, 1));
    const std::array<float, 4> moved = Matrix4::transformRowVector(world, { 1, 1, 1, 1 });
    // (1,1,1) + (1,2,3) = (2,3,4), then doubled to (4,6,8). w stays 1 because the diagonal's last
    // entry is 1.
    EXPECT_EQ(moved, (std::array<float, 4> { 4, 6, 8, 1 }));
    // A direction (w = 0) ignores the translation row.
    EXPECT_EQ(Matrix4::transformRowVector(world, { 1, 0, 0, 0 }), (std::array<float, 4> { 2, 0, 0, 0 }));
}

TEST(Matrix4, TransposeScaleZero)
{
    const Matrix4 t = kGeneral.transpose();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(t.m[r][c], kGeneral.m[c][r]);
        }
    }
    EXPECT_EQ(t.transpose(), kGeneral);
    // (AB)^T = B^T A^T ties the two conventions together.
    const Matrix4 other = Matrix4::multiply(translationRows(4, 5, 6), diagonal(1, 2, 3, 4));
    EXPECT_TRUE(matNear((kGeneral * other).transpose(), other.transpose() * kGeneral.transpose()));

    const Matrix4 scaled = Matrix4::scale(kGeneral, -0.5f);
    // kGeneral has m[1][1] = 4 and m[3][0] = 5, each times -0.5.
    EXPECT_EQ(scaled.m[1][1], -2.0f);
    EXPECT_EQ(scaled.m[3][0], -2.5f);
    const Matrix4 zero = Matrix4::zero();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(zero.m[i / 4][i % 4], 0.0f);
    }
    EXPECT_EQ(Matrix4().m[2][2], 1.0f);
    EXPECT_EQ(Matrix4().m[2][3], 0.0f);
}

TEST(Matrix4, DeterminantMinorAndAdjoint)
{
    EXPECT_EQ(Matrix4().determinant(), 1.0f);
    EXPECT_EQ(Matrix4().adjoint(), Matrix4());
    // For a diagonal matrix, 2*3*4*5 = 120.
    EXPECT_EQ(diagonal(2, 3, 4, 5).determinant(), 120.0f);
    EXPECT_EQ(Matrix4::zero().determinant(), 0.0f);
    // Swapping two rows flips the sign.
    Matrix4 swapped = kGeneral;
    for (int c = 0; c < 4; ++c) {
        std::swap(swapped.m[0][c], swapped.m[2][c]);
    }
    EXPECT_FLOAT_EQ(swapped.determinant(), -kGeneral.determinant());

    // minor takes three row indices, then three column indices, and returns the determinant of
    // that 3x3 submatrix. The parentheses stop a function-like macro named minor, which some
    // system headers define, from expanding here.
    EXPECT_EQ((Matrix4::minor)(Matrix4(), 0, 1, 2, 0, 1, 2), 1.0f);
    // Rows and columns 1..3 of diag(2,3,4,5) leave 3*4*5 = 60.
    EXPECT_EQ((Matrix4::minor)(diagonal(2, 3, 4, 5), 1, 2, 3, 1, 2, 3), 60.0f);
    // Rows 0, 1, 3 and columns 0, 1, 3 of kGeneral: | 2 -1 3 ; 1 4 0.5 ; 5 0 1 |.
    EXPECT_FLOAT_EQ((Matrix4::minor)(kGeneral, 0, 1, 3, 0, 1, 3), 2 * 4 - (-1) * (1 - 2.5f) + 3 * (0 - 20));

    // The adjoint is the inverse times the determinant: M * adj(M) = det(M) * I.
    const float det = kGeneral.determinant();
    ASSERT_NE(det, 0.0f);
    // The tolerance is loosened to 1e-3 because each entry sums several products of cofactors, so
    // the rounding is larger than in the 3x3 checks.
    EXPECT_TRUE(matNear(kGeneral * kGeneral.adjoint(), Matrix4::scale(Matrix4(), det), 1e-3f));
    EXPECT_TRUE(matNear(kGeneral.adjoint() * kGeneral, Matrix4::scale(Matrix4(), det), 1e-3f));
}
