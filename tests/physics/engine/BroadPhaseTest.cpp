/*
 * Tests the broad phase. RadixSorter ranks float keys and counts its calls and early exits.
 * RadixSpace pairs overlapping shapes, skipping disabled shapes, passive pairs, shapes on the same
 * body and filtered groups. Octree places shapes by size, keeps shapes outside its bounds at the
 * root, and answers box, segment, sphere and ray queries. PairScene builds scenes of boxes on
 * bodies for the space, and the random tests compare the space against brute-force pair checks or
 * linear scans.
 */
#include "physics/engine/Body.h"
#include "physics/engine/Box.h"
#include "physics/engine/Octree.h"
#include "physics/engine/RadixSorter.h"
#include "physics/engine/RadixSpace.h"
#include "physics/engine/Ray.h"
#include "physics/engine/Sphere.h"
#include "physics/engine/World.h"

#include "PhysicsTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

using namespace Phisics;

namespace {

// Copies the first n ranks; ranks[i] is the index of the key at sorted position i.
std::vector<uint32_t> ranksOf(const RadixSorter& sorter, size_t n)
{
    return std::vector<uint32_t>(sorter.getRanks(), sorter.getRanks() + n);
}

// A scene of boxes on bodies of every kind, handed to a radix space.
struct PairScene {
    // Before the space, which unlinks its shapes from them when it goes.
    std::vector<Body> bodies = std::vector<Body>(64);
    // The space's world is a member, so it lives as long as the scene.
    World world { 16, false };
    RadixSpace space { &world };

    // A null body leaves the box without a body, which the pair rules treat as passive ground.
    Box* boxOn(Body* body, const Vector3& position, const Vector3& size)
    {
        Box* box = space.createBox(size.x, size.y, size.z);
        if (body != nullptr) {
            // Both the body's game and simulation positions are set, so either state read by a
            // step starts at the box's position.
            body->gameState.position = position;
            body->simulationState.position = position;
            box->setBody(body);
        }
        box->setPosition(position);
        return box;
    }

    // Pairs of the search, ordered within a pair; duplicates kept.
    std::multiset<std::pair<Shape*, Shape*>> pairs()
    {
        // std::minmax makes each pair's order independent of the order in which the search reports
        // it.
        std::multiset<std::pair<Shape*, Shape*>> found;
        // A multiset keeps duplicates, so a pair reported twice is caught by the comparisons.
        space.searchPairs([&](Shape* a, Shape* b) { found.insert(std::minmax(a, b)); });
        return found;
    }
};

// Mirrors the space's passive rule for the brute force: no body, a static body or a sleeping body.
bool passive(const Shape* shape)
{
    return shape->body == nullptr || shape->body->simulationState.mode == BODY_STATIC
        || shape->body->simulationState.sleeping;
}

} // namespace

