// The D3DX matrix, vector and plane helpers against values worked out by hand
// (row vectors, left-handed, depth 0..1).
#include "platform/d3d9/D3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

void expectMatrix(const D3DXMATRIX& actual, const float (&expected)[16], float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i / 4][i % 4], expected[i], tolerance) << "element " << i / 4 << "," << i % 4;
    }
}

// D3DXVec3TransformCoord treats v as the row vector (x, y, z, 1), multiplies it by m and divides
// by the resulting w, so the perspective tests read projected coordinates directly.
D3DXVECTOR3 transform(const D3DXVECTOR3& v, const D3DXMATRIX& m)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &m);
    return out;
}

} // namespace

TEST(D3DXMath, PerspectiveMapsNearToZeroAndFarToOne)
{
    D3DXMATRIX p;
    // For a 90 degree field of view, aspect 2, near 1 and far 11: y scale is 1 / tan(45 deg) = 1,
    // x scale is 1 / 2 = 0.5, and the depth terms are 11 / 10 = 1.1 and -1 * 11 / 10 = -1.1.
    D3DXMatrixPerspectiveFovLH(&p, kPi / 2, 2.0f, 1.0f, 11.0f);
    expectMatrix(p, { 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0 });
    // At z = 1, z' = 1.1 - 1.1 = 0 and w = 1; at z = 11, z' = 12.1 - 1.1 = 11 and w = 11, giving
    // 1.
    EXPECT_NEAR(transform({ 0, 0, 1 }, p).z, 0.0f, 1e-6f);
    EXPECT_NEAR(transform({ 0, 0, 11 }, p).z, 1.0f, 1e-6f);
    // The corner of the view at depth 4: x = 4 * tan(45 deg) * aspect, y = 4.
    D3DXVECTOR3 corner = transform({ 8, 4, 4 }, p);
    // x' = 8 * 0.5 = 4 and y' = 4, both divided by w = 4.
    EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, 1.0f, 1e-6f);
}

TEST(D3DXMath, OrthoAndLookAt)
{
    D3DXMATRIX o;
    // Width 4 and height 2 give 2 / 4 = 0.5 and 2 / 2 = 1; depth 10..20 gives 1 / 10 = 0.1 and an
    // offset of 10 / (10 - 20) = -1, so z = 10 maps to 0 and z = 20 to 1.
    D3DXMatrixOrthoLH(&o, 4, 2, 10, 20);
    expectMatrix(o, { 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.1f, 0, 0, 0, -1, 1 });

    D3DXVECTOR3 eye { 0, 0, -5 };
    D3DXVECTOR3 at { 0, 0, 0 };
    D3DXVECTOR3 up { 0, 1, 0 };
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // The eye's axes match the world's, so only the translation row changes, and it holds
    // -dot(axis, eye), which is 5 for z.
    expectMatrix(view, { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1 });

    // Looking down +x: world +x becomes view +z, world +z view -x.
    eye = { 1, 2, 3 };
    at = { 2, 2, 3 };
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // The view z axis is (1, 0, 0) and x = up cross z = (0, 0, -1), so (3, 2, 3), which is (2, 0,
    // 0) from the eye, lands at z = 2, x = 0, and (1, 2, 4), which is (0, 0, 1) from the eye,
    // lands at x = -1.
    D3DXVECTOR3 ahead = transform({ 3, 2, 3 }, view);
    EXPECT_NEAR(ahead.z, 2.0f, 1e-6f);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-6f);
    D3DXVECTOR3 side = transform({ 1, 2, 4 }, view);
    EXPECT_NEAR(side.x, -1.0f, 1e-6f);
}

