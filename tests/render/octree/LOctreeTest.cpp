// The loose octree: where entries land, how they move and leave, what each
// query finds (checked against a plain loop over every entry), and the
// fixed size of a query's result.
#include "render/octree/LOctree.h"

#include "foundation/log/Log.h"
#include "foundation/math/BoxTests.h"
#include "render/camera/CGameCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// A bare Visible: the constructor sets only centre, radius and category, the fields the octree
// places and tests by. The default category 0 is picked by mask bit 1u << 0, which is why most
// queries here use mask 1.
struct Entry : Scene::Visible {
    Entry(const Vector3& at, float r, int32_t kind = 0)
    {
        centre = at;
        radius = r;
        category = kind;
    }
};

// A 1024-unit cube from the origin. At depth 6 a deepest cell is 1024 / 2^6 = 16 units wide, which
// gives the cell [0, 16] that the first test expects.
const BoxRanges kMap { 0, 1024, 0, 1024, 0, 1024 };

// Copies the first count pointers and sorts them by address, so the order in which a query walks
// the tree never matters when it is compared with bruteForce.
std::vector<Scene::Visible*> found(const Scene::VisibleQueryResult& result)
{
    std::vector<Scene::Visible*> list(result.entries, result.entries + result.count);
    std::sort(list.begin(), list.end());
    return list;
}

// The reference answer: each entry whose category bit is set in mask and that passes test. It is
// sorted by address like found, so the two vectors compare element by element.
template <class Test>
std::vector<Scene::Visible*> bruteForce(
    const std::vector<std::unique_ptr<Entry>>& entries, uint32_t mask, Test test)
{
    std::vector<Scene::Visible*> list;
    for (const std::unique_ptr<Entry>& e : entries) {
        if ((mask & (1u << e->category)) != 0 && test(*e)) {
            list.push_back(e.get());
        }
    }
    std::sort(list.begin(), list.end());
    return list;
}

// The entries a node holds of one category, in the node's order.
std::vector<Scene::Visible*> slotsOf(const LOctreeNode& node, int32_t category)
{
    std::vector<Scene::Visible*> list;
    // A category's run starts at slotBegin(category) and stops before slotEnds[category], so
    // reading one run never touches a neighbouring category's slots.
    for (uint32_t i = node.slotBegin(category); i < node.slotEnds[static_cast<size_t>(category)]; ++i) {
        list.push_back(node.slots[i].entry);
    }
    return list;
}

// A camera over the map looking down at an angle, seeing about a tenth of it.
Frustum viewOverTheMap()
{
    CGameCamera camera;
    camera.setAspect(1.0f);
    camera.setNearFar(1.0f, 600.0f);
    camera.setFov(0.6f);
    camera.updateProjection();
    // The entries of MasksSelectCategories, near (420, 10, 420), lie under this view of the point
    // (420, 0, 420).
    camera.setLookAt(Vector3(300, 500, 200), Vector3(420, 0, 420), Vector3(0, 1, 0));
    return camera.getFrustum();
}

} // namespace

TEST(LOctree, EntriesLandInTheDeepestCellThatHoldsThem)
{
    // The three entries share a centre and differ only in radius, so the radius alone decides how
    // deep each one lands among the 16-unit leaf cells.
    Scene::LOctree octree(kMap, 6);
    Entry small(Vector3(10, 10, 10), 1);
    Entry huge(Vector3(10, 10, 10), 300);
    Entry half(Vector3(10, 10, 10), 256);
    octree.insert(&small);
    octree.insert(&huge);
    octree.insert(&half);

    ASSERT_NE(small.node, nullptr);
    EXPECT_EQ(small.node->depth, 6u);
    EXPECT_EQ(small.node->tight.x0, 0.0f);
    EXPECT_EQ(small.node->tight.x1, 16.0f);
    EXPECT_EQ(small.node->tight.z1, 16.0f);
    // Radius 300 fits no child of the root. Radius 256 still fits a 512-unit depth-1 cell but
    // nothing deeper.
    EXPECT_EQ(huge.node, &octree.getRoot());
    EXPECT_EQ(half.node->depth, 1u);
    // subtreeCounts take in every descendant: the root counts all three entries, while the leaf's
    // parent counts only the small one.
    EXPECT_EQ(octree.getRoot().subtreeCounts[0], 3);
    EXPECT_EQ(small.node->parent->subtreeCounts[0], 1);
}

