/*
 * Keeps each node's local placement as the source of truth and derives the world orientation,
 * position and matrix only when they are read, using two dirty flags that writes and re-parenting
 * raise across the subtree. A read walks up to the first clean ancestor and computes downward from
 * there, and the matrix is rebuilt from those refreshed world values. The tree owns its nodes
 * through unique pointers. Parent and child links are plain pointers, which each node's destructor
 * unhooks on both sides.
 */
#include "render/scene/MovableNode.h"

#include <algorithm>

namespace {

constexpr size_t kChildrenReserve = 5;
constexpr size_t kTreeReserve = 10000;

} // namespace

MovableNode::MovableNode()
{
    m_children.reserve(kChildrenReserve);
}

MovableNode::~MovableNode()
{
    // Children must lose their parent pointer first: they outlive this node and would otherwise
    // read freed memory when next updated.
    removeAllChildren();
    if (m_parent != nullptr) {
        m_parent->removeChild(this);
    }
}

void MovableNode::setPosition(const Vector3& position)
{
    m_localPosition = position;
    invalidate();
}

void MovableNode::setOrientation(const Quaternion& orientation)
{
    m_localOrientation = orientation;
    invalidate();
}

void MovableNode::rotate(const Quaternion& q)
{
    m_localOrientation = q * m_localOrientation;
    invalidate();
}

const Vector3& MovableNode::getWorldPosition()
{
    updateWorldTransform();
    return m_worldPosition;
}

const Quaternion& MovableNode::getWorldOrientation()
{
    updateWorldTransform();
    return m_worldOrientation;
}

const Matrix4& MovableNode::getWorldMatrix()
{
    // The matrix has its own flag because updateWorldTransform clears only the world flag, while
    // invalidate raises both.
    if (!m_matrixDirty) {
        return m_worldMatrix;
    }
    // Starting from identity leaves the bottom row as 0 0 0 1 before the rotation and translation
    // are written over it.
    m_worldMatrix = Matrix4::identity();
    updateWorldTransform();
    const Matrix3 rotation = m_worldOrientation.toMatrix3();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m_worldMatrix.m[r][c] = rotation.m[r][c];
        }
    }
    m_worldMatrix.m[0][3] = m_worldPosition.x;
    m_worldMatrix.m[1][3] = m_worldPosition.y;
    m_worldMatrix.m[2][3] = m_worldPosition.z;
    m_matrixDirty = false;
    return m_worldMatrix;
}

void MovableNode::updateWorldTransform()
{
    if (!m_worldDirty) {
        return;
    }
    // The flag is cleared before recursing, and the parent's own check ends the upward walk at the
    // first clean ancestor.
    m_worldDirty = false;
    if (m_parent == nullptr) {
        m_worldOrientation = m_localOrientation;
        m_worldPosition = m_localPosition;
        return;
    }
    m_parent->updateWorldTransform();
    m_worldOrientation = m_parent->m_worldOrientation * m_localOrientation;
    // For example, a parent at (10, 0, 0) with identity orientation places a child at local (1, 2,
    // 0) at world (11, 2, 0).
    m_worldPosition
        = m_parent->m_worldPosition + Quaternion::rotate(m_parent->m_worldOrientation, m_localPosition);
}

void MovableNode::invalidate()
{
    // The early stop relies on a dirty node's subtree already being dirty. That holds because a
    // node is only cleaned after all its ancestors are.
    if (m_worldDirty) {
        return;
    }
    m_worldDirty = true;
    m_matrixDirty = true;
    for (MovableNode* child : m_children) {
        child->invalidate();
    }
}

bool MovableNode::removeChild(MovableNode* child)
{
    auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end()) {
        return false;
    }
    child->m_parent = nullptr;
    // Without a parent, its world values now equal its local ones, so its cached values must be
    // recomputed.
    child->invalidate();
    m_children.erase(found);
    return true;
}

void MovableNode::removeAllChildren()
{
    for (MovableNode* child : m_children) {
        child->m_parent = nullptr;
        child->invalidate();
    }
    m_children.clear();
}

void MovableNode::attachChild(MovableNode* child)
{
    m_children.push_back(child);
    child->m_parent = this;
    child->invalidate();
}

MovableTree::MovableTree()
    : m_root(std::make_unique<MovableNode>())
{
    m_nodes.reserve(kTreeReserve);
}

MovableTree::~MovableTree()
{
    clear();
    m_root.reset();
}

MovableNode* MovableTree::createNode(MovableNode* parent)
{
    m_nodes.push_back(std::make_unique<MovableNode>());
    MovableNode* node = m_nodes.back().get();
    if (parent != nullptr) {
        parent->attachChild(node);
    }
    return node;
}

bool MovableTree::deleteNode(MovableNode* node)
{
    auto found = std::find_if(m_nodes.begin(), m_nodes.end(),
        [node](const std::unique_ptr<MovableNode>& held) { return held.get() == node; });
    if (found == m_nodes.end()) {
        return false;
    }
    // Destroy before erasing: the node's destructor may still look at its
    // neighbours, which the list keeps alive.
    found->reset();
    m_nodes.erase(found);
    return true;
}

void MovableTree::clear()
{
    // Unlinks the root first, so it keeps no pointers to the nodes destroyed below.
    m_root->removeAllChildren();
    for (std::unique_ptr<MovableNode>& node : m_nodes) {
        node.reset();
    }
    m_nodes.clear();
}

bool MovableTree::contains(const MovableNode* node) const
{
    // Compares addresses only, so a null or foreign pointer yields false, and the scan is linear
    // in the node count.
    return node != nullptr
        && std::any_of(m_nodes.begin(), m_nodes.end(),
            [node](const std::unique_ptr<MovableNode>& held) { return held.get() == node; });
}
