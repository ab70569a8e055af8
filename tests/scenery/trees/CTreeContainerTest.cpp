// The container of a map's trees: the lists by kind, the octree, the
// visible set every 0.3 s, explosions, tanks, the eraser and the ground.
#include "scenery/trees/CTreeContainer.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/math/RandomTables.h"
#include "physics/PhysicObject.h"
#include "scenery/landscape/CLandscapeGrid.h"

#include "scenery/trees/TreeTestHelpers.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

using testing_support::TreeScene;

namespace {

// Each test builds a fresh TreeScene; container is declared after trees so that it binds to the
// container the scene has already built.
class CTreeContainerTest : public ::testing::Test {
protected:
    TreeScene trees;
    CTreeContainer& container = *trees.container;
};

} // namespace

TEST_F(CTreeContainerTest, TreesGoIntoTheListOfTheirKindAndUnknownTypesAreRefused)
{
    // In the helper catalogue, ids 1, 2 and 3 are kinds 0, 1 and 2, so each lands alone in its
    // kind's list; id 99 has no entry, so createTree returns null.
    EXPECT_NE(trees.plant(1, Vector3(0, 0, -10)), nullptr);
    EXPECT_NE(trees.plant(2, Vector3(0, 0, -20)), nullptr);
    EXPECT_NE(trees.plant(3, Vector3(0, 0, -30)), nullptr);
    EXPECT_EQ(trees.plant(99, Vector3()), nullptr);
    EXPECT_EQ(container.getList(0).size(), 1u);
    EXPECT_EQ(container.getList(1).size(), 1u);
    EXPECT_EQ(container.getList(2).size(), 1u);
    CTacticTree* first = container.getList(0)[0];
    EXPECT_TRUE(first->isInserted());
    EXPECT_EQ(first->radius, 160.0f);
    ASSERT_NE(first->getType(), nullptr);
    EXPECT_TRUE(first->getType()->meshLod[0]) << "the models load with the first tree";

    CTreeType refused;
    refused.kind = 3;
    CTacticTree orphan(nullptr, Vector3(), 99);
    EXPECT_FALSE(container.addTree(&orphan));
}

TEST_F(CTreeContainerTest, RemovingFromTheMiddleKeepsTheIndices)
{
    CTacticTree* a = trees.plant(1, Vector3(0, 0, -10));
    CTacticTree* b = trees.plant(1, Vector3(0, 0, -20));
    CTacticTree* c = trees.plant(1, Vector3(0, 0, -30));
    ASSERT_NE(c, nullptr);
    // Removing b from the middle keeps a before c, moves c's listIndex from 2 to 1 and leaves the
    // refresh timer at -1.
    container.removeTree(b);
    ASSERT_EQ(container.getList(0).size(), 2u);
    EXPECT_EQ(container.getList(0)[0], a);
    EXPECT_EQ(container.getList(0)[1], c);
    EXPECT_EQ(c->listIndex, 1);
    EXPECT_EQ(container.getRefreshTimer(), -1.0f);
    std::vector<CTacticTree*> all;
    container.getAllTrees(all);
    EXPECT_EQ(all.size(), 2u);
}

TEST_F(CTreeContainerTest, TheVisibleSetIsRenewedEveryThreeTenthsOfASecond)
{
    // Two trees 100 units ahead of the camera, which sits at the origin looking along -z, are in
    // view; the one at z = 500 is behind it.
    trees.plant(1, Vector3(0, 0, -100));
    trees.plant(3, Vector3(10, 0, -100));
    trees.plant(1, Vector3(0, 0, 500)); // behind the camera
    container.update(0.1f);
    EXPECT_EQ(container.getVisible().count, 2);
    EXPECT_NEAR(container.getRefreshTimer(), 0.3f, 1e-6f);
    // The first update renewed the set and restarted the timer at 0.3. The next 0.1 leaves 0.2,
    // and 0.2 - 0.25 falls below zero, so only the third update renews and counts this tree.
    trees.plant(1, Vector3(-10, 0, -100));
    container.update(0.1f);
    EXPECT_EQ(container.getVisible().count, 2) << "not renewed before 0.3 s";
    container.update(0.25f);
    EXPECT_EQ(container.getVisible().count, 3);
}