TEST(PhisicsRadixSorter, RanksFloatKeysWithTheSignTakenIntoAccount)
{
    RadixSorter sorter(4);
    // Ascending, the keys are -2 (index 2), -1 (index 1), 0 (index 3) and 3 (index 0), giving
    // ranks 2, 1, 3, 0.
    const float keys[] = { 3.0f, -1.0f, -2.0f, 0.0f };
    sorter.sort(keys, 4);
    EXPECT_EQ(ranksOf(sorter, 4), (std::vector<uint32_t> { 2, 1, 3, 0 }));
    // The keys were out of order, so no early exit is counted.
    EXPECT_EQ(sorter.earlyExits, 0);

    RadixSorter ordered(4);
    // Already ascending, with a tie at 7.5, so the ranks are the identity and the sort exits
    // early.
    const float ascending[] = { -5.0f, -1.0f, 0.0f, 7.5f, 7.5f, 1e30f };
    ordered.sort(ascending, 6);
    EXPECT_EQ(ranksOf(ordered, 6), (std::vector<uint32_t> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(ordered.totalCalls, 1);
    EXPECT_EQ(ordered.earlyExits, 1);
    // The sorter was made for 4 keys and has grown to hold 6.
    EXPECT_GE(ordered.capacity, 6);

    // Nothing to sort changes nothing.
    ordered.sort(nullptr, 6);
    ordered.sort(ascending, 0);
    EXPECT_EQ(ordered.totalCalls, 1);
}

TEST(PhisicsRadixSorter, MatchesAStableSortAndReusesItsOrder)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    RadixSorter sorter(16);
    std::vector<float> keys(500);
    for (float& key : keys) {
        key = value(random);
    }
    // Negative and positive zero, and two equal keys, test the sign handling and ties.
    keys[10] = -0.0f;
    keys[11] = 0.0f;
    keys[12] = keys[13];
    for (int round = 0; round < 3; ++round) {
        sorter.sort(keys.data(), static_cast<uint32_t>(keys.size()));
        std::vector<uint32_t> expected(keys.size());
        std::iota(expected.begin(), expected.end(), 0u);
        std::stable_sort(
            expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
        const std::vector<uint32_t> ranks = ranksOf(sorter, keys.size());
        // Ranks must give keys in non-decreasing order.
        for (size_t i = 1; i < ranks.size(); ++i) {
            ASSERT_LE(keys[ranks[i - 1]], keys[ranks[i]]) << "round " << round << " at " << i;
        }
        std::vector<uint32_t> sortedRanks = ranks;
        std::sort(sortedRanks.begin(), sortedRanks.end());
        std::vector<uint32_t> sortedExpected = expected;
        std::sort(sortedExpected.begin(), sortedExpected.end());
        // Sorting both vectors compares them as sets, so this checks that the ranks hold each
        // index exactly once.
        EXPECT_EQ(sortedRanks, sortedExpected);
        // Small moves keep most of the order; the next sort starts from it.
        for (float& key : keys) {
            key += 0.001f * value(random);
        }
    }
    // The last perturbation has changed the keys, so the first sort below reorders. The second
    // finds them in its kept order and exits early, adding exactly one exit.
    const int exits = sorter.earlyExits;
    sorter.sort(keys.data(), static_cast<uint32_t>(keys.size()));
    sorter.sort(keys.data(), static_cast<uint32_t>(keys.size()));
    EXPECT_EQ(sorter.earlyExits, exits + 1);
}

TEST(PhisicsBroadPhase, PairSearchEqualsBruteForceOverRandomScenes)
{
    // Twelve seeded scenes, each checked against a brute force over all pairs of live shapes.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        PairScene scene;
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> coordinate(-20.0f, 20.0f);
        std::uniform_real_distribution<float> extent(0.5f, 6.0f);
        std::uniform_int_distribution<int> pick(0, 9);
        // Keys shared exactly by some shapes, on the grid of whole numbers.
        auto position = [&] {
            Vector3 p(coordinate(random), coordinate(random), coordinate(random));
            // About four in ten positions get a whole-number x, so some shapes share exact x
            // values.
            if (pick(random) < 4) {
                p.x = std::round(p.x);
            }
            return p;
        };
        for (int b = 0; b < 48; ++b) {
            Body& body = scene.bodies[static_cast<size_t>(b)];
            const int type = pick(random);
            // type 0 or 1 gives a static body, type 2 a sleeping dynamic body, and the rest awake
            // dynamic bodies.
            body.simulationState.mode = type < 2 ? BODY_STATIC : BODY_DYNAMIC;
            body.simulationState.sleeping = type == 2;
            const Vector3 at = position();
            const Vector3 size(extent(random), extent(random), extent(random));
            Box* box = scene.boxOn(&body, at, size);
            box->setCollisionGroupID(pick(random) % 4);
            // About one body in ten gets a second, smaller box at the same place, a pair the
            // search must skip as it is on the same body.
            if (pick(random) == 0) {
                // A second shape of the same body, overlapping the first.
                scene.boxOn(&body, at, size * 0.5f);
            }
        }
        for (int s = 0; s < 40; ++s) {
            Vector3 size(extent(random), extent(random), extent(random));
            if (s == 0) {
                size = Vector3(1, 1, 1);
            }
            // The body-less boxes, which are passive and never pair with one another.
            Box* ground = scene.boxOn(nullptr, position(), size);
            ground->setCollisionGroupID(pick(random) % 4);
        }
        // A nonzero entry means groups 1 and 3 never pair; both orders are set, as the brute force
        // checks only one.
        scene.space.groupFilter[1][3] = scene.space.groupFilter[3][1] = 1;
        scene.space.sync();
        // Disabled after the sync; the search must skip this shape even so.
        scene.space.liveShapes[5]->simulationPlacement.disabled = true;

        std::multiset<std::pair<Shape*, Shape*>> expected;
        const auto& live = scene.space.liveShapes;
        for (size_t i = 0; i < live.size(); ++i) {
            for (size_t j = i + 1; j < live.size(); ++j) {
                Shape* a = live[i];
                Shape* b = live[j];
                // Brute-force rules: skip a disabled shape, two passive shapes, shapes on one
                // body, boxes that do not overlap and filtered groups.
                if (a->simulationPlacement.disabled || b->simulationPlacement.disabled
                    || (passive(a) && passive(b)) || (a->body != nullptr && a->body == b->body)
                    || !overlapAABB(a->simulationPlacement.aabb, b->simulationPlacement.aabb)
                    || scene.space.groupFilter[a->collisionGroup][b->collisionGroup] != 0) {
                    continue;
                }
                expected.insert(std::minmax(a, b));
            }
        }
        const auto found = scene.pairs();
        EXPECT_EQ(found, expected) << "seed " << seed;
        // Guards against a scene that passes only because it has no pairs.
        EXPECT_FALSE(expected.empty());
    }
}

TEST(PhisicsBroadPhase, AnActivePassivePairOfEqualMinimumXIsTestedOnce)
{
    PairScene scene;
    Body& body = scene.bodies[0];
    // Both boxes are 2 wide at x = 0, so their minimum x values are equal, both -1, and they
    // overlap by 0.2 in y.
    Box* falling = scene.boxOn(&body, Vector3(0, 0.9f, 0), Vector3(2, 2, 2));
    Box* ground = scene.boxOn(nullptr, Vector3(0, -0.9f, 0), Vector3(2, 2, 2));
    scene.space.sync();
    // An active and a passive shape with equal minimum x must be reported once, not twice.
    EXPECT_EQ(scene.pairs().count(std::minmax<Shape*>(falling, ground)), 1u);

    std::vector<Contact> contacts;
    const int count = scene.space.collide(contacts, 0.01f);
    // The returned count equals the number of contacts appended to the vector.
    EXPECT_EQ(count, static_cast<int>(contacts.size()));
    // Four face contacts between the overlapping boxes.
    EXPECT_EQ(count, 4);
}

TEST(PhisicsBroadPhase, SleepingSameBodyAndFilteredPairsGiveNothing)
{
    PairScene scene;
    Body& a = scene.bodies[0];
    Body& b = scene.bodies[1];
    Box* first = scene.boxOn(&a, Vector3(), Vector3(2, 2, 2));
    Box* second = scene.boxOn(&b, Vector3(0.5f, 0, 0), Vector3(2, 2, 2));
    // A small box on body a, overlapping second and sharing a body with first.
    scene.boxOn(&a, Vector3(), Vector3(1, 1, 1));
    scene.space.sync();
    // first with second and the small box with second; first with the small box is skipped as they
    // share a body.
    EXPECT_EQ(scene.pairs().size(), 2u);

    a.simulationState.sleeping = true;
    b.simulationState.sleeping = true;
    // Two sleeping bodies are both passive, so every pair is skipped.
    EXPECT_TRUE(scene.pairs().empty());
    b.simulationState.sleeping = false;
    EXPECT_EQ(scene.pairs().size(), 2u);

    a.simulationState.sleeping = false;
    first->setCollisionGroupID(1);
    second->setCollisionGroupID(2);
    scene.space.groupFilter[1][2] = scene.space.groupFilter[2][1] = 1;
    // liveShapes[2] is the small box added third; moving it to group 1 leaves every pair between
    // groups 1 and 2.
    scene.space.liveShapes[2]->setCollisionGroupID(1);
    // Only the small box of body a, in group 1, may meet... group 2 is filtered.
    EXPECT_TRUE(scene.pairs().empty());
    // With all three in group 1, the two pairs come back; the same-body pair still stays out.
    second->setCollisionGroupID(1);
    EXPECT_EQ(scene.pairs().size(), 2u);
}

TEST(PhisicsBroadPhase, WithoutAnAwakeBodyOrAWorldNothingIsSorted)
{
    PairScene scene;
    Body& body = scene.bodies[0];
    // The only body sleeps, so no shape is active.
    body.simulationState.sleeping = true;
    scene.boxOn(&body, Vector3(), Vector3(2, 2, 2));
    scene.boxOn(nullptr, Vector3(), Vector3(2, 2, 2));
    scene.space.sync();
    std::vector<Contact> contacts;
    EXPECT_EQ(scene.space.collide(contacts, 0.01f), 0);
    // With nothing active, collide returns before running either sorter.
    EXPECT_EQ(scene.space.passiveSorter.totalCalls, 0);
    EXPECT_EQ(scene.space.activeSorter.totalCalls, 0);

    body.simulationState.sleeping = false;
    Body other;
    // A space made with a null world yields no contacts, even with a body-bearing box overlapping
    // a ground box.
    RadixSpace orphan(nullptr);
    orphan.createBox(1, 1, 1)->setBody(&other);
    orphan.createBox(1, 1, 1);
    orphan.sync();
    EXPECT_EQ(orphan.collide(contacts, 0.01f), 0);
    // Once the body wakes, the scene's two overlapping boxes give four contacts.
    EXPECT_EQ(scene.space.collide(contacts, 0.01f), 4);
}

TEST(PhisicsBroadPhase, ANewShapeOrNewBoundsAreQueriedOnlyAfterAStepAndASync)
{
    World world(16, false);
    RadixSpace space(&world);
    Box* box = space.createBox(2, 2, 2);
    box->setPosition(Vector3(0, 0, 5));
    // The ray starts at z = 10 and heads for the origin.
    Ray ray(Vector3(0, 0, 10), Vector3());
    RayCastHit hit;
    space.sync();
    // After only a sync, the new box is not found.
    EXPECT_EQ(space.rayCastClosest(ray, hit, -1, ~0u, nullptr), nullptr);
    space.updateFromBodies();
    space.sync();
    // After a step and a sync the box is found. Its near face is at z = 5 + 1 = 6, which is 4 from
    // the ray's start.
    EXPECT_EQ(space.rayCastClosest(ray, hit, -1, ~0u, nullptr), box);
    EXPECT_FLOAT_EQ(hit.distance, 4.0f);
    EXPECT_EQ(hit.shape, box);
    // A second synchronisation without a step keeps the tree it found.
    space.sync();
    EXPECT_EQ(space.rayCastClosest(ray, hit, -1, ~0u, nullptr), box);

    const float bounds[6] = { -100, 100, -100, 100, -100, 100 };
    space.setBounds(bounds, 3, 3, 3);
    // New bounds drop the box from what a ray cast finds, until a step and a sync have both run
    // again.
    EXPECT_EQ(space.rayCastClosest(ray, hit, -1, ~0u, nullptr), nullptr);
    space.updateFromBodies();
    EXPECT_EQ(space.rayCastClosest(ray, hit, -1, ~0u, nullptr), nullptr);
    space.sync();
    EXPECT_EQ(space.rayCastClosest(ray, hit, -1, ~0u, nullptr), box);
    EXPECT_EQ(space.numRaycastClosest, 1);
    space.sync();
    EXPECT_EQ(space.rayCastClosest(ray, hit, -1, ~0u, nullptr), box);
}

TEST(PhisicsOctree, AShapeShrinkingBelowHalfItsNodeMovesDown)
{
    const float bounds[6] = { 0, 16, 0, 16, 0, 16 };
    // With -1 passed, the tree reports a y depth of 3.
    Octree tree(bounds, 3, -1, -1, 0);
    EXPECT_EQ(tree.depthY, 3);
    Box box(6, 6, 6);
    box.simulationPlacement.position = Vector3(3.5f, 3.5f, 3.5f);
    box.updateAABB(true);
    // A box 6 wide in a 16 cube lands at depth 1, whose nodes are 8 wide.
    tree.update(&box);
    OctreeNode* node = Octree::nodeOf(&box, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->depth, 1);
    EXPECT_EQ(tree.root->subtreeCount, 1);

    // Shrunk to 3 wide, below half its node, the box moves down to depth 2.
    box.size[0] = box.size[1] = box.size[2] = 3.0f;
    box.updateAABB(true);
    tree.update(&box);
    EXPECT_EQ(Octree::nodeOf(&box, 0)->depth, 2);
    // The depth-1 node still counts the box in its subtree but no longer holds it.
    EXPECT_EQ(node->subtreeCount, 1);
    EXPECT_TRUE(node->shapes.empty());

    // Outside the root: kept in the root, still found, even by a query
    // beyond the root's loose box.
    box.simulationPlacement.position = Vector3(50, 50, 50);
    box.updateAABB(true);
    // The game placement is copied too, since queries test the game box.
    box.gamePlacement = box.simulationPlacement;
    tree.update(&box);
    // A shape outside the root's bounds is kept in the root.
    EXPECT_EQ(Octree::nodeOf(&box, 0), tree.root.get());
    std::vector<Shape*> out;
    const float query[6] = { 45, 55, 45, 55, 45, 55 };
    // The query lies beyond the root's loose box and still finds the shape kept there.
    tree.queryBox(query, out, nullptr);
    EXPECT_EQ(out, std::vector<Shape*> { &box });
    out.clear();
    tree.querySegment(Vector3(40, 50, 50), Vector3(20, 0, 0), out);
    EXPECT_EQ(out, std::vector<Shape*> { &box });

    // Clearing detaches the shape from its node and empties the root.
    tree.clear();
    EXPECT_EQ(Octree::nodeOf(&box, 0), nullptr);
    EXPECT_EQ(tree.root->subtreeCount, 0);
}

TEST(PhisicsOctree, AQueryHoldingALooseBoxTakesItsSubtreeUntestedButAsksTheListener)
{
    const float bounds[6] = { 0, 16, 0, 16, 0, 16 };
    Octree tree(bounds, 2, 2, 2, 1);
    Box box(1, 1, 1);
    box.simulationPlacement.position = Vector3(2, 2, 2);
    box.updateAABB(true);
    tree.update(&box);
    // A 1-wide box sits at depth 2, whose nodes are 4 wide.
    ASSERT_EQ(Octree::nodeOf(&box, 1)->depth, 2);
    // The game box lies elsewhere: only the loose-box rule takes it.
    box.gamePlacement.position = Vector3(40, 40, 40);
    // The game box moves to 40, away from every query below.
    box.updateAABB(false);

    struct Counting : OctreeListener {
        int visits = 0;
        bool answer = true;
        bool visit(Shape*) override
        {
            ++visits;
            return answer;
        }
    } listener;
    std::vector<Shape*> out;
    // This box holds the depth-2 node's whole loose box, so its shapes are taken without testing
    // their own boxes, which would fail.
    const float holding[6] = { -3, 9, -3, 9, -3, 9 };
    tree.queryBox(holding, out, &listener);
    EXPECT_EQ(out.size(), 1u);
    // The listener is still asked once per shape taken this way.
    EXPECT_EQ(listener.visits, 1);
    listener.answer = false;
    out.clear();
    // A false answer from the listener leaves the shape out.
    tree.queryBox(holding, out, &listener);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(listener.visits, 2);

    // This box only partly covers the loose box, so the shape's own game box at 40 is tested and
    // fails.
    const float partial[6] = { 1, 9, 1, 9, 1, 9 };
    tree.queryBox(partial, out, nullptr);
    EXPECT_TRUE(out.empty());
}

TEST(PhisicsOctree, QueriesEqualALinearScan)
{
    World world(16, false);
    RadixSpace space(&world);
    const float bounds[6] = { -64, 64, -64, 64, -64, 64 };
    // Coordinates up to ±70 put some boxes outside the ±64 bounds, and so at the root.
    space.setBounds(bounds, 4, 3, 4);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-70.0f, 70.0f);
    std::uniform_real_distribution<float> extent(0.1f, 20.0f);
    for (int i = 0; i < 300; ++i) {
        Box* box = space.createBox(extent(random), extent(random), extent(random));
        box->setPosition(Vector3(coordinate(random), coordinate(random), coordinate(random)));
        box->setCollisionGroupID(i % 3);
    }
    // A sync, a step and another sync, the order a new shape needs before the tree can find it.
    space.sync();
    space.updateFromBodies();
    space.sync();
    ASSERT_EQ(space.queryTree()->root->subtreeCount, 300);

    physics_test::PlainSpace linear;
    for (int q = 0; q < 100; ++q) {
        const Vector3 centre(coordinate(random), coordinate(random), coordinate(random));
        const float half = extent(random);
        const float box[6] = { centre.x - half, centre.x + half, centre.y - half, centre.y + half,
            centre.z - half, centre.z + half };
        std::vector<Shape*> fromTree;
        space.queryTree()->queryBox(box, fromTree, nullptr);
        std::vector<Shape*> scanned;
        // The linear scan tests each live shape's game box, as the tree query does.
        for (Shape* shape : space.liveShapes) {
            if (overlapAABB(shape->gamePlacement.aabb, box)) {
                scanned.push_back(shape);
            }
        }
        std::sort(fromTree.begin(), fromTree.end());
        EXPECT_EQ(fromTree, scanned.empty() ? scanned : (std::sort(scanned.begin(), scanned.end()), scanned));

        // Axis-aligned boxes: their own test agrees with their boxes.
        std::vector<Shape*> overlapping;
        // Mask 0b011 admits groups 0 and 1 only, and the return value is true exactly when
        // something was found.
        EXPECT_EQ(space.overlapAABB(box, overlapping, 0b011, ~0u), !overlapping.empty());
        std::vector<Shape*> expected;
        for (Shape* shape : scanned) {
            // Group 2 is excluded, as the mask sets only bits 0 and 1.
            if (shape->collisionGroup != 2) {
                expected.push_back(shape);
            }
        }
        std::sort(overlapping.begin(), overlapping.end());
        EXPECT_EQ(overlapping, expected);

        Ray ray(Vector3(coordinate(random), coordinate(random), coordinate(random)), centre);
        RayCastHit treeHit;
        RayCastHit scanHit;
        Shape* viaTree = space.rayCastClosest(ray, treeHit, -1, ~0u, nullptr);
        // Calling the Space base directly gives the scan result to compare with the tree's.
        Shape* viaScan = space.Space::rayCastClosest(ray, scanHit, -1, ~0u, nullptr);
        EXPECT_EQ(viaTree, viaScan) << q;
        EXPECT_FLOAT_EQ(treeHit.distance, scanHit.distance) << q;
    }
    // One counted box overlap per query.
    EXPECT_EQ(space.numAABBOverlap, 100);
}