TEST(D3DXMath, RotationsTurnClockwiseSeenFromTheAxis)
{
    struct Case {
        const char* name;
        D3DXMATRIX matrix;
        D3DXVECTOR3 in;
        D3DXVECTOR3 out;
    };
    D3DXMATRIX x;
    D3DXMATRIX y;
    D3DXMATRIX z;
    D3DXMATRIX ypr;
    D3DXMatrixRotationX(&x, kPi / 2);
    D3DXMatrixRotationY(&y, kPi / 2);
    D3DXMatrixRotationZ(&z, kPi / 2);
    D3DXMatrixRotationYawPitchRoll(&ypr, kPi / 2, kPi / 2, 0);
    // Quaternion in (x, y, z, w) order for a half angle of 45 degrees about y, which is a 90
    // degree turn, the same as yaw y above.
    D3DXQUATERNION q { 0, std::sin(kPi / 4), 0, std::cos(kPi / 4) };
    D3DXMATRIX fromQuaternion;
    D3DXMatrixRotationQuaternion(&fromQuaternion, &q);
    const Case cases[] = {
        { "pitch turns forward down", x, { 0, 0, 1 }, { 0, -1, 0 } },
        { "yaw turns forward right", y, { 0, 0, 1 }, { 1, 0, 0 } },
        { "roll turns right up", z, { 1, 0, 0 }, { 0, 1, 0 } },
        // Pitch first (forward goes down), then yaw (down stays down).
        { "yaw-pitch-roll", ypr, { 0, 0, 1 }, { 0, -1, 0 } },
        { "yaw-pitch-roll keeps right after yaw", ypr, { 1, 0, 0 }, { 0, 0, -1 } },
        { "quaternion about y", fromQuaternion, { 0, 0, 1 }, { 1, 0, 0 } },
    };
    for (const Case& c : cases) {
        // Each case is checked one component at a time, and its name is attached to every failure.
        D3DXVECTOR3 out = transform(c.in, c.matrix);
        EXPECT_NEAR(out.x, c.out.x, 1e-6f) << c.name;
        EXPECT_NEAR(out.y, c.out.y, 1e-6f) << c.name;
        EXPECT_NEAR(out.z, c.out.z, 1e-6f) << c.name;
    }
}

TEST(D3DXMath, MultiplyInverseAndTranspose)
{
    D3DXMATRIX scale;
    D3DXMATRIX move;
    D3DXMatrixScaling(&scale, 2, 4, 8);
    D3DXMatrixTranslation(&move, 1, 2, 3);
    D3DXMATRIX both;
    // Multiply(out, a, b) gives a * b; with row vectors, (1, 1, 1) is scaled to (2, 4, 8) and then
    // moved to (3, 6, 11).
    D3DXMatrixMultiply(&both, &scale, &move);
    // Scale first, then move (row vectors).
    D3DXVECTOR3 p = transform({ 1, 1, 1 }, both);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, 6.0f);
    EXPECT_FLOAT_EQ(p.z, 11.0f);

    D3DXMATRIX inverse;
    float determinant = 0.0f;
    // The translation row does not change the determinant, so it is 2 * 4 * 8 = 64.
    ASSERT_NE(D3DXMatrixInverse(&inverse, &determinant, &both), nullptr);
    EXPECT_FLOAT_EQ(determinant, 64.0f);
    D3DXVECTOR3 back = transform(p, inverse);
    EXPECT_NEAR(back.x, 1.0f, 1e-6f);
    EXPECT_NEAR(back.y, 1.0f, 1e-6f);
    EXPECT_NEAR(back.z, 1.0f, 1e-6f);

    D3DXMATRIX singular;
    D3DXMatrixScaling(&singular, 1, 0, 1);
    D3DXMATRIX untouched = both;
    // A zero y scale gives determinant 0; the call returns null and leaves its output as it was,
    // which the next line checks against the scale-then-move values copied from both.
    EXPECT_EQ(D3DXMatrixInverse(&untouched, nullptr, &singular), nullptr);
    expectMatrix(untouched, { 2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 1, 2, 3, 1 });

    D3DXMATRIX transposed;
    // Transposing moves the translation row _41.._43 into the last column _14.._34 and leaves
    // zeros in the last row.
    D3DXMatrixTranspose(&transposed, &move);
    EXPECT_FLOAT_EQ(transposed._14, 1.0f);
    EXPECT_FLOAT_EQ(transposed._34, 3.0f);
    EXPECT_FLOAT_EQ(transposed._41, 0.0f);

    // The output may be one of the inputs.
    D3DXMatrixMultiply(&both, &both, &inverse);
    expectMatrix(both, { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 });
}

