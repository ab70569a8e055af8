/*
 * Tests contact generation for spheres and rays against planes, boxes and each other, plus the
 * free ray/segment-versus-box helpers. Each collide call fills a contact array from the test
 * helpers and returns how many contacts it wrote, each naming the two shapes in first and second.
 * Shapes are placed with the helper place before each call, and a box can be turned to check that
 * normals follow its own axes. Several cases sit exactly on a boundary (touching, ending on a
 * face, concentric) to pin whether the edge counts as a hit.
 */
#include "physics/engine/Box.h"
#include "physics/engine/Plane.h"
#include "physics/engine/Ray.h"
#include "physics/engine/Sphere.h"

#include "PhysicsTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Phisics;
using physics_test::contactArray;
using physics_test::kQuarterTurn;
using physics_test::near;
using physics_test::place;
using physics_test::untouched;

TEST(PhisicsSphere, PlaneContactOnlyWhenSunkIn)
{
    Plane ground(Vector3(0, 1, 0), 0);
    Sphere sphere(1);
    auto contacts = contactArray(100);
    place(sphere, Vector3(2, 1, 3));
    // Resting exactly on the plane (centre 1 above it with radius 1) gives no contact; only
    // sinking below does.
    EXPECT_EQ(sphere.collidePlane(&ground, contacts, true), 0);
    EXPECT_TRUE(untouched(contacts[0]));
    place(sphere, Vector3(2, 0.99f, 3));
    ASSERT_EQ(sphere.collidePlane(&ground, contacts, true), 1);
    EXPECT_NEAR(contacts[0].depth, 0.01f, 1e-6f);
    // The contact is the sphere's deepest point, centre minus normal times radius: (2, 0.99 - 1,
    // 3).
    EXPECT_TRUE(near(contacts[0].position, Vector3(2, -0.01f, 3)));
    EXPECT_EQ(contacts[0].normal, Vector3(0, 1, 0));
    EXPECT_EQ(contacts[0].first, &sphere);
    EXPECT_EQ(contacts[0].second, &ground);
}

TEST(PhisicsSphere, SpheresTouchingAndConcentric)
{
    Sphere one(1);
    Sphere two(1);
    auto contacts = contactArray(100);
    place(one, Vector3(2, 0, 0));
    place(two, Vector3(0, 0, 0));
    // Centres 2 apart with radii summing to 2: touching counts here, with depth 0, unlike the
    // plane.
    ASSERT_EQ(one.collideSphere(&two, contacts, true), 1);
    EXPECT_EQ(contacts[0].depth, 0.0f);
    // The position is the midpoint of the centres and the normal points from the second sphere to
    // the first.
    EXPECT_TRUE(near(contacts[0].position, Vector3(1, 0, 0)));
    EXPECT_EQ(contacts[0].normal, Vector3(1, 0, 0));
    EXPECT_EQ(contacts[0].first, &one);

    place(one, Vector3(0, 0, 2.01f));
    EXPECT_EQ(one.collideSphere(&two, contacts, true), 0);

    // With equal centres there is no direction between them, so the normal falls back to +x and
    // the depth is the full sum of radii, 2.
    place(one, Vector3(0, 0, 0));
    ASSERT_EQ(one.collideSphere(&two, contacts, true), 1);
    EXPECT_EQ(contacts[0].normal, Vector3(1, 0, 0));
    EXPECT_EQ(contacts[0].depth, 2.0f);
    EXPECT_EQ(contacts[0].position, Vector3(0, 0, 0));
}

