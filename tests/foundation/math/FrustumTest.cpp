#include "foundation/math/Frustum.h"

#include "foundation/math/CRandom.h"

#include "MathTestHelpers.h"

namespace {

// A Direct3D left-handed perspective projection (row vectors, depth 0..w).
Matrix4 perspective(float fovY, float aspect, float zNear, float zFar)
{
    const float yScale = 1.0f / std::tan(fovY / 2);
    const float xScale = yScale / aspect;
    const float q = zFar / (zFar - zNear);
    return Matrix4(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -zNear * q, 0);
}

testing::AssertionResult planeNear(const Plane& actual, const Plane& expected, float tolerance = 1e-4f)
{
    if (std::fabs(actual.a - expected.a) <= tolerance && std::fabs(actual.b - expected.b) <= tolerance
        && std::fabs(actual.c - expected.c) <= tolerance && std::fabs(actual.d - expected.d) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
        << "(" << actual.a << ", " << actual.b << ", " << actual.c << ", " << actual.d << ")";
}

// The box -1..1 on each axis as a frustum (left, right, top, bottom, near, far).
const Frustum kUnitBox = { Plane(1, 0, 0, 1), Plane(-1, 0, 0, 1), Plane(0, -1, 0, 1), Plane(0, 1, 0, 1),
    Plane(0, 0, 1, 1), Plane(0, 0, -1, 1) };

} // namespace

TEST(Plane, MakeAndNormalize)
{
    const Plane p = makePlane(Vector3(0, 2, 0), 5);
    EXPECT_EQ(p.a, 0.0f);
    EXPECT_EQ(p.b, 1.0f);
    EXPECT_EQ(p.c, 0.0f);
    EXPECT_EQ(p.d, -5.0f);
    EXPECT_EQ(p.value(Vector3(7, 5, -3)), 0.0f);

    Plane q(0, 0, 2, 4);
    q.normalize();
    EXPECT_TRUE(planeNear(q, Plane(0, 0, 1, 2)));
    Plane flat(0, 0, 0, 3);
    flat.normalize();
    EXPECT_TRUE(planeNear(flat, Plane(0, 0, 0, 3)));
}

TEST(Frustum, PlanesFromAKnownProjection)
{
    const float fov = kTestPi / 2;
    const Frustum planes = extractFrustumPlanes(perspective(fov, 1.0f, 1.0f, 100.0f));
    const float s = std::sqrt(0.5f);
    // A 90 degree field: the side planes lean at 45 degrees.
    EXPECT_TRUE(planeNear(planes[0], Plane(s, 0, s, 0)));
    EXPECT_TRUE(planeNear(planes[1], Plane(-s, 0, s, 0)));
    EXPECT_TRUE(planeNear(planes[2], Plane(0, -s, s, 0)));
    EXPECT_TRUE(planeNear(planes[3], Plane(0, s, s, 0)));
    EXPECT_TRUE(planeNear(planes[4], Plane(0, 0, 1, -1)));
    // Far: d is large, so its float noise is larger too.
    EXPECT_TRUE(planeNear(planes[5], Plane(0, 0, -1, 100), 1e-3f));
}

struct PointCase {
    Vector3 point;
    bool inside;
};

TEST(Frustum, ViewTimesProjectionInRowOrder)
{
    // Camera at z = -10 looking along +z: the view moves the world by +10 in z.
    Matrix4 view;
    view.m[3][2] = 10;
    const Frustum planes
        = extractFrustumPlanes(Matrix4::multiply(view, perspective(kTestPi / 2, 1.0f, 1.0f, 100.0f)));
    const PointCase cases[] = {
        { Vector3(0, 0, 0), true }, { Vector3(0, 0, -9.5f), false }, // in front of the near plane
        { Vector3(0, 0, -8.5f), true }, { Vector3(9, 0, 0), true },
        { Vector3(11, 0, 0), false }, // beyond the right plane
        { Vector3(0, -11, 0), false }, // below the bottom plane
        { Vector3(0, 0, 89), true }, { Vector3(0, 0, 91), false }, // beyond the far plane
    };
    for (const PointCase& c : cases) {
        EXPECT_EQ(isPointInFrustum(planes, c.point), c.inside) << c.point;
        EXPECT_EQ(isSphereInFrustum(planes, c.point, 0.0f), c.inside) << c.point;
    }
    EXPECT_TRUE(isSphereInFrustum(planes, Vector3(0, 0, 91), 2.0f));
}

TEST(Frustum, BoundariesOfPointAndSphereTests)
{
    // On a plane counts as outside for a point...
    EXPECT_FALSE(isPointInFrustum(kUnitBox, Vector3(1, 0, 0)));
    EXPECT_TRUE(isPointInFrustum(kUnitBox, Vector3(0.5f, 0, 0)));
    // ...while a sphere exactly one radius behind a plane still counts as in.
    EXPECT_TRUE(isSphereInFrustum(kUnitBox, Vector3(2, 0, 0), 1.0f));
    EXPECT_FALSE(isSphereInFrustum(kUnitBox, Vector3(2, 0, 0), 0.99f));
    EXPECT_FALSE(isSphereInFrustum(kUnitBox, Vector3(0, 0, -3.5f), 2.0f));
}

struct BoxCase {
    const char* name;
    BoxRanges box;
    int classification;
    bool visible;
};

TEST(Frustum, BoxClassification)
{
    const Frustum planes = extractFrustumPlanes(perspective(kTestPi / 2, 1.0f, 1.0f, 100.0f));
    const BoxCase cases[] = {
        { "well inside", { -1, 1, -1, 1, 9, 11 }, 1, true },
        { "range ends swapped", { 1, -1, 1, -1, 11, 9 }, 1, true },
        { "crossing near", { -0.1f, 0.1f, -0.1f, 0.1f, 0.5f, 2 }, 2, true },
        { "crossing the right side", { 5, 20, -1, 1, 9, 11 }, 2, true },
        { "around the whole frustum", { -500, 500, -500, 500, -500, 500 }, 2, true },
        { "behind far", { -1, 1, -1, 1, 150, 160 }, 0, false },
        { "behind the camera", { -1, 1, -1, 1, -5, -3 }, 0, false },
        { "off to the left", { -30, -20, -1, 1, 9, 11 }, 0, false },
    };
    for (const BoxCase& c : cases) {
        EXPECT_EQ(classifyBoxInFrustum(c.box, planes), c.classification) << c.name;
        EXPECT_EQ(isBoxInFrustum(c.box, planes), c.visible) << c.name;
    }
    // Corners on a plane are not in front of it: a box touching the unit box from outside is out.
    const BoxRanges touching { 1, 2, -0.5f, 0.5f, -0.5f, 0.5f };
    EXPECT_EQ(classifyBoxInFrustum(touching, kUnitBox), 0);
    EXPECT_FALSE(isBoxInFrustum(touching, kUnitBox));
}

TEST(Frustum, BoxClassificationAgreesWithEveryCorner)
{
    // 0 when some plane has no corner in front, 1 when all 48 are, else 2.
    auto byCorners = [](const BoxRanges& b, const Frustum& planes) {
        int total = 0;
        for (const Plane& plane : planes) {
            int count = 0;
            for (float x : { b.x0, b.x1 }) {
                for (float y : { b.y0, b.y1 }) {
                    for (float z : { b.z0, b.z1 }) {
                        count += plane.value(Vector3(x, y, z)) > 0.0f ? 1 : 0;
                    }
                }
            }
            if (count == 0) {
                return 0;
            }
            total += count;
        }
        return total == 48 ? 1 : 2;
    };
    const Frustum planes = extractFrustumPlanes(perspective(1.1f, 1.3f, 1.0f, 60.0f));
    crtSrand(1914);
    int seen[3] = {};
    for (int i = 0; i < 20000; ++i) {
        auto coordinate = [](float spread) {
            return (static_cast<float>(crtRand()) / static_cast<float>(kCrtRandMax) - 0.5f) * spread;
        };
        const float x = coordinate(80);
        const float y = coordinate(80);
        const float z = coordinate(140);
        // Some boxes sit exactly on the planes of the unit box.
        const BoxRanges box = i % 5 == 0
            ? BoxRanges { std::round(x) * 0.25f, std::round(x) * 0.25f + 1, -1, 1, 0, 2 }
            : BoxRanges { x, x + coordinate(20), y, y + coordinate(20), z, z + coordinate(20) };
        const Frustum& against = i % 5 == 0 ? kUnitBox : planes;
        const int expected = byCorners(box, against);
        ++seen[expected];
        ASSERT_EQ(classifyBoxInFrustum(box, against), expected) << i;
    }
    EXPECT_GT(seen[0], 100);
    EXPECT_GT(seen[1], 100);
    EXPECT_GT(seen[2], 100);
}

TEST(Frustum, LanesTestSpheresAsThePlanesDo)
{
    const Frustum planes = extractFrustumPlanes(perspective(1.1f, 1.3f, 1.0f, 60.0f));
    const FrustumLanes lanes(planes);
    const FrustumLanes unitLanes(kUnitBox);
    // The boundary cases of the plane-by-plane test.
    EXPECT_TRUE(unitLanes.touchesSphere(Vector3(2, 0, 0), 1.0f));
    EXPECT_FALSE(unitLanes.touchesSphere(Vector3(2, 0, 0), 0.99f));
    EXPECT_FALSE(unitLanes.touchesSphere(Vector3(0, 0, -3.5f), 2.0f));
    crtSrand(1916);
    int seen[2] = {};
    for (int i = 0; i < 20000; ++i) {
        auto coordinate = [](float spread) {
            return (static_cast<float>(crtRand()) / static_cast<float>(kCrtRandMax) - 0.5f) * spread;
        };
        const Vector3 centre(coordinate(80), coordinate(80), coordinate(140));
        const float radius = std::fabs(coordinate(10));
        const bool expected = isSphereInFrustum(planes, centre, radius);
        ++seen[expected ? 1 : 0];
        ASSERT_EQ(lanes.touchesSphere(centre, radius), expected) << i;
    }
    EXPECT_GT(seen[0], 100);
    EXPECT_GT(seen[1], 100);
}
