// The scene graph: nodes with a placement relative to their parent, and the
// tree (one per scene manager) that owns the nodes of its objects.
//
// A node keeps its local orientation and position; its world values and its
// world matrix are derived lazily. Writes only mark the node and its subtree
// dirty (the walk stops at nodes already dirty, so a burst of changes costs
// one walk); the first read recomputes from the top of the chain down.
// The world matrix acts on column vectors: rotation in the upper 3x3,
// translation in the last column (element (r, 3)). Nodes never own their
// children; the tree owns every node it created, and its root. Main thread
// only.
#pragma once

#include "foundation/math/Matrix4.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"

#include <memory>
#include <vector>

class MovableNode {
public:
    MovableNode();
    // Detaches the children (they become roots, invalidated) and leaves the parent.
    virtual ~MovableNode();
    MovableNode(const MovableNode&) = delete;
    MovableNode& operator=(const MovableNode&) = delete;

    // Store the local value, then invalidate.
    void setPosition(const Vector3& position);
    void setOrientation(const Quaternion& orientation);
    // Local orientation becomes q * (old local orientation), then invalidate.
    void rotate(const Quaternion& q);

    const Vector3& getPosition() const { return m_localPosition; }
    const Quaternion& getOrientation() const { return m_localOrientation; }
    // World values, brought up to date first.
    const Vector3& getWorldPosition();
    const Quaternion& getWorldOrientation();
    const Matrix4& getWorldMatrix();

    // Recomputes the world orientation and position when dirty, the parent first.
    void updateWorldTransform();
    // Marks this node and its subtree dirty; stops at a node already dirty.
    void invalidate();

    // False when the child is not listed; otherwise it loses its parent, is
    // invalidated and removed (the others keep their order).
    bool removeChild(MovableNode* child);
    // Every child loses its parent and is invalidated; the list empties.
    void removeAllChildren();
    void detachChildren() { removeAllChildren(); }

    MovableNode* getParent() const { return m_parent; }
    const std::vector<MovableNode*>& getChildren() const { return m_children; }
    bool isWorldDirty() const { return m_worldDirty; }
    bool isMatrixDirty() const { return m_matrixDirty; }

private:
    friend class MovableTree;

    // Appends the child and makes this node its parent (the tree's creation only).
    void attachChild(MovableNode* child);

    Quaternion m_localOrientation;
    Vector3 m_localPosition;
    MovableNode* m_parent = nullptr;
    std::vector<MovableNode*> m_children;
    bool m_worldDirty = false;
    Quaternion m_worldOrientation;
    Vector3 m_worldPosition;
    Matrix4 m_worldMatrix = Matrix4::zero();
    bool m_matrixDirty = true;
};

class MovableTree {
public:
    // Reserves room for 10000 nodes and makes the root.
    MovableTree();
    // Empties the tree, then deletes the root.
    virtual ~MovableTree();
    MovableTree(const MovableTree&) = delete;
    MovableTree& operator=(const MovableTree&) = delete;

    // A new node of the tree, attached to `parent` when one is given (a node
    // made without parent is not attached to the root). Never null.
    MovableNode* createNode(MovableNode* parent);
    // False (nothing changes) for a node this tree did not create; otherwise
    // the node is destroyed and dropped from the list, the others keeping
    // their order.
    bool deleteNode(MovableNode* node);
    // Detaches the root's children and destroys every listed node.
    void clear();

    MovableNode* getRoot() const { return m_root.get(); }
    size_t nodeCount() const { return m_nodes.size(); }
    bool contains(const MovableNode* node) const;

private:
    std::unique_ptr<MovableNode> m_root;
    std::vector<std::unique_ptr<MovableNode>> m_nodes;
};