TEST(LOctree, CentrePlaneGoesToTheLowerHalf)
{
    Scene::LOctree octree(kMap, 1);
    // x sits exactly on the 512 split plane, while y = 700 is plainly above it and z = 100 below
    // it, so only x tests the tie rule.
    Entry onPlane(Vector3(512, 700, 100), 1);
    octree.insert(&onPlane);
    ASSERT_EQ(onPlane.node->depth, 1u);
    EXPECT_EQ(onPlane.node, octree.getRoot().children[2]); // x low, y high, z low
    EXPECT_EQ(onPlane.node->tight.x1, 512.0f);
    EXPECT_EQ(onPlane.node->tight.y0, 512.0f);
}

TEST(LOctree, EntriesOutsideTheBoundsStayInTheRoot)
{
    Scene::LOctree octree(kMap, 6);
    Entry outside(Vector3(-50, 10, 10), 1);
    octree.insert(&outside);
    // x = -50 lies outside kMap, so no child can hold the entry and it stays in the root, here and
    // again after it moves further out.
    EXPECT_EQ(outside.node, &octree.getRoot());
    outside.centre = Vector3(-60, 10, 10);
    octree.update(&outside);
    EXPECT_EQ(outside.node, &octree.getRoot());
    // Coming into the map it sinks to its cell; leaving it, back to the root.
    outside.centre = Vector3(30, 30, 30);
    octree.update(&outside);
    EXPECT_EQ(outside.node->depth, 6u);
    outside.centre = Vector3(2000, 30, 30);
    octree.update(&outside);
    EXPECT_EQ(outside.node, &octree.getRoot());
    // After four updates the root still counts the entry once, so moving between the root and a
    // leaf never counts it twice.
    EXPECT_EQ(octree.getRoot().subtreeCounts[0], 1);
}

TEST(LOctree, UpdateMovesOnlyWhatLeftOrCouldSink)
{
    Scene::LOctree octree(kMap, 6);
    Entry moving(Vector3(10, 10, 10), 1);
    octree.insert(&moving);
    LOctreeNode* cell = moving.node;
    moving.centre = Vector3(12, 11, 9);
    octree.update(&moving);
    EXPECT_EQ(moving.node, cell);
    // Queries test the sphere of the last update, also within one cell.
    auto result = std::make_unique<Scene::VisibleQueryResult>();
    // A 1-unit box around the new centre (12, 11, 9). The old sphere only reached x = 11, so a hit
    // shows the query uses the updated centre.
    octree.queryBox(BoxRanges { 11.5f, 12.5f, 10.5f, 11.5f, 8.5f, 9.5f }, 1u, *result);
    EXPECT_EQ(result->count, 1);
    moving.radius = 2;
    octree.update(&moving);
    result->clear();
    // Worked: the box starts at x = 13.5, which is 1.5 from the centre. Radius 1 stops at 13 and
    // radius 2 reaches 14, so only the updated radius finds the entry.
    octree.queryBox(BoxRanges { 13.5f, 14.5f, 10.5f, 11.5f, 8.5f, 9.5f }, 1u, *result);
    EXPECT_EQ(result->count, 1);
    moving.centre = Vector3(40, 11, 9);
    octree.update(&moving);
    EXPECT_NE(moving.node, cell);
    // x = 40 falls in the 16-unit cell [32, 48].
    EXPECT_EQ(moving.node->tight.x0, 32.0f);
    // Grown past its cell it rises; shrunk again it sinks.
    moving.radius = 20;
    octree.update(&moving);
    // With radius 20 the entry is expected at depth 4, whose cells are 64 units wide.
    EXPECT_EQ(moving.node->depth, 4u);
    moving.radius = 1;
    octree.update(&moving);
    EXPECT_EQ(moving.node->depth, 6u);
    // The first cell has emptied and the root still counts the one entry.
    EXPECT_EQ(cell->subtreeCounts[0], 0);
    EXPECT_EQ(octree.getRoot().subtreeCounts[0], 1);
}

