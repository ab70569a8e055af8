/*
 * Runs collide over every ordered pair of seven shape kinds and compares the outcome with
 * kFirstKind, which says whether a pair yields contacts and which kind each contact names first.
 * makeKind builds one shape per kind, all crossing y = 0.5 near the y axis, and kindIndex maps an
 * engine kind code back to a table row. Further tests check that a Transform gives way to its
 * child in contacts, that box and sphere agree from either side, that water writes nothing under
 * the step, and that a ray hits a sphere bare or wrapped.
 */
#include "physics/engine/Box.h"
#include "physics/engine/Mesh.h"
#include "physics/engine/Plane.h"
#include "physics/engine/Ray.h"
#include "physics/engine/Sphere.h"
#include "physics/engine/Terrain.h"
#include "physics/engine/Transform.h"
#include "physics/engine/WaterPlane.h"

#include "PhysicsTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Phisics;
using physics_test::contactArray;
using physics_test::place;
using physics_test::untouched;

namespace {

// The seven kinds in the order of the dispatch table's rows and columns.
constexpr int kKinds = 7;
const char* const kKindNames[kKinds] = { "box", "sphere", "ray", "plane", "terrain", "mesh", "water" };

// One shape of a kind, placed so that it meets every other kind's shape
// wherever the pair has a test: everything crosses the level y = 0.5 around
// the y axis.
std::unique_ptr<Shape> makeKind(int kind)
{
    std::unique_ptr<Shape> shape;
    switch (kind) {
    case 0:
        shape = std::make_unique<Box>(2.0f, 2.0f, 2.0f);
        place(*shape, Vector3(0, 0, 0));
        break;
    case 1:
        shape = std::make_unique<Sphere>(1.0f);
        place(*shape, Vector3(0, 0.5f, 0));
        break;
    case 2:
        // Direction first, then origin: it starts at (0, 5, 0) and runs 10 down, crossing y = 0.5
        // at about (0.045, 0.5, 0.09), off the mesh's shared diagonal where x = z.
        shape = std::make_unique<Ray>(Vector3(0.1f, -10, 0.2f), Vector3(0, 5, 0));
        shape->updateAABB(false);
        shape->updateAABB(true);
        break;
    case 3:
        shape = std::make_unique<Plane>(Vector3(0, 1, 0), 0.5f);
        break;
    case 4:
        // Eighty-one samples, all 0.5, give a flat surface at the shared level.
        shape = std::make_unique<Terrain>(std::vector<float>(81, 0.5f), 1, Vector3(-4, 0, -4));
        break;
    case 5:
        // A square at y = 0.5 wound so that rays from above see its back.
        shape = std::make_unique<Mesh>(
            std::vector<float> { -2, 0.5f, -2, 2, 0.5f, -2, 2, 0.5f, 2, -2, 0.5f, 2 },
            std::vector<int32_t> { 0, 1, 2, 0, 2, 3 });
        break;
    default:
        shape = std::make_unique<WaterPlane>(Vector3(0, 1, 0), 0.5f);
        break;
    }
    // False refreshes the game placement's bounds and true the simulation's.
    shape->updateAABB(false);
    shape->updateAABB(true);
    return shape;
}

// Any code other than the six listed falls to the water index 6.
int kindIndex(int32_t kind)
{
    switch (kind) {
    case SK_BOX:
        return 0;
    case SK_SPHERE:
        return 1;
    case SK_RAY:
        return 2;
    case SK_PLANE:
        return 3;
    case SK_TERRAIN:
        return 4;
    case SK_MESH:
        return 5;
    default:
        return 6;
    }
}

// Whether a.collide(b) runs a test, and the kind its contacts name first.
// -1: no test.
constexpr int kFirstKind[kKinds][kKinds] = {
    { 0, 1, 2, 0, 0, -1, 0 },
    { 1, 1, 1, 1, -1, -1, -1 },
    { 2, 1, -1, 2, 2, 2, -1 },
    { 0, 1, 2, -1, -1, -1, -1 },
    { 0, -1, 2, -1, -1, -1, -1 },
    { -1, -1, 2, -1, -1, -1, -1 },
    { 0, -1, -1, -1, -1, -1, -1 },
};

} // namespace

