/*
 * Tests Quaternion against Matrix3 and Vector3: axis-angle construction, rotate, products, matrix
 * conversions, normalize, inverse, toAxisAngle, slerp, and the two builders fromTwoVectors and
 * rotationBetween. Components are (x, y, z, w) with w the scalar part. Rotations are right-handed,
 * and a * b applies b first, matching Matrix3 products on column vectors. Most checks loop over
 * sampleRotations and compare recovered values with sameRotation, since q and -q are the same
 * rotation. Several tests pin down edge behaviour: a shared static result, zero inputs, and the
 * branch chosen by a trace or a dot product.
 */
#include "foundation/math/Quaternion.h"

#include "MathTestHelpers.h"

#include <limits>

namespace {

const Vector3 kX(1, 0, 0);
const Vector3 kY(0, 1, 0);
const Vector3 kZ(0, 0, 1);

// Wraps the copying overload so that each call gets its own value, unlike the overload that
// returns a reference to shared storage.
Quaternion axisAngle(const Vector3& axis, float angle)
{
    Quaternion q;
    Quaternion::fromAxisAngle(axis, angle, q);
    return q;
}

// A spread of unit rotations, including half turns and a near-identity one.
std::vector<Quaternion> sampleRotations()
{
    // Covers the identity, single axes, half turns about each axis and about a diagonal (matrix
    // trace -1), and a 1e-4 radian turn with a tiny vector part. The other axes are normalised
    // first, because fromAxisAngle uses the axis as given.
    return {
        Quaternion(),
        axisAngle(kX, 0.7f),
        axisAngle(kY, -1.3f),
        axisAngle(kZ, 2.9f),
        axisAngle(kX, kTestPi),
        axisAngle(kY, kTestPi),
        axisAngle(kZ, kTestPi),
        axisAngle(Vector3(1, 1, 0).normalisedCopy(), kTestPi),
        axisAngle(Vector3(1, -2, 3).normalisedCopy(), 2.2f),
        axisAngle(Vector3(-4, 1, 0.5f).normalisedCopy(), 3.1f),
        axisAngle(Vector3(0.3f, 0.3f, -0.9f).normalisedCopy(), 1e-4f),
    };
}

} // namespace

TEST(Quaternion, FromAxisAngleSharesOneStaticResult)
{
    // For a quarter turn about z, sin(pi/4) = cos(pi/4) = sqrt(0.5).
    const Quaternion& first = Quaternion::fromAxisAngle(kZ, kTestPi / 2);
    EXPECT_TRUE(quatNear(first, Quaternion(0, 0, std::sqrt(0.5f), std::sqrt(0.5f))));
    const Quaternion& second = Quaternion::fromAxisAngle(kX, kTestPi);
    // Both calls return the same object, so first now reads as the half turn about x.
    EXPECT_EQ(&first, &second);
    EXPECT_TRUE(quatNear(first, Quaternion(1, 0, 0, 0)));

    // The copying form leaves the caller's value independent of later calls.
    Quaternion kept;
    Quaternion::fromAxisAngle(kY, kTestPi / 3, kept);
    Quaternion::fromAxisAngle(kX, 1.0f);
    // pi/3 about y gives sin(pi/6) = 0.5 and cos(pi/6) = sqrt(0.75).
    EXPECT_TRUE(quatNear(kept, Quaternion(0, 0.5f, 0, std::sqrt(0.75f))));

    // The axis is used as given.
    EXPECT_TRUE(quatNear(axisAngle(Vector3(0, 2, 0), kTestPi), Quaternion(0, 2, 0, 0)));
}

TEST(Quaternion, RotateTurnsRightHanded)
{
    // A quarter turn about y takes +x to -z, about z takes +x to +y, about x takes +y to +z.
    EXPECT_TRUE(vecNear(Quaternion::rotate(axisAngle(kY, kTestPi / 2), kX), Vector3(0, 0, -1)));
    EXPECT_TRUE(vecNear(Quaternion::rotate(axisAngle(kZ, kTestPi / 2), kX), kY));
    EXPECT_TRUE(vecNear(Quaternion::rotate(axisAngle(kX, kTestPi / 2), kY), kZ));
    EXPECT_TRUE(vecNear(axisAngle(kX, kTestPi / 2).rotate(kY), kZ));
    // Built by hand as a quarter turn about +y, so it must match the axisAngle result above.
    const Quaternion yaw(0, std::sin(kTestPi / 4), 0, std::cos(kTestPi / 4));
    EXPECT_TRUE(vecNear(Quaternion::rotate(yaw, kX), Vector3(0, 0, -1)));
}

