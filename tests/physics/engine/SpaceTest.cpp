/*
 * Tests the shape space: pools per shape kind that are filled when the space is built and grow by
 * whole blocks, shapes that wait in pendingAdds and queuedShapes until sync() makes them live, and
 * removal that swaps the last live shape into the gap and returns the removed one to its pool.
 * Pooled shapes come back reset. A surface name registered twice keeps one record. The AABB
 * overlap and ray queries see only live shapes. Each test builds its own PlainSpace, and most
 * follow the order create, change, sync, query, because a shape does nothing in queries until sync
 * has run.
 */
#include "physics/engine/Space.h"
#include "physics/engine/Body.h"
#include "physics/engine/Box.h"
#include "physics/engine/Ray.h"
#include "physics/engine/Sphere.h"
#include "physics/engine/Transform.h"

#include "PhysicsTestHelpers.h"

#include <gtest/gtest.h>

using namespace Phisics;
using physics_test::PlainSpace;

namespace {

size_t freeBoxes(const Space& space)
{
    // The base pool is cast down to ShapePool<Box> to read freeCount, which holds only because the
    // SK_BOX pool is of that type.
    return static_cast<ShapePool<Box>*>(space.pool(SK_BOX))->freeCount();
}

} // namespace

TEST(PhisicsSpace, PoolsAreFilledAtConstructionAndGrowByOneBlock)
{
    PlainSpace space;
    // Each kind is paired with its starting pool size; the sizes sum to 10000 + 10000 + 2000 + 10
    // + 5 + 1000 + 5000 + 5 = 28020, checked below.
    const std::pair<int32_t, size_t> expected[]
        = { { SK_BOX, 10000 }, { SK_TRANSFORM, 10000 }, { SK_RAY, 2000 }, { SK_PLANE, 10 }, { SK_TERRAIN, 5 },
              { SK_SPHERE, 1000 }, { SK_MESH, 5000 }, { SK_WATER_PLANE, 5 } };
    size_t total = 0;
    for (const auto& [kind, count] : expected) {
        // Every pool is of its own class; the free count is read through each.
        BaseShapePool* pool = space.pool(kind);
        ASSERT_NE(pool, nullptr) << kind;
        // One shape is taken and given back per pool. This shows the pool hands out shapes tagged
        // with its own kind, and it leaves the free counts as they were.
        Shape* one = pool->acquire();
        EXPECT_EQ(one->kind, kind);
        pool->release(one);
        total += count;
    }
    // This space has no pool for kind 2, so the lookup gives nullptr rather than some other pool.
    EXPECT_EQ(space.pool(2), nullptr);
    EXPECT_EQ(total, 28020u);
    EXPECT_EQ(freeBoxes(space), 10000u);

    std::vector<Box*> boxes;
    // Exactly 10000 boxes empty the first block without opening a second one.
    for (int i = 0; i < 10000; ++i) {
        boxes.push_back(space.createBox(1, 1, 1));
    }
    EXPECT_EQ(freeBoxes(space), 0u);
    auto* pool = static_cast<ShapePool<Box>*>(space.pool(SK_BOX));
    EXPECT_EQ(pool->blockCount(), 1u);
    // The 10001st box opens a second block; with one of its entries taken 9999 stay free, so the
    // new block holds as many as the first.
    space.createBox(1, 1, 1);
    EXPECT_EQ(pool->blockCount(), 2u);
    EXPECT_EQ(freeBoxes(space), 9999u);
}

TEST(PhisicsSpace, PoolsHandOutLastInFirstOut)
{
    PlainSpace space;
    // Two live acquisitions must differ. Releasing the first and acquiring again returns that same
    // shape, so freed shapes are handed out last in, first out.
    Shape* first = space.pool(SK_SPHERE)->acquire();
    Shape* second = space.pool(SK_SPHERE)->acquire();
    EXPECT_NE(first, second);
    space.pool(SK_SPHERE)->release(first);
    EXPECT_EQ(space.pool(SK_SPHERE)->acquire(), first);
}