TEST(D3DXMath, VectorsAndPlanes)
{
    D3DXVECTOR3 a { 1, 0, 0 };
    D3DXVECTOR3 b { 0, 1, 0 };
    D3DXVECTOR3 c;
    D3DXVec3Cross(&c, &a, &b);
    EXPECT_FLOAT_EQ(c.z, 1.0f);
    D3DXVECTOR3 v { 3, 0, 4 };
    EXPECT_FLOAT_EQ(D3DXVec3Length(&v), 5.0f);
    // Normalised in place: 3 / 5 = 0.6.
    D3DXVec3Normalize(&v, &v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    D3DXVECTOR3 zero { 0, 0, 0 };
    // A zero-length vector must come out as exact zeros, so no division by its length may reach
    // the result.
    D3DXVec3Normalize(&zero, &zero);
    EXPECT_EQ(zero.x, 0.0f);

    D3DXMATRIX move;
    D3DXMatrixTranslation(&move, 5, 5, 5);
    D3DXVECTOR3 normal;
    // TransformNormal takes w as 0, so the translation row of move does not reach the direction.
    D3DXVec3TransformNormal(&normal, &a, &move);
    EXPECT_FLOAT_EQ(normal.x, 1.0f);
    EXPECT_FLOAT_EQ(normal.y, 0.0f);

    // (p2 - p1) x (p3 - p1) = (0, 0, 1) x (1, 0, 0) = (0, 1, 0), through y = 2.
    D3DXVECTOR3 p1 { 0, 2, 0 };
    D3DXVECTOR3 p2 { 0, 2, 1 };
    D3DXVECTOR3 p3 { 1, 2, 0 };
    D3DXPLANE plane;
    D3DXPlaneFromPoints(&plane, &p1, &p2, &p3);
    // The normal is (0, 1, 0) and d = -dot(normal, p1) = -2, so the plane is y - 2 = 0.
    EXPECT_FLOAT_EQ(plane.b, 1.0f);
    EXPECT_FLOAT_EQ(plane.d, -2.0f);
    D3DXVECTOR3 above { 7, 5, 7 };
    // DotCoord gives a * x + b * y + c * z + d = 5 - 2 = 3, the signed distance above the plane.
    EXPECT_FLOAT_EQ(D3DXPlaneDotCoord(&plane, &above), 3.0f);

    D3DXVECTOR3 from { 1, 4, 1 };
    D3DXVECTOR3 to { 1, 0, 3 };
    D3DXVECTOR3 hit;
    // The segment from y = 4 to y = 0 crosses y = 2 halfway, where z = 1 + 0.5 * (3 - 1) = 2.
    ASSERT_NE(D3DXPlaneIntersectLine(&hit, &plane, &from, &to), nullptr);
    EXPECT_FLOAT_EQ(hit.y, 2.0f);
    EXPECT_FLOAT_EQ(hit.z, 2.0f);
    D3DXVECTOR3 along { 5, 4, 1 };
    // from and along both have y = 4, so the line runs parallel to the plane and the call returns
    // null.
    EXPECT_EQ(D3DXPlaneIntersectLine(&hit, &plane, &from, &along), nullptr);

    D3DXPLANE scaled { 0, 0, 2, 4 };
    // The normal (0, 0, 2) has length 2, so every component is divided by 2, giving c = 1 and d =
    // 2.
    D3DXPlaneNormalize(&scaled, &scaled);
    EXPECT_FLOAT_EQ(scaled.c, 1.0f);
    EXPECT_FLOAT_EQ(scaled.d, 2.0f);
}