TEST(Quaternion, MatrixActsOnColumnVectorsLikeRotate)
{
    const Vector3 v(0.3f, -1.7f, 2.5f);
    for (const Quaternion& q : sampleRotations()) {
        // Applying m * v uses the Matrix3 column-vector convention, so toMatrix3 must produce the
        // column form of the rotation.
        const Matrix3 m = q.toMatrix3();
        EXPECT_TRUE(vecNear(m * v, Quaternion::rotate(q, v), 1e-5f)) << testing::PrintToString(q);
        // Columns are the rotated axes.
        EXPECT_TRUE(vecNear(m.column(0), Quaternion::rotate(q, kX)));
        EXPECT_TRUE(vecNear(m.column(2), Quaternion::rotate(q, kZ)));
        // A rotation: the transpose is the inverse.
        EXPECT_TRUE(matNear(m * m.transpose(), Matrix3()));
    }
}

TEST(Quaternion, ProductAppliesTheRightOperandFirst)
{
    const Vector3 v(1, 2, 3);
    const std::vector<Quaternion> qs = sampleRotations();
    // Takes each neighbouring pair of samples: ten pairs from eleven rotations.
    for (size_t i = 0; i + 1 < qs.size(); ++i) {
        const Quaternion& a = qs[i];
        const Quaternion& b = qs[i + 1];
        EXPECT_TRUE(
            vecNear(Quaternion::rotate(a * b, v), Quaternion::rotate(a, Quaternion::rotate(b, v)), 1e-4f));
        // The product's matrix must equal the matrix product in the same order, which ties a * b
        // to column-vector composition.
        EXPECT_TRUE(matNear((a * b).toMatrix3(), a.toMatrix3() * b.toMatrix3()));
    }
    // Concretely: a quarter turn about z, then about x, takes +x to +z.
    const Quaternion q = axisAngle(kX, kTestPi / 2) * axisAngle(kZ, kTestPi / 2);
    // Rz takes +x to +y, then Rx takes +y to +z.
    EXPECT_TRUE(vecNear(Quaternion::rotate(q, kX), kZ));
}

struct EulerCase {
    float a;
    float b;
    float c;
};

TEST(Quaternion, EulerMatricesAgreeWithQuaternionProducts)
{
    // Includes ±pi/2 angles. Building the matrix is unambiguous there, even where decomposing it
    // would not be.
    const EulerCase cases[] = {
        { 0.3f, 0.2f, 0.1f },
        { -1.2f, 0.9f, 2.5f },
        { kTestPi / 2, 0.0f, 0.0f },
        { 0.0f, -kTestPi / 2, 0.4f },
        { 3.0f, -2.0f, -0.5f },
    };
    for (const EulerCase& e : cases) {
        // Index 0, 1, 2 means the x, y or z axis, so each product below picks one axis for each of
        // a, b and c.
        const Quaternion qa[3] = { axisAngle(kX, e.a), axisAngle(kY, e.a), axisAngle(kZ, e.a) };
        const Quaternion qb[3] = { axisAngle(kX, e.b), axisAngle(kY, e.b), axisAngle(kZ, e.b) };
        const Quaternion qc[3] = { axisAngle(kX, e.c), axisAngle(kY, e.c), axisAngle(kZ, e.c) };
        // Rx(a) Ry(b) Rz(c).
        EXPECT_TRUE(matNear(Matrix3::fromEuler(e.a, e.b, e.c), (qa[0] * qb[1] * qc[2]).toMatrix3()));
        // Ry(yaw) Rx(pitch) Rz(roll).
        EXPECT_TRUE(matNear(Matrix3::fromYawPitchRoll(e.a, e.b, e.c), (qa[1] * qb[0] * qc[2]).toMatrix3()));
        // Rz(a) Ry(b) Rx(c).
        EXPECT_TRUE(matNear(Matrix3::fromEulerReversed(e.a, e.b, e.c), (qa[2] * qb[1] * qc[0]).toMatrix3()));
    }
}