TEST(LOctree, RemoveKeepsTheOthersInSwappedOrder)
{
    // Depth 0 keeps every entry in the root, so one node's slot order can be read directly.
    Scene::LOctree octree(kMap, 0);
    Entry first(Vector3(1, 1, 1), 1);
    Entry second(Vector3(2, 2, 2), 1);
    Entry third(Vector3(3, 3, 3), 1);
    Entry never(Vector3(4, 4, 4), 1);
    for (Entry* e : { &first, &second, &third }) {
        octree.insert(e);
    }
    // Removing an entry that was never inserted, and inserting one twice, must both leave the
    // count at 3.
    octree.remove(&never);
    octree.insert(&first); // already in: nothing
    EXPECT_EQ(octree.getRoot().subtreeCounts[0], 3);
    octree.remove(&first);
    EXPECT_EQ(first.node, nullptr);
    // Removal moves the run's last entry into the freed slot: [first, second, third] becomes
    // [third, second].
    EXPECT_EQ(slotsOf(octree.getRoot(), 0), (std::vector<Scene::Visible*> { &third, &second }));
    EXPECT_EQ(octree.getRoot().subtreeCounts[0], 2);
}

// One node holds the entries of every category in one array, category by
// category: inserts and removes in any order keep each category's run exact.
TEST(LOctree, ANodeKeepsEachCategorysEntriesApart)
{
    Scene::LOctree octree(kMap, 0);
    std::vector<std::unique_ptr<Entry>> entries;
    // Per category: 0 has three entries, 1 has four, 2 has three and 3 has five, fifteen in all.
    const int32_t kinds[] = { 3, 1, 3, 0, 2, 1, 0, 3, 2, 2, 1, 0, 3, 3, 1 };
    for (int32_t kind : kinds) {
        entries.push_back(std::make_unique<Entry>(Vector3(10, 10, 10), 1, kind));
        octree.insert(entries.back().get());
    }
    // From the first category, a middle one, the last and one emptied.
    for (size_t index : { 3u, 1u, 12u, 4u, 8u, 9u, 0u }) {
        // Indices 4, 8 and 9 are all of category 2. What survives is two entries of category 0,
        // three of 1 and three of 3.
        octree.remove(entries[index].get());
    }
    const LOctreeNode& root = octree.getRoot();
    for (int32_t c = 0; c < Scene::Visible::kCategoryCount; ++c) {
        SCOPED_TRACE(c);
        std::vector<Scene::Visible*> expected;
        for (const std::unique_ptr<Entry>& e : entries) {
            if (e->isInserted() && e->category == c) {
                expected.push_back(e.get());
            }
        }
        std::vector<Scene::Visible*> held = slotsOf(root, c);
        std::sort(expected.begin(), expected.end());
        std::sort(held.begin(), held.end());
        EXPECT_EQ(held, expected);
        // The root's count must equal the survivors, so removals keep the counts and the runs in
        // step.
        EXPECT_EQ(root.subtreeCounts[static_cast<size_t>(c)], static_cast<int32_t>(expected.size()));
    }
    // The emptied category finds nothing where all the others are.
    const BoxRanges around { 0, 20, 0, 20, 0, 20 };
    Scene::VisibleQueryResult result;
    // Mask 4 is 1u << 2, which selects only the emptied category 2.
    octree.queryBox(around, 4, result);
    EXPECT_EQ(result.count, 0);
    octree.queryBox(around, 15, result);
    // Mask 15 takes all four categories, 2 + 3 + 3 survivors.
    EXPECT_EQ(result.count, 8);
}