TEST(PhisicsSphere, BoxContactsInsideOnAFaceAndOutside)
{
    struct Case {
        const char* name;
        Vector3 centre;
        Vector3 normal;
        float depth;
        Vector3 position;
    };
    const float r = 0.25f;
    // For a centre inside, the nearest face sets the normal and the depth is the distance to that
    // face plus r. From the centre all faces tie and -x wins. Outside, the depth is r minus the
    // gap to the closest point, 0.25 - 0.2 = 0.05.
    const Case cases[] = {
        { "inside near +x", Vector3(0.4f, 0, 0.1f), Vector3(1, 0, 0), 0.1f + r, Vector3(0.4f, 0, 0.1f) },
        { "at the centre", Vector3(0, 0, 0), Vector3(-1, 0, 0), 0.5f + r, Vector3(0, 0, 0) },
        { "on the top face", Vector3(0.1f, 0.5f, 0), Vector3(0, 1, 0), r, Vector3(0.1f, 0.5f, 0) },
        { "above the top", Vector3(0, 0.7f, 0), Vector3(0, 1, 0), 0.05f, Vector3(0, 0.5f, 0) },
    };
    Box box(1, 1, 1);
    place(box, Vector3());
    for (const Case& c : cases) {
        Sphere sphere(r);
        place(sphere, c.centre);
        auto contacts = contactArray(100);
        ASSERT_EQ(sphere.collideBox(&box, contacts, true), 1) << c.name;
        EXPECT_TRUE(near(contacts[0].normal, c.normal)) << c.name;
        EXPECT_NEAR(contacts[0].depth, c.depth, 1e-6f) << c.name;
        EXPECT_TRUE(near(contacts[0].position, c.position)) << c.name;
        EXPECT_EQ(contacts[0].first, &sphere);
        EXPECT_EQ(contacts[0].second, &box);
    }
    Sphere far(0.25f);
    // A gap of 0.26 from the top face exceeds r = 0.25, so there is no contact.
    place(far, Vector3(0, 0.76f, 0));
    auto contacts = contactArray(100);
    EXPECT_EQ(far.collideBox(&box, contacts, true), 0);

    // The box's own axes: turned a quarter about z, its local x points along world y.
    place(box, Vector3(), Matrix3::rotationZ(2 * kQuarterTurn));
    Sphere turned(r);
    place(turned, Vector3(0, 0.4f, 0));
    ASSERT_EQ(turned.collideBox(&box, contacts, true), 1);
    EXPECT_TRUE(near(contacts[0].normal, Vector3(0, 1, 0)));
}

TEST(PhisicsRay, PlaneHitFromEitherSideNeverParallel)
{
    Plane ground(Vector3(0, 1, 0), 0);
    auto contacts = contactArray(100);
    // The second vector is the origin (0, 5, 0), the first the direction with length 10. The hit
    // is 5 along, and the depth is the 5 of length left past the plane.
    Ray down(Vector3(0, -10, 0), Vector3(0, 5, 0));
    ASSERT_EQ(down.collidePlane(&ground, contacts, false), 1);
    EXPECT_EQ(contacts[0].position, Vector3(0, 0, 0));
    EXPECT_EQ(contacts[0].depth, 5.0f);
    EXPECT_EQ(contacts[0].normal, Vector3(0, 1, 0));
    EXPECT_EQ(contacts[0].first, &down);

    // From below the plane is hit too: 2 up from (0, -2, 0), leaving 10 - 2 = 8.
    Ray up(Vector3(0, 10, 0), Vector3(0, -2, 0));
    ASSERT_EQ(up.collidePlane(&ground, contacts, false), 1);
    EXPECT_NEAR(contacts[0].depth, 8.0f, 1e-5f);

    // This ray lies in the plane, parallel to it, and gets no contact. The next stops at y 1,
    // short of the plane.
    Ray along(Vector3(10, 0, 0), Vector3(0, 0, 0));
    EXPECT_EQ(along.collidePlane(&ground, contacts, false), 0);
    Ray shortOfIt(Vector3(0, -4, 0), Vector3(0, 5, 0));
    EXPECT_EQ(shortOfIt.collidePlane(&ground, contacts, false), 0);
}