TEST(Quaternion, FromMatrixRecoversTheRotation)
{
    for (const Quaternion& q : sampleRotations()) {
        // Both conversions may return -q, which sameRotation accepts.
        EXPECT_TRUE(sameRotation(Quaternion::fromMatrix3(q.toMatrix3()), q)) << testing::PrintToString(q);
        EXPECT_TRUE(sameRotation(Quaternion::fromMatrix4(q.toMatrix4()), q)) << testing::PrintToString(q);
    }
    // Half turns have trace -1 and take the diagonal branch, one per axis.
    EXPECT_EQ(Quaternion::fromMatrix3(Matrix3(1, 0, 0, 0, -1, 0, 0, 0, -1)), Quaternion(1, 0, 0, 0));
    // Exact comparison, so the diagonal branch must give exactly 1 for the axis component and
    // exact zeros elsewhere, with a positive sign.
    EXPECT_EQ(Quaternion::fromMatrix3(Matrix3(-1, 0, 0, 0, 1, 0, 0, 0, -1)), Quaternion(0, 1, 0, 0));
    EXPECT_EQ(Quaternion::fromMatrix3(Matrix3(-1, 0, 0, 0, -1, 0, 0, 0, 1)), Quaternion(0, 0, 1, 0));
    // Trace exactly 0 is not positive: diagonal branch.
    const Quaternion third = Quaternion::fromMatrix3(Matrix3(0, 0, 1, 1, 0, 0, 0, 1, 0));
    // The matrix sends x to y, y to z and z to x: a 120 degree turn about (1,1,1)/sqrt(3). Its
    // cos(60°) and sin(60°)/sqrt(3) are both 0.5.
    EXPECT_TRUE(sameRotation(third, Quaternion(0.5f, 0.5f, 0.5f, 0.5f)));
}

TEST(Quaternion, FromMatrix4ReadsOnlyTheUpperLeft)
{
    const Quaternion q = axisAngle(Vector3(1, 2, 2).normalisedCopy(), 1.1f);
    Matrix4 m = q.toMatrix4();
    // These translation and projective entries must not affect fromMatrix4.
    m.m[0][3] = 5;
    m.m[3][0] = -7;
    m.m[3][3] = 9;
    EXPECT_EQ(Quaternion::fromMatrix4(m), Quaternion::fromMatrix3(q.toMatrix3()));

    const Matrix4 plain = q.toMatrix4();
    const Matrix3 r = q.toMatrix3();
    for (int i = 0; i < 3; ++i) {
        // toMatrix4 embeds the 3x3 exactly, with zeros in the last row and column except m[3][3] =
        // 1.
        EXPECT_EQ(plain.m[i][3], 0.0f);
        EXPECT_EQ(plain.m[3][i], 0.0f);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(plain.m[i][j], r.m[i][j]);
        }
    }
    EXPECT_EQ(plain.m[3][3], 1.0f);
}

TEST(Quaternion, FromAxesTakesTheAxesAsColumns)
{
    // Camera style: right, up, forward.
    const Vector3 right(0, 0, -1);
    const Vector3 up(0, 1, 0);
    const Vector3 forward(1, 0, 0);
    // The three axes form a right-handed set, since right × up = (0,0,-1) × (0,1,0) = (1,0,0) =
    // forward, as a rotation matrix needs.
    const Quaternion q = Quaternion::fromAxes(right, up, forward);
    const Matrix3 m = q.toMatrix3();
    EXPECT_TRUE(vecNear(m.column(0), right));
    EXPECT_TRUE(vecNear(m.column(1), up));
    EXPECT_TRUE(vecNear(m.column(2), forward));
}