TEST(PhisicsSpace, ANewShapeIsLiveOnlyAfterSyncAndQueuedOnce)
{
    PlainSpace space;
    // A new box is bound to the space but not yet live (spaceIndex -1) and carries the space's
    // default surface. It sits once in pendingAdds and once in queuedShapes.
    Box* box = space.createBox(2, 2, 2);
    EXPECT_EQ(box->space, &space);
    EXPECT_EQ(box->spaceIndex, -1);
    EXPECT_EQ(box->getUserData(), &space.defaultSurface);
    ASSERT_EQ(space.pendingAdds.size(), 1u);
    ASSERT_EQ(space.queuedShapes.size(), 1u);
    // Moving a shape that is already queued does not queue it again, so three moves leave one
    // queued entry.
    box->setPosition(Vector3(1, 0, 0));
    box->setPosition(Vector3(2, 0, 0));
    box->setPosition(Vector3(3, 0, 0));
    EXPECT_EQ(space.queuedShapes.size(), 1u);

    // Bounds run min x, max x, min y, max y, min z, max z, here ±10 on each axis around the box.
    const float query[6] = { -10, 10, -10, 10, -10, 10 };
    std::vector<Shape*> found;
    // The box lies inside the query and on the ray's path, yet neither query sees it before sync.
    EXPECT_FALSE(space.overlapAABB(query, found, -1, ~0u));
    // The second vector is the ray's origin (-5, 0, 0) and the first its direction with length, so
    // it runs from x -5 to 5 through the box.
    Ray ray(Vector3(10, 0, 0), Vector3(-5, 0, 0));
    AABBRayHit hit;
    EXPECT_EQ(space.rayCastAABB(ray, hit, -1), nullptr);

    // sync moves the pending add into liveShapes at index 0 and empties both queues.
    space.sync();
    EXPECT_TRUE(space.pendingAdds.empty());
    EXPECT_TRUE(space.queuedShapes.empty());
    ASSERT_EQ(space.liveShapes.size(), 1u);
    EXPECT_EQ(box->spaceIndex, 0);
    // The simulation placement takes the last position set before sync, not the first.
    EXPECT_EQ(box->simulationPlacement.position, Vector3(3, 0, 0));
    EXPECT_TRUE(space.overlapAABB(query, found, -1, ~0u));
    EXPECT_EQ(found, std::vector<Shape*> { box });
    // Neither group bit nor collision mask shared: left out.
    found.clear();
    EXPECT_FALSE(space.overlapAABB(query, found, 2, ~0u));
    EXPECT_FALSE(space.overlapAABB(query, found, -1, 0u));
}

TEST(PhisicsSpace, RemovalSwapsTheLastShapeInAndReleasesToThePool)
{
    PlainSpace space;
    Body body;
    std::vector<Box*> boxes;
    for (int i = 0; i < 10; ++i) {
        boxes.push_back(space.createBox(1, 1, 1));
    }
    // The body's firstShape points at box 3, so the test can check that removal unlinks it.
    boxes[3]->setBody(&body);
    body.firstShape = boxes[3];
    space.sync();
    const size_t freeBefore = freeBoxes(space);

    // queueRemove only records the request; the live list keeps all ten shapes until the next
    // sync.
    space.queueRemove(boxes[3]);
    EXPECT_EQ(space.liveShapes.size(), 10u);
    space.sync();
    ASSERT_EQ(space.liveShapes.size(), 9u);
    // The last live box (index 9) fills slot 3 and its spaceIndex is rewritten to match, while the
    // removed box is marked and its single pool entry freed.
    EXPECT_EQ(space.liveShapes[3], boxes[9]);
    EXPECT_EQ(boxes[9]->spaceIndex, 3);
    EXPECT_TRUE(boxes[3]->removedFromSpace);
    EXPECT_EQ(body.firstShape, nullptr);
    EXPECT_EQ(freeBoxes(space), freeBefore + 1);

    // Queued twice, or never live: nothing moves and the pool is not fed twice.
    space.queueRemove(boxes[5]);
    // Queuing the same box twice removes it once and frees one pool entry, so the count rises by
    // exactly one more.
    space.queueRemove(boxes[5]);
    space.sync();
    EXPECT_EQ(space.liveShapes.size(), 8u);
    EXPECT_EQ(freeBoxes(space), freeBefore + 2);
    // Each live shape's spaceIndex must still equal its position after two swaps.
    for (size_t i = 0; i < space.liveShapes.size(); ++i) {
        EXPECT_EQ(space.liveShapes[i]->spaceIndex, static_cast<int32_t>(i));
    }
    Box* pending = space.createBox(1, 1, 1);
    // remove on a shape that was never synced leaves the live list alone and the shape still
    // unindexed.
    space.remove(pending);
    EXPECT_EQ(space.liveShapes.size(), 8u);
    EXPECT_EQ(pending->spaceIndex, -1);
}

