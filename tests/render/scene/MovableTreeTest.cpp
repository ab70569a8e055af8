/*
 * Tests MovableNode's parent-child transforms and MovableTree's ownership of nodes. A node
 * composes its local position and orientation with its parent's into a world position, orientation
 * and matrix, computed lazily behind world and matrix dirty flags. A change to a node flags its
 * whole subtree, and a read recomputes the node's ancestors along the way. The tree creates and
 * deletes nodes, refuses nodes it does not hold, and on deletion leaves the children as roots.
 */
#include "render/scene/MovableNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Half of a quarter turn in each component, so the quaternion turns 90 degrees about y.
const Quaternion kQuarterTurnY(0, std::sin(0.7853982f), 0, std::cos(0.7853982f));

} // namespace

TEST(MovableNode, ChildFollowsItsTurnedParent)
{
    MovableTree tree;
    MovableNode* root = tree.createNode(nullptr);
    MovableNode* child = tree.createNode(root);
    root->setPosition(Vector3(10, 0, 0));
    root->setOrientation(kQuarterTurnY);
    child->setPosition(Vector3(1, 0, 0));
    // The turn takes local (1, 0, 0) to (0, 0, -1); added to the parent's (10, 0, 0) that gives
    // (10, 0, -1).
    expectNear(child->getWorldPosition(), Vector3(10, 0, -1));
    const Quaternion& q = child->getWorldOrientation();
    EXPECT_NEAR(q.y, kQuarterTurnY.y, 1e-6f);
    EXPECT_NEAR(q.w, kQuarterTurnY.w, 1e-6f);

    const Matrix4& m = child->getWorldMatrix();
    // Translation sits in the last column, so the matrix acts on column vectors.
    EXPECT_NEAR(m.m[0][3], 10.0f, 1e-5f);
    EXPECT_NEAR(m.m[2][3], -1.0f, 1e-5f);
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_NEAR(m.m[0][2], 1.0f, 1e-6f); // local +z turns into +x
}

TEST(MovableNode, GrandparentMovesReachTheGrandchildLazily)
{
    MovableTree tree;
    MovableNode* a = tree.createNode(nullptr);
    MovableNode* b = tree.createNode(a);
    MovableNode* c = tree.createNode(b);
    c->setPosition(Vector3(0, 1, 0));
    expectNear(c->getWorldPosition(), Vector3(0, 1, 0));
    a->setPosition(Vector3(5, 0, 0));
    EXPECT_TRUE(c->isWorldDirty());
    expectNear(c->getWorldPosition(), Vector3(5, 1, 0));
    // Reading c's world position first recomputed its parent b, which is clean again.
    EXPECT_FALSE(b->isWorldDirty());
}

TEST(MovableNode, FreshNodeHasTheIdentityMatrix)
{
    MovableNode node;
    EXPECT_EQ(node.getWorldMatrix(), Matrix4::identity());
}

TEST(MovableNode, InvalidationMarksTheWholeSubtree)
{
    MovableTree tree;
    MovableNode* root = tree.createNode(nullptr);
    MovableNode* child = tree.createNode(root);
    MovableNode* grandchild = tree.createNode(child);
    grandchild->getWorldMatrix();
    EXPECT_FALSE(root->isWorldDirty());
    // Reading the grandchild's matrix left every node on its path clean.
    EXPECT_FALSE(grandchild->isMatrixDirty());
    root->setOrientation(kQuarterTurnY);
    EXPECT_TRUE(child->isWorldDirty());
    EXPECT_TRUE(grandchild->isWorldDirty());
    EXPECT_TRUE(grandchild->isMatrixDirty());
}

TEST(MovableNode, RemovingChildrenDetachesThem)
{
    MovableTree tree;
    MovableNode* parent = tree.createNode(nullptr);
    MovableNode* a = tree.createNode(parent);
    MovableNode* b = tree.createNode(parent);
    MovableNode* c = tree.createNode(parent);
    ASSERT_EQ(parent->getChildren(), (std::vector<MovableNode*> { a, b, c }));
    EXPECT_TRUE(parent->removeChild(b));
    // The remaining children keep their order, and the removed one loses its parent.
    EXPECT_EQ(parent->getChildren(), (std::vector<MovableNode*> { a, c }));
    EXPECT_EQ(b->getParent(), nullptr);
    // Once b is detached, a second removal finds nothing.
    EXPECT_FALSE(parent->removeChild(b));
    parent->removeAllChildren();
    EXPECT_TRUE(parent->getChildren().empty());
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(c->getParent(), nullptr);
}

TEST(MovableTree, DeletingAParentLeavesItsChildrenAsRoots)
{
    MovableTree tree;
    MovableNode* parent = tree.createNode(nullptr);
    MovableNode* child = tree.createNode(parent);
    parent->setPosition(Vector3(3, 0, 0));
    child->setPosition(Vector3(1, 0, 0));
    expectNear(child->getWorldPosition(), Vector3(4, 0, 0));
    ASSERT_TRUE(tree.deleteNode(parent));
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_TRUE(tree.contains(child));
    EXPECT_EQ(tree.nodeCount(), 1u);
    // As a root, the child's world position is just its local one.
    expectNear(child->getWorldPosition(), Vector3(1, 0, 0));
}

TEST(MovableTree, RefusesNodesOfAnotherTree)
{
    MovableTree first;
    MovableTree second;
    MovableNode* node = first.createNode(nullptr);
    MovableNode* other = second.createNode(nullptr);
    // A node held by another tree and a null pointer are both refused, and neither count changes.
    EXPECT_FALSE(second.deleteNode(node));
    EXPECT_FALSE(second.deleteNode(nullptr));
    EXPECT_EQ(first.nodeCount(), 1u);
    EXPECT_EQ(second.nodeCount(), 1u);
    EXPECT_TRUE(second.deleteNode(other));
    EXPECT_EQ(second.nodeCount(), 0u);
}

TEST(MovableTree, DeletionKeepsTheOrderOfTheOthers)
{
    MovableTree tree;
    MovableNode* root = tree.getRoot();
    MovableNode* a = tree.createNode(root);
    MovableNode* b = tree.createNode(root);
    MovableNode* c = tree.createNode(root);
    ASSERT_TRUE(tree.deleteNode(a));
    EXPECT_EQ(root->getChildren(), (std::vector<MovableNode*> { b, c }));
    // Emptying detaches the root's children and deletes every listed node
    // (parents before or after their children); the sanitizers watch it.
    MovableNode* grandchild = tree.createNode(b);
    grandchild->setPosition(Vector3(1, 1, 1));
    // The root's children list is read after clear, so clear empties it while the root stays in
    // place.
    tree.clear();
    EXPECT_EQ(tree.nodeCount(), 0u);
    EXPECT_TRUE(root->getChildren().empty());
}