TEST(Quaternion, NormalizeReturnsTheSquaredNorm)
{
    Quaternion q(0, 0, 0, 2);
    // The squared norm is taken before scaling: 2^2 = 4.
    EXPECT_EQ(q.normalize(), 4.0f);
    EXPECT_EQ(q, Quaternion(0, 0, 0, 1));
    Quaternion r(1, 1, 1, 1);
    // 1+1+1+1 = 4; dividing by sqrt(4) = 2 gives 0.5 in each component.
    EXPECT_EQ(r.normalize(), 4.0f);
    EXPECT_TRUE(quatNear(r, Quaternion(0.5f, 0.5f, 0.5f, 0.5f)));
    // Zero is not tested for.
    Quaternion zero(0, 0, 0, 0);
    // The squared norm 0 is returned, and the division 0/0 leaves NaN components.
    EXPECT_EQ(zero.normalize(), 0.0f);
    EXPECT_TRUE(std::isnan(zero.w));
}

TEST(Quaternion, Inverse)
{
    // Zero maps to zero here rather than to NaN, unlike normalize.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).inverse(), Quaternion(0, 0, 0, 0));
    EXPECT_EQ(Quaternion(0, 0, 0, 2).inverse(), Quaternion(0, 0, 0, 0.5f));
    const Quaternion q(1, 2, 3, 4);
    EXPECT_TRUE(quatNear(q * q.inverse(), Quaternion()));
    // The conjugate divided by the squared norm 1+4+9+16 = 30.
    EXPECT_TRUE(quatNear(q.inverse(), Quaternion(-1 / 30.0f, -2 / 30.0f, -3 / 30.0f, 4 / 30.0f)));
}

TEST(Quaternion, ToAxisAngle)
{
    Vector3 axis(9, 9, 9);
    float angle = 9;
    Quaternion().toAxisAngle(axis, angle);
    // The identity gives angle 0 and the fixed axis +x. The 9s show that both outputs are
    // overwritten.
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, kX);

    // With axis (0,0,2) the vector part is (0,0,1) and w = cos(pi/6), so the angle comes back as
    // pi/3 and the axis as +z.
    axisAngle(Vector3(0, 0, 2), kTestPi / 3).toAxisAngle(axis, angle);
    EXPECT_NEAR(angle, kTestPi / 3, 1e-6f);
    EXPECT_TRUE(vecNear(axis, kZ));

    axisAngle(Vector3(1, -1, 0).normalisedCopy(), 2.5f).toAxisAngle(axis, angle);
    EXPECT_NEAR(angle, 2.5f, 1e-5f);
    EXPECT_TRUE(vecNear(axis, Vector3(1, -1, 0).normalisedCopy()));

    // A vector part of squared length 1e-8 or less counts as no rotation.
    Quaternion(1e-5f, 0, 0, 1).toAxisAngle(axis, angle);
    // 1e-5 squared is 1e-10, below the threshold, so this counts as no rotation.
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, kX);
}

TEST(Quaternion, SlerpEndsAndMiddle)
{
    const Quaternion p = axisAngle(kZ, 0.2f);
    const Quaternion q = axisAngle(kZ, 1.6f);
    EXPECT_TRUE(quatNear(Quaternion::slerp(p, q, 0.0f), p));
    EXPECT_TRUE(quatNear(Quaternion::slerp(p, q, 1.0f), q));
    // A quarter of the way from 0.2 to 1.6 radians about z is 0.2 + 0.25*1.4 = 0.55.
    EXPECT_TRUE(quatNear(Quaternion::slerp(p, q, 0.25f), axisAngle(kZ, 0.55f)));

    // -q is the same rotation: the shorter arc is taken either way.
    const Quaternion minusQ(-q.x, -q.y, -q.z, -q.w);
    // Halfway is (0.2+1.6)/2 = 0.9, and t = 1 gives +q, so minusQ has its sign flipped before
    // interpolating.
    EXPECT_TRUE(quatNear(Quaternion::slerp(p, minusQ, 0.5f), axisAngle(kZ, 0.9f)));
    EXPECT_TRUE(quatNear(Quaternion::slerp(p, minusQ, 1.0f), q));

    // Nearly parallel: linear weights, no division by a vanishing sine.
    const Quaternion same = Quaternion::slerp(p, p, 0.3f);
    // Slerp from p to itself must return p.
    EXPECT_TRUE(quatNear(same, p));
    EXPECT_TRUE(std::isfinite(same.w));

    // The linear branch does not renormalise.
    const Quaternion a(0, 0, 0, 1);
    const Quaternion b(0, 0, 0, 1.0000005f);
    // Plain halfway weights between 1 and 1.0000005 give 1.00000025, which is kept rather than
    // scaled back to 1.
    EXPECT_FLOAT_EQ(Quaternion::slerp(a, b, 0.5f).w, 1.00000025f);
}