TEST_F(CTreeContainerTest, WhileSwitchedOffNothingMovesOrFalls)
{
    // SavedCVar restores the switch when the test ends.
    testing_support::SavedCVar switched(cv_tl_setVisibleAllTrees);
    CTacticTree* tree = trees.plant(1, Vector3(0, 0, -100));
    cv_tl_setVisibleAllTrees->setBool(false);
    const Matrix4 before = tree->getRenderMatrix();
    container.update(0.1f);
    EXPECT_EQ(tree->getRenderMatrix(), before);
    // With the switch off, update, explosion and removeTreesInRadius do nothing: the matrix is
    // unchanged, no explosion is reported and no tree is erased.
    EXPECT_FALSE(container.explosion(tree->getPosition(), 50.0f, false));
    EXPECT_EQ(container.removeTreesInRadius(tree->getPosition(), 50.0f, true), 0);
    EXPECT_EQ(container.treeCount(), 1u);
    cv_tl_setVisibleAllTrees->setBool(true);
    EXPECT_TRUE(container.isEnabled());
}

TEST_F(CTreeContainerTest, AnExplosionFellsTreesAtItsCentreAndRemovesGrass)
{
    CTacticTree* oak = trees.plant(1, Vector3(0, 0, -100));
    CTacticTree* poplar = trees.plant(2, Vector3(0, 0, -100));
    trees.plant(3, Vector3(5, 0, -100));
    CTacticTree* far = trees.plant(1, Vector3(300, 0, -100));
    // The uint16_t cast wraps each index past 65535; fixing the next four draws at 0.5 makes the
    // explosion's outcome the same on each run.
    g_randomFloatTable[static_cast<uint16_t>(g_randomFloatCursor + 1)] = 0.5f;
    g_randomFloatTable[static_cast<uint16_t>(g_randomFloatCursor + 2)] = 0.5f;
    g_randomFloatTable[static_cast<uint16_t>(g_randomFloatCursor + 3)] = 0.5f;
    g_randomFloatTable[static_cast<uint16_t>(g_randomFloatCursor + 4)] = 0.5f;
    // Felled trees lose kStanding but stay in their lists, so list 0 still holds the oak and the
    // far tree. The grass 5 units off is taken out of list 2.
    EXPECT_TRUE(container.explosion(Vector3(0, 0, -100), 50.0f, false));
    EXPECT_EQ(oak->getState() & CTacticTree::kStanding, 0);
    EXPECT_EQ(poplar->getState() & CTacticTree::kStanding, 0);
    EXPECT_NE(far->getState() & CTacticTree::kStanding, 0);
    EXPECT_TRUE(container.getList(2).empty()) << "grass is removed outright";
    EXPECT_EQ(container.getList(0).size(), 2u);
}

TEST_F(CTreeContainerTest, ATankFellsOnlyTheTreesMadeForItInsideItsBox)
{
    CTacticTree* oak = trees.plant(1, Vector3(1, 0, -100));
    CTacticTree* thorn = trees.plant(4, Vector3(-1, 0, -100));
    CTacticTree* aside = trees.plant(1, Vector3(8, 0, -100));
    PhysicObject tank;
    // The box spans x -3..3, covering the oak at 1 and the thorn at -1 but not the tree at 8; only
    // type 1 sets DamagedByTank, so the thorn of type 4 stays standing.
    tank.shapes.push_back(BoxRanges { -3, 3, 0, 2, -104, -96 });
    container.crushByTank(Vector3(0, 0, -100), tank);
    EXPECT_EQ(oak->getState() & CTacticTree::kStanding, 0);
    EXPECT_NE(thorn->getState() & CTacticTree::kStanding, 0) << "not damaged by tanks";
    EXPECT_NE(aside->getState() & CTacticTree::kStanding, 0) << "outside the box";

    PhysicObject shapeless;
    container.crushByTank(Vector3(-1, 0, -100), shapeless);
    EXPECT_NE(thorn->getState() & CTacticTree::kStanding, 0);
}

TEST_F(CTreeContainerTest, TreesDropToTheGroundAndAreFoundNearTheCursor)
{
    CTacticTree* tree = trees.plant(1, Vector3(3, 50, -3));
    CLandscapeGrid grid;
    ASSERT_TRUE(grid.setHeights(4, 4, std::vector<float>(16, 10.0f)));
    // dropTreesToGround moves the tree's position onto the grid height but leaves its render
    // matrix, whose y translation is still 50.
    container.dropTreesToGround(grid);
    EXPECT_EQ(tree->getPosition().y, grid.heightAt(3, -3));
    EXPECT_EQ(tree->getRenderMatrix().m[1][3], 50.0f) << "the matrices stay";

    // cursorMapPoint is static and shared by every container; a cursor 14 units from the tree
    // along z finds it, and one 16 units away finds none.
    CTreeContainer::cursorMapPoint = Vector3(3, 10, 11);
    std::vector<CTacticTree*> near;
    container.findTreesNearCursor(near);
    EXPECT_EQ(near.size(), 1u);
    CTreeContainer::cursorMapPoint = Vector3(3, 10, 13);
    near.clear();
    container.findTreesNearCursor(near);
    EXPECT_TRUE(near.empty());
}