TEST(PhisicsRay, BoxEntryExitAndEnds)
{
    Box box(1, 1, 1);
    place(box, Vector3());
    auto contacts = contactArray(100);

    // Entering the top face at y 0.5 after 4.5 of 10, the depth is the remaining 5.5.
    Ray fromAbove(Vector3(0, -10, 0), Vector3(0.1f, 5, 0));
    ASSERT_EQ(fromAbove.collideBox(&box, contacts, false), 1);
    EXPECT_TRUE(near(contacts[0].position, Vector3(0.1f, 0.5f, 0)));
    EXPECT_EQ(contacts[0].normal, Vector3(0, 1, 0));
    EXPECT_NEAR(contacts[0].depth, 0.55f * 10.0f, 1e-4f);
    EXPECT_EQ(contacts[0].first, &fromAbove);
    EXPECT_EQ(contacts[0].second, &box);

    // From inside: the exit face, its normal facing back along the ray.
    Ray fromInside(Vector3(5, 0, 0), Vector3(0, 0.1f, 0));
    ASSERT_EQ(fromInside.collideBox(&box, contacts, false), 1);
    EXPECT_TRUE(near(contacts[0].position, Vector3(0.5f, 0.1f, 0)));
    EXPECT_EQ(contacts[0].normal, Vector3(-1, 0, 0));

    // Ending exactly on the face: depth 0; ending short: nothing.
    Ray ending(Vector3(-1, 0, 0), Vector3(1.5f, 0, 0));
    ASSERT_EQ(ending.collideBox(&box, contacts, false), 1);
    EXPECT_EQ(contacts[0].depth, 0.0f);
    Ray shortOfIt(Vector3(-0.9f, 0, 0), Vector3(1.5f, 0, 0));
    EXPECT_EQ(shortOfIt.collideBox(&box, contacts, false), 0);

    // Beside the box, parallel to a face: nothing.
    Ray beside(Vector3(10, 0, 0), Vector3(-5, 0.6f, 0));
    EXPECT_EQ(beside.collideBox(&box, contacts, false), 0);

    // A turned box: the normal is its own face's.
    place(box, Vector3(), Matrix3::rotationY(kQuarterTurn));
    // The normal must be unit length and face back towards the ray's start on +x, whatever the
    // box's turn.
    Ray toCorner(Vector3(-10, 0, 0), Vector3(5, 0, 0.2f));
    ASSERT_EQ(toCorner.collideBox(&box, contacts, false), 1);
    EXPECT_GT(contacts[0].normal.x, 0.5f);
    EXPECT_NEAR(contacts[0].normal.length(), 1.0f, 1e-5f);
}

TEST(PhisicsRay, SphereNearAndFarHits)
{
    Sphere sphere(1);
    place(sphere, Vector3(0, 0, 0));
    auto contacts = contactArray(100);
    // Unlike the plane and box cases, the sphere is first and the ray second. The depth is the
    // distance from the origin to the hit, 5 - 1 = 4, not the length left.
    Ray down(Vector3(0, -10, 0), Vector3(0, 5, 0));
    ASSERT_EQ(down.collideSphere(&sphere, contacts, false), 1);
    EXPECT_TRUE(near(contacts[0].position, Vector3(0, 1, 0)));
    EXPECT_TRUE(near(contacts[0].normal, Vector3(0, 1, 0)));
    EXPECT_NEAR(contacts[0].depth, 4.0f, 1e-5f);
    EXPECT_EQ(contacts[0].first, &sphere);
    EXPECT_EQ(contacts[0].second, &down);

    // Starting inside at y 0.5, the far surface at y -1 is hit after 1.5, and the normal points
    // back towards the centre.
    Ray inside(Vector3(0, -10, 0), Vector3(0, 0.5f, 0));
    ASSERT_EQ(inside.collideSphere(&sphere, contacts, false), 1);
    EXPECT_TRUE(near(contacts[0].position, Vector3(0, -1, 0)));
    EXPECT_TRUE(near(contacts[0].normal, Vector3(0, 1, 0))) << "towards the centre";
    EXPECT_NEAR(contacts[0].depth, 1.5f, 1e-5f);

    // Reaching only to y 1.1, this stops short of the top at y 1. The next ray starts above and
    // goes away, and the last passes at y 1.5, beyond radius 1.
    Ray tooShort(Vector3(0, -3.9f, 0), Vector3(0, 5, 0));
    EXPECT_EQ(tooShort.collideSphere(&sphere, contacts, false), 0);
    Ray away(Vector3(0, 10, 0), Vector3(0, 5, 0));
    EXPECT_EQ(away.collideSphere(&sphere, contacts, false), 0);
    Ray past(Vector3(10, 0, 0), Vector3(-5, 1.5f, 0));
    EXPECT_EQ(past.collideSphere(&sphere, contacts, false), 0);
}

