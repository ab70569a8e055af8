/*
 * Checks point, box and sphere tests against one 16-unit cell. The classify functions answer 0
 * when apart, 1 when the cell lies strictly inside the other shape, and 2 for any other overlap,
 * touching faces included; a point on a face is not inside.
 */
#include "foundation/math/BoxTests.h"

#include <gtest/gtest.h>

namespace {

// Low and high bound per axis, x then y then z, as the cases read.
const BoxRanges kCell { 0, 16, 0, 16, 0, 16 };

struct SphereCase {
    const char* what;
    Vector3 centre;
    float radius;
    bool overlaps;
    int classified;
};

} // namespace

TEST(BoxTests, PointsCountOnlyStrictlyInside)
{
    EXPECT_TRUE(pointInBox(Vector3(8, 8, 8), kCell));
    EXPECT_FALSE(pointInBox(Vector3(0, 8, 8), kCell));
    EXPECT_FALSE(pointInBox(Vector3(8, 16, 8), kCell));
    EXPECT_FALSE(pointInBox(Vector3(8, 8, -1), kCell));
}

TEST(BoxTests, BoxAgainstBox)
{
    // Apart on one axis, touching faces, strictly containing, containing with a shared face.
    EXPECT_EQ(classifyBoxInBox(kCell, BoxRanges { 17, 20, 0, 16, 0, 16 }), 0);
    EXPECT_EQ(classifyBoxInBox(kCell, BoxRanges { 0, 16, 0, 16, -9, -1 }), 0);
    EXPECT_EQ(classifyBoxInBox(kCell, BoxRanges { 16, 20, 0, 16, 0, 16 }), 2);
    EXPECT_EQ(classifyBoxInBox(kCell, BoxRanges { -1, 17, -1, 17, -1, 17 }), 1);
    EXPECT_EQ(classifyBoxInBox(kCell, BoxRanges { 0, 17, -1, 17, -1, 17 }), 2);
    EXPECT_EQ(classifyBoxInBox(kCell, BoxRanges { 4, 5, 4, 5, 4, 5 }), 2);
}

// Each corner lies 8 from the centre on every axis, so sqrt(64 * 3) = sqrt(192), about 13.86,
// away, and a radius just past that holds all corners. Near a corner, the cube around the sphere
// reaches 0.5 on each axis and overlaps the cell, while the corner is sqrt(12), about 3.46, from
// the centre, beyond 2.5.
TEST(BoxTests, SphereAgainstBox)
{
    const SphereCase cases[] = {
        { "inside, small", Vector3(8, 8, 8), 1, true, 2 },
        { "holding every corner", Vector3(8, 8, 8), 14, true, 1 },
        { "corner exactly on the sphere", Vector3(8, 8, 8), std::sqrt(192.0f) + 1e-4f, true, 1 },
        { "apart on x", Vector3(-3, 8, 8), 2.9f, false, 0 },
        { "touching a face", Vector3(-3, 8, 8), 3, true, 2 },
        // The cube around the sphere reaches the corner; the sphere itself does not.
        { "near a corner", Vector3(-2, -2, -2), 2.5f, true, 2 },
        { "above in y", Vector3(8, 20, 8), 3, false, 0 },
    };
    for (const SphereCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sphereOverlapsBox(kCell, c.centre, c.radius), c.overlaps);
        EXPECT_EQ(classifyBoxInSphere(kCell, c.centre, c.radius), c.classified);
    }
}