struct TwoVectorsCase {
    Vector3 from;
    Vector3 to;
};

TEST(Quaternion, FromTwoVectors)
{
    // Exactly opposite: the identity, with negative zeros.
    const Quaternion opposite = Quaternion::fromTwoVectors(kX, -kX);
    // operator== treats -0 as equal to 0, so signbit is needed to see the zero signs.
    EXPECT_EQ(opposite, Quaternion());
    EXPECT_TRUE(std::signbit(opposite.x));
    EXPECT_TRUE(std::signbit(opposite.z));

    // A quarter turn about z from x to y gives sqrt(0.5) in both z and w.
    EXPECT_TRUE(
        quatNear(Quaternion::fromTwoVectors(kX, kY), Quaternion(0, 0, std::sqrt(0.5f), std::sqrt(0.5f))));

    // The lengths differ from 1 because results are compared on normalised directions. The last
    // case has equal vectors, so the direction must come back unchanged.
    const TwoVectorsCase cases[] = {
        { Vector3(2, 0, 0), Vector3(0, 0, 3) },
        { Vector3(1, 2, 3), Vector3(-3, 1, 0.5f) },
        { Vector3(0, -1, 0), Vector3(0.2f, 5, -1) },
        { Vector3(1, 1, 1), Vector3(1, 1, 1) },
    };
    for (const TwoVectorsCase& c : cases) {
        const Quaternion q = Quaternion::fromTwoVectors(c.from, c.to);
        EXPECT_TRUE(vecNear(Quaternion::rotate(q, c.from.normalisedCopy()), c.to.normalisedCopy(), 1e-5f))
            << c.from << " " << c.to;
        // dot(q, q) is the squared norm, so the result must be a unit quaternion.
        EXPECT_NEAR(Quaternion::dot(q, q), 1.0f, 1e-5f);
    }
}

TEST(Quaternion, RotationBetweenStaysFiniteForNearlyOppositeDirections)
{
    // rotationBetween must turn these correctly, including the exact opposites for which
    // fromTwoVectors returns the identity. The -0.75 case sits just below the -0.7 split.
    const TwoVectorsCase cases[] = {
        // Second path (dot product at most -0.7).
        { Vector3(1, 0, 0), Vector3(-1, 0.01f, 0) },
        { Vector3(1, 0, 0), Vector3(-1, 0, 0) },
        { Vector3(0, 1, 0), Vector3(0, -1, 0) },
        { Vector3(0, 0, -1), Vector3(0.05f, 0, 1) },
        { Vector3(3, 4, 0), Vector3(-3, -4, 0.001f) },
        { Vector3(1, 0, 0), Vector3(-0.75f, std::sqrt(1 - 0.75f * 0.75f), 0) },
        // First path.
        { Vector3(1, 0, 0), Vector3(0, 1, 0) },
        { Vector3(1, 2, 3), Vector3(1, 2, 3) },
        { Vector3(0, 0, 5), Vector3(-0.6f, 0, 0.8f) },
    };
    for (const TwoVectorsCase& c : cases) {
        const Quaternion q = Quaternion::rotationBetween(c.from, c.to);
        ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w))
            << c.from << " " << c.to;
        // Both unit length and the rotated direction are checked, so a quaternion that is finite
        // but wrong still fails.
        EXPECT_NEAR(Quaternion::dot(q, q), 1.0f, 1e-4f);
        EXPECT_TRUE(vecNear(Quaternion::rotate(q, c.from.normalisedCopy()), c.to.normalisedCopy(), 1e-4f))
            << c.from << " " << c.to;
    }
    // Above -0.7 the first path gives exactly fromTwoVectors of the unit directions.
    const Vector3 a(0, 0, 5);
    const Vector3 b(-0.6f, 0, 0.8f);
    // The unit directions have dot 0.8, above -0.7, so exact equality requires the first path to
    // give the same bits as fromTwoVectors on the normalised inputs.
    EXPECT_EQ(Quaternion::rotationBetween(a, b),
        Quaternion::fromTwoVectors(a.normalisedCopy(), b.normalisedCopy()));
}