TEST(LOctree, CategoryChangedWhileInsertedLeavesTrueCounts)
{
    Scene::LOctree octree(kMap, 6);
    Entry tree(Vector3(100, 5, 100), 2, 3);
    octree.insert(&tree);
    // The category changes between insert and remove. Zero counts for both 3 and 0 mean remove
    // undoes the insert under the category it was made with.
    tree.category = 0;
    octree.remove(&tree);
    EXPECT_EQ(octree.getRoot().subtreeCounts[3], 0);
    EXPECT_EQ(octree.getRoot().subtreeCounts[0], 0);
    Scene::VisibleQueryResult result;
    octree.queryAll(result);
    EXPECT_EQ(result.count, 0);
}

TEST(LOctree, BadCategoriesAndDepthsAreRefused)
{
    QCC::LogCapture log;
    // Depth 40 is clamped to kMaxDepth and -2 to 0; both the depth and the refused category are
    // reported in the captured log.
    Scene::LOctree deep(kMap, 40);
    EXPECT_EQ(deep.getDepth(), Scene::LOctree::kMaxDepth);
    EXPECT_EQ(Scene::LOctree(kMap, -2).getDepth(), 0);
    Entry odd(Vector3(10, 10, 10), 1, 4);
    // Category 4 is refused, and the entry keeps a null node.
    deep.insert(&odd);
    EXPECT_EQ(odd.node, nullptr);
    EXPECT_TRUE(log.contains("category 4"));
    EXPECT_TRUE(log.contains("depth of 40"));
}

TEST(LOctree, DestroyedEntriesLeaveTheTree)
{
    Scene::LOctree octree(kMap, 6);
    Entry staying(Vector3(10, 10, 10), 1);
    octree.insert(&staying);
    {
        Entry going(Vector3(11, 10, 10), 1);
        octree.insert(&going);
    }
    // going was destroyed at the end of the block while still inserted, and the query shows the
    // tree no longer holds it.
    Scene::VisibleQueryResult result;
    octree.queryAll(result);
    ASSERT_EQ(result.count, 1);
    EXPECT_EQ(result.entries[0], &staying);
}

TEST(LOctree, MasksSelectCategories)
{
    Scene::LOctree octree(kMap, 6);
    std::vector<std::unique_ptr<Entry>> entries;
    for (int32_t c = 0; c < 4; ++c) {
        // Categories 0 to 3 sit at z 420 to 450, all inside the view, so only the mask decides
        // what is found.
        entries.push_back(std::make_unique<Entry>(Vector3(420, 10, 420 + 10.0f * c), 2, c));
        octree.insert(entries.back().get());
    }
    const Frustum view = viewOverTheMap();
    Scene::VisibleQueryResult trees;
    // Mask 8 is 1u << 3, category 3 alone; 0 selects nothing and 0xF selects all four.
    octree.queryFrustum(view, 8, trees);
    ASSERT_EQ(trees.count, 1);
    EXPECT_EQ(trees.entries[0]->category, 3);
    Scene::VisibleQueryResult none;
    octree.queryFrustum(view, 0, none);
    EXPECT_EQ(none.count, 0);
    Scene::VisibleQueryResult all;
    octree.queryFrustum(view, 0xF, all);
    EXPECT_EQ(all.count, 4);
}

TEST(LOctree, ResultsStopAtTheirCapacity)
{
    Scene::LOctree octree(kMap, 6);
    std::vector<std::unique_ptr<Entry>> entries;
    // kCapacity + 1 small entries in rows of 64, one unit apart and all inside the query box, so
    // exactly one does not fit.
    for (int i = 0; i < Scene::VisibleQueryResult::kCapacity + 1; ++i) {
        entries.push_back(std::make_unique<Entry>(
            Vector3(100.0f + static_cast<float>(i % 64), 10, 100.0f + static_cast<float>(i / 64)), 0.5f));
        octree.insert(entries.back().get());
    }
    auto result = std::make_unique<Scene::VisibleQueryResult>();
    octree.queryBox(BoxRanges { 0, 400, 0, 400, 0, 400 }, 1, *result);
    EXPECT_EQ(result->count, Scene::VisibleQueryResult::kCapacity);
    // queryAll on the already full result still stops at kCapacity.
    octree.queryAll(*result);
    EXPECT_EQ(result->count, Scene::VisibleQueryResult::kCapacity);
}