TEST(PhisicsDispatch, EveryKindPairRunsTheTestOfTheTable)
{
    for (int a = 0; a < kKinds; ++a) {
        for (int b = 0; b < kKinds; ++b) {
            const std::string pair = std::string(kKindNames[a]) + " with " + kKindNames[b];
            std::unique_ptr<Shape> first = makeKind(a);
            std::unique_ptr<Shape> second = makeKind(b);
            auto contacts = contactArray(100);
            const int count = first->collide(second.get(), contacts, false);
            // For example ray with sphere, row 2 and column 1, expects each contact to name the
            // sphere first, while sphere with terrain, row 1 and column 4, expects no test at all.
            const int expectedFirst = kFirstKind[a][b];
            if (expectedFirst < 0) {
                EXPECT_EQ(count, 0) << pair;
                // The first entry keeping its marker shows that nothing at all was written when no
                // test ran.
                EXPECT_TRUE(untouched(contacts[0])) << pair;
                continue;
            }
            ASSERT_GT(count, 0) << pair;
            // The entry just past the count must keep its marker: collide wrote no more than it
            // returned.
            EXPECT_TRUE(untouched(contacts[static_cast<size_t>(count)])) << pair;
            for (int i = 0; i < count; ++i) {
                const Contact& c = contacts[static_cast<size_t>(i)];
                ASSERT_NE(c.first, nullptr) << pair;
                EXPECT_EQ(kindIndex(c.first->kind), expectedFirst) << pair;
                EXPECT_TRUE((c.first == first.get() && c.second == second.get())
                    || (c.first == second.get() && c.second == first.get()))
                    << pair;
                if (a == b) {
                    // Two of a kind: the shape whose slot ran is the argument's partner.
                    EXPECT_EQ(c.first, second.get()) << pair;
                }
            }
        }
    }
}

TEST(PhisicsDispatch, TransformsAreTransparentAndNameTheirChild)
{
    for (int a = 0; a < kKinds; ++a) {
        for (int b = 0; b < kKinds; ++b) {
            const std::string pair = std::string(kKindNames[a]) + " with a transform around " + kKindNames[b];
            std::unique_ptr<Shape> plain = makeKind(a);
            std::unique_ptr<Shape> inner = makeKind(b);
            Shape* child = inner.get();
            // The child's game placement becomes the transform's offset, so the wrapped child
            // stands where the bare one stood.
            const ShapePlacement where = child->gamePlacement;
            Transform transform(std::move(inner), where.position, where.rotation);
            transform.copyBodyTransform(false);
            transform.updateAABB(false);

            auto direct = contactArray(100);
            auto plainFirst = contactArray(100);
            auto transformFirst = contactArray(100);
            const int expected = plain->collide(child, direct, false);
            const int viaSlot = plain->collide(&transform, plainFirst, false);
            const int viaCollide = transform.collide(plain.get(), transformFirst, false);
            const bool meshAndRay = kindIndex(plain->kind) == 5 && kindIndex(child->kind) == 2;
            // The mesh's transform slot reports nothing, so only that order misses.
            EXPECT_EQ(viaSlot, meshAndRay ? 0 : expected) << pair;
            auto reverse = contactArray(100);
            // Starting from the transform must give the same count as starting from its child
            // against plain.
            EXPECT_EQ(viaCollide, child->collide(plain.get(), reverse, false)) << pair;
            for (int i = 0; i < viaSlot; ++i) {
                const Contact& c = plainFirst[static_cast<size_t>(i)];
                // Contacts name the child in place of the transform, which never appears on either
                // side.
                EXPECT_TRUE(c.first == child || c.second == child) << pair;
                EXPECT_TRUE(c.first != &transform && c.second != &transform) << pair;
            }
        }
    }
    // Two transforms, each wrapping a box at the origin, still produce no contacts from either
    // side, and the shared array stays unwritten.
    Transform one(makeKind(0), Vector3(), Matrix3());
    Transform two(makeKind(0), Vector3(), Matrix3());
    one.copyBodyTransform(false);
    two.copyBodyTransform(false);
    auto contacts = contactArray(100);
    EXPECT_EQ(one.collide(&two, contacts, false), 0);
    EXPECT_EQ(two.collide(&one, contacts, false), 0);
    EXPECT_TRUE(untouched(contacts[0]));
}