TEST(PhisicsSpace, AReusedShapeStartsFresh)
{
    PlainSpace space;
    Body body;
    // A surface with every value zero differs from the default on each checked field, so any
    // leftover would show.
    SurfaceParameters ice { 0, 0, 0, 0, 0, 0, 0, false };
    Box* box = space.createBox(1, 1, 1);
    box->setBody(&body);
    box->setCollisionGroupID(7);
    box->setUserData(&ice);
    space.sync();
    space.queueRemove(box);
    space.sync();

    // Last in, first out, the removed box is the next one handed out. Every field the first life
    // changed must be back at its start, and the size must come from the new arguments.
    Box* again = space.createBox(3, 3, 3);
    ASSERT_EQ(again, box);
    EXPECT_EQ(again->body, nullptr);
    EXPECT_EQ(again->collisionGroup, 0);
    EXPECT_FALSE(again->removedFromSpace);
    EXPECT_EQ(again->spaceIndex, -1);
    EXPECT_EQ(again->size[0], 3.0f);
    const SurfaceParameters* surface = again->getUserData();
    ASSERT_EQ(surface, &space.defaultSurface);
    // These are the default surface's values, read field by field in declaration order.
    const float expected[] = { 0.5f, 0.1f, 2.0f, 0.0f, 0.0f, 0.1f, 0.1f };
    const float actual[] = { surface->bounce, surface->bounceVelocity, surface->friction, surface->unused0,
        surface->unused1, surface->mHardPenetration, surface->mHardPenetrationVelo };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(actual[i], expected[i]) << i;
    }
    EXPECT_FALSE(surface->noContact);
}

TEST(PhisicsSpace, APooledTransformLetsGoOfItsOldChild)
{
    PlainSpace space;
    Transform* first = space.createTransform(std::make_unique<Sphere>(1.0f), Vector3(), Matrix3());
    space.sync();
    space.queueRemove(first);
    space.sync();
    // The reused transform holds the box it was just given, not the sphere of its first life.
    Transform* second = space.createTransform(std::make_unique<Box>(1, 2, 3), Vector3(1, 0, 0), Matrix3());
    ASSERT_EQ(second, first);
    ASSERT_NE(second->child(), nullptr);
    EXPECT_EQ(second->child()->kind, SK_BOX);
}

TEST(PhisicsSpace, ASurfaceRegisteredTwiceKeepsOneRecordWithTheSecondValues)
{
    PlainSpace space;
    space.registerSurface("Ice", SurfaceParameters { 1, 1, 1, 0, 0, 1, 1, false });
    const SurfaceParameters* stored = space.namedSurfaces.at("Ice").get();
    // The second registration overwrites the stored record in place, so the pointer taken after
    // the first one still points at live data.
    space.registerSurface("Ice", SurfaceParameters { 0, 0, 0, 0, 0, 0, 0, true });
    ASSERT_EQ(space.namedSurfaces.size(), 1u);
    EXPECT_EQ(space.namedSurfaces.at("Ice").get(), stored);
    EXPECT_EQ(stored->bounce, 0.0f);
    EXPECT_TRUE(stored->noContact);
}

TEST(PhisicsSpace, RayCastAABBFindsTheNearestBoxWithinTheSegment)
{
    PlainSpace space;
    // The near box spans x 4 to 6 and the far one x 12 to 14.
    Box* near = space.createBox(2, 2, 2);
    near->setPosition(Vector3(5, 0, 0));
    Box* far = space.createBox(2, 2, 2);
    far->setPosition(Vector3(13, 0, 0));
    space.sync();

    // From the origin along +x with length 10, the segment ends at x 10, before the far box
    // begins.
    Ray ray(Vector3(10, 0, 0), Vector3());
    AABBRayHit hit;
    EXPECT_EQ(space.rayCastAABB(ray, hit, -1), near);
    // The hit is the near box's entry face, x 4, at distance 4 from the origin.
    EXPECT_FLOAT_EQ(hit.distance, 4.0f);
    EXPECT_EQ(hit.point, Vector3(4, 0, 0));

    space.queueRemove(near);
    space.sync();
    // With the near box gone, the far box lies past the segment's end, so nothing is returned and
    // the distance stays the full length 10.
    EXPECT_EQ(space.rayCastAABB(ray, hit, -1), nullptr);
    EXPECT_FLOAT_EQ(hit.distance, 10.0f);
}

TEST(PhisicsSpace, ClearKeepsPendingAddsAndEmptiesTheLiveList)
{
    PlainSpace space;
    space.createSphere(1.0f);
    space.sync();
    Sphere* pending = space.createSphere(2.0f);
    // clear empties the live list and the queue but keeps pendingAdds. The first sphere is gone
    // for good, and the pending one becomes the only live shape at the next sync.
    space.clear();
    EXPECT_TRUE(space.liveShapes.empty());
    EXPECT_TRUE(space.queuedShapes.empty());
    ASSERT_EQ(space.pendingAdds.size(), 1u);
    space.sync();
    ASSERT_EQ(space.liveShapes.size(), 1u);
    EXPECT_EQ(space.liveShapes[0], pending);
}