TEST(LOctree, QueriesFindWhatAPlainLoopFinds)
{
    Scene::LOctree octree(kMap, 6);
    // A fixed seed makes failures repeat. Heights are scaled by 0.1 to lie between 0.1 and 102.3,
    // and i % 4 puts 2500 entries in each category.
    std::mt19937 random(1917);
    std::uniform_real_distribution<float> place(1.0f, 1023.0f);
    std::uniform_real_distribution<float> size(0.25f, 12.0f);
    std::vector<std::unique_ptr<Entry>> entries;
    for (int i = 0; i < 10000; ++i) {
        entries.push_back(std::make_unique<Entry>(
            Vector3(place(random), place(random) * 0.1f, place(random)), size(random), i % 4));
        octree.insert(entries.back().get());
    }
    const Frustum view = viewOverTheMap();
    const BoxRanges box { 600, 760, 0, 60, 100, 400 };
    const Vector3 centre(200, 40, 800);
    const float reach = 120.0f;
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (uint32_t mask : { 1u, 9u, 15u }) {
            auto result = std::make_unique<Scene::VisibleQueryResult>();
            octree.queryFrustum(view, mask, *result);
            // A truncated result would differ from the loop only because of its capacity, so the
            // frustum count must stay below kCapacity.
            ASSERT_LT(result->count, Scene::VisibleQueryResult::kCapacity);
            EXPECT_EQ(found(*result), bruteForce(entries, mask, [&](const Entry& e) {
                return isSphereInFrustum(view, e.centre, e.radius);
            }));
            // Cleared before each query, so found compares one query's entries alone.
            result->clear();
            octree.queryBox(box, mask, *result);
            EXPECT_EQ(found(*result), bruteForce(entries, mask, [&](const Entry& e) {
                return sphereOverlapsBox(box, e.centre, e.radius);
            }));
            result->clear();
            octree.querySphere(centre, reach, mask, *result);
            EXPECT_EQ(found(*result), bruteForce(entries, mask, [&](const Entry& e) {
                // Touching counts: an entry is found when its centre lies within reach plus its
                // own radius.
                return (e.centre - centre).length() <= reach + e.radius;
            }));
        }
    };
    check("inserted");
    std::uniform_real_distribution<float> step(-30.0f, 30.0f);
    // Each entry moves up to 30 units in x and z, clamped to 1..1023 so it stays on the map. Some
    // entries stay in their cell and others change cells.
    for (std::unique_ptr<Entry>& e : entries) {
        e->centre = Vector3(std::clamp(e->centre.x + step(random), 1.0f, 1023.0f), e->centre.y,
            std::clamp(e->centre.z + step(random), 1.0f, 1023.0f));
        octree.update(e.get());
    }
    check("moved");
    // Removes every third entry, 3334 of 10000. The erase then drops them from the list, so
    // bruteForce sees only what the tree holds.
    for (size_t i = 0; i < entries.size(); i += 3) {
        octree.remove(entries[i].get());
    }
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const auto& e) { return !e->isInserted(); }),
        entries.end());
    check("thinned");

    auto all = std::make_unique<Scene::VisibleQueryResult>();
    octree.queryAll(*all);
    // 6666 entries remain, so the count is that or kCapacity, whichever is smaller.
    EXPECT_EQ(all->count,
        std::min<int32_t>(static_cast<int32_t>(entries.size()), Scene::VisibleQueryResult::kCapacity));
    // clear leaves every entry not inserted, the counts at zero and queryAll empty.
    octree.clear();
    EXPECT_FALSE(entries.front()->isInserted());
    EXPECT_EQ(octree.getRoot().subtreeCounts[0], 0);
    all->clear();
    octree.queryAll(*all);
    EXPECT_EQ(all->count, 0);
}