TEST(PhisicsOctree, SphereQueriesTestTheShapeAndAskTheFilter)
{
    World world(16, false);
    RadixSpace space(&world);
    Sphere* ball = space.createSphere(1.0f);
    // The sphere's nearest surface point is 2 from the origin, inside the query radius of 2.5.
    ball->setPosition(Vector3(3, 0, 0));
    Box* box = space.createBox(1, 1, 1);
    // The box's nearest corner, at (1.8, 1.8), is about 2.55 from the origin; the query's bounding
    // box reaches it, but the sphere test rejects it.
    box->setPosition(Vector3(2.3f, 2.3f, 0));
    space.sync();
    space.updateFromBodies();
    space.sync();

    std::vector<Shape*> out;
    // The query box reaches the box's corner; the sphere itself does not.
    EXPECT_TRUE(space.overlapSphere(Vector3(), 2.5f, out, -1, ~0u, nullptr));
    EXPECT_EQ(out, std::vector<Shape*> { ball });

    struct Refusing : OverlapFilter {
        int asked = 0;
    } refusing;
    // The filter counts its calls through the Refusing object and rejects every shape.
    refusing.accept = [](OverlapFilter* filter, Shape*, const Contact&) {
        ++static_cast<Refusing*>(filter)->asked;
        return false;
    };
    out.clear();
    EXPECT_FALSE(space.overlapSphere(Vector3(), 2.5f, out, -1, ~0u, &refusing));
    // Only the sphere passes the shape test, so the filter is asked once; its refusal makes the
    // query return false with nothing found.
    EXPECT_EQ(refusing.asked, 1);
    // Both overlapSphere calls are counted, the refused one included.
    EXPECT_EQ(space.numSphereOverlap, 2);
}