TEST(PhisicsDispatch, SphereOnABoxGivesTheSameContactFromEitherSide)
{
    Box box(2, 2, 2);
    Sphere sphere(1);
    place(box, Vector3());
    // The sphere's bottom at 1.9 - 1 = 0.9 lies 0.1 under the box's top face at y = 1, the depth
    // expected below.
    place(sphere, Vector3(0.2f, 1.9f, 0));
    auto fromBox = contactArray(1024);
    auto fromSphere = contactArray(1024);
    ASSERT_EQ(box.collide(&sphere, fromBox, true), 1);
    ASSERT_EQ(sphere.collide(&box, fromSphere, true), 1);
    for (const Contact* c : { &fromBox[0], &fromSphere[0] }) {
        EXPECT_EQ(c->first, &sphere);
        EXPECT_EQ(c->second, &box);
        EXPECT_TRUE(physics_test::near(c->normal, Vector3(0, 1, 0)));
        EXPECT_NEAR(c->depth, 0.1f, 1e-5f);
    }
    EXPECT_EQ(fromBox[0].position, fromSphere[0].position);
}

TEST(PhisicsDispatch, WaterWritesNothingUnderTheStepAndPlaneContactsForQueries)
{
    WaterPlane water(Vector3(0, 1, 0), 0.5f);
    Box box(1, 1, 1);
    // A unit box centred at 0.4 spans -0.1 to 0.9, so its bottom lies 0.5 - (-0.1) = 0.6 below the
    // water surface.
    place(box, Vector3(0, 0.4f, 0));
    auto step = contactArray(1024);
    EXPECT_EQ(box.collide(&water, step, true), 0);
    EXPECT_EQ(water.collide(&box, step, true), 0);
    EXPECT_TRUE(untouched(step[0]));

    auto query = contactArray(100);
    // Called directly with the flag false, the water's box slot reports three contacts, each
    // naming the box first with the water's upward normal.
    ASSERT_EQ(water.collideBox(&box, query, false), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(query[static_cast<size_t>(i)].first, &box);
        EXPECT_EQ(query[static_cast<size_t>(i)].second, &water);
        EXPECT_EQ(query[static_cast<size_t>(i)].normal, Vector3(0, 1, 0));
    }
    EXPECT_NEAR(query[0].depth, 0.6f, 1e-6f);
    EXPECT_TRUE(untouched(query[3]));
}

TEST(PhisicsDispatch, RayCastsReachPlainSpheresAndSpheresInTransforms)
{
    // Origin (0, 5, 0) with a direction 10 straight down, so it first meets a unit sphere at the
    // origin at its top, (0, 1, 0).
    Ray ray(Vector3(0, -10, 0), Vector3(0, 5, 0));
    Sphere plain(1);
    place(plain, Vector3());
    Transform wrapped(std::make_unique<Sphere>(1.0f), Vector3(0, 0, 0), Matrix3());
    wrapped.copyBodyTransform(false);
    // collideRay runs on the candidate with the ray as argument; the bare and the wrapped sphere
    // must each report one hit naming the ray second.
    for (Shape* candidate : std::initializer_list<Shape*> { &plain, &wrapped }) {
        auto contacts = contactArray(100);
        ASSERT_EQ(candidate->collideRay(&ray, contacts, false), 1);
        EXPECT_EQ(contacts[0].second, &ray);
        EXPECT_TRUE(physics_test::near(contacts[0].position, Vector3(0, 1, 0)));
        EXPECT_TRUE(physics_test::near(contacts[0].normal, Vector3(0, 1, 0)));
    }
}