TEST(PhisicsRay, AZeroLengthRayHitsNoSphere)
{
    Sphere sphere(1);
    place(sphere, Vector3());
    // The origin lies inside the sphere, but a ray of zero length gives no contact from either
    // side of the call.
    Ray point(Vector3(0, 0, 0), Vector3(0, 0.5f, 0));
    auto contacts = contactArray(100);
    EXPECT_EQ(point.collideSphere(&sphere, contacts, false), 0);
    EXPECT_EQ(sphere.collideRay(&point, contacts, false), 0);
    EXPECT_TRUE(untouched(contacts[0]));
}

TEST(PhisicsRay, RayAgainstAnAxisAlignedBox)
{
    const float box[6] = { 0, 1, 0, 1, 0, 1 };
    Vector3 hit(9, 9, 9);
    // An origin inside the box reports the origin itself as the hit point.
    EXPECT_TRUE(rayHitsAABB(box, Vector3(0.5f, 0.5f, 0.5f), Vector3(1, 0, 0), hit));
    EXPECT_EQ(hit, Vector3(0.5f, 0.5f, 0.5f));

    // Reaching x 0 takes 2 units of direction, so y is 0.5 + 2 × 0.1 = 0.7 there.
    EXPECT_TRUE(rayHitsAABB(box, Vector3(-2, 0.5f, 0.25f), Vector3(1, 0.1f, 0), hit));
    EXPECT_EQ(hit.x, 0.0f);
    EXPECT_NEAR(hit.y, 0.7f, 1e-6f);
    EXPECT_EQ(hit.z, 0.25f);

    // Behind the origin, and beside the path.
    EXPECT_FALSE(rayHitsAABB(box, Vector3(-2, 0.5f, 0.5f), Vector3(-1, 0, 0), hit));
    // Along (1, 2, 0), by x 0 the ray is at y 4.5, well above the box.
    EXPECT_FALSE(rayHitsAABB(box, Vector3(-2, 0.5f, 0.5f), Vector3(1, 2, 0), hit));
    // A direction of -0 on the only outside axis: its distance is -inf.
    EXPECT_FALSE(rayHitsAABB(box, Vector3(-2, 0.5f, 0.5f), Vector3(-0.0f, 1, 0), hit));
}

TEST(PhisicsRay, SegmentsAgainstBoxes)
{
    const float box[6] = { -1, 1, -1, 1, -1, 1 };
    struct Case {
        const char* name;
        Vector3 middle;
        Vector3 half;
        bool overlaps;
    };
    // Each segment is middle ± half. Touching a face or passing exactly through the corner (1, 1)
    // counts as overlap, as in the touching and across-the-corner cases. The past-the-corner line
    // x + y = 3 and the skew-above line y + z = 3 stay outside.
    const Case cases[] = {
        { "through", Vector3(0, 0, 0), Vector3(3, 0, 0), true },
        { "touching the face", Vector3(2, 0, 0), Vector3(1, 0, 0), true },
        { "short of the face", Vector3(2.5f, 0, 0), Vector3(1, 0, 0), false },
        { "past the corner", Vector3(1.5f, 1.5f, 0), Vector3(1, -1, 0), false },
        { "across the corner", Vector3(1, 1, 0), Vector3(1, -1, 0), true },
        { "skew above", Vector3(0, 1.5f, 1.5f), Vector3(0, 1, -1), false },
    };
    for (const Case& c : cases) {
        const Vector3 absHalf(std::fabs(c.half.x), std::fabs(c.half.y), std::fabs(c.half.z));
        // The box form, given the same cube by half sizes (1, 1, 1), must agree with the
        // axis-aligned form on every case.
        EXPECT_EQ(segmentOverlapsAABB(box, absHalf, c.half, c.middle), c.overlaps) << c.name;
        EXPECT_EQ(segmentOverlapsBox(Vector3(1, 1, 1), absHalf, Vector3(), c.half, c.middle), c.overlaps)
            << c.name;
    }
}
