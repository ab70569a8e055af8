/*
 * Keeps shapes in a loose octree that is built lazily from one root cell. Insert walks down from
 * the root, picks the child by comparing the shape's box centre with each node's centre, and stops
 * at the deepest node whose child cell is still large enough for the box. Each node counts the
 * shapes in its subtree, so queries skip empty branches. Each shape records its node in its own
 * octreeNodes slot for this tree's index, which take and update use to find it without a search.
 * Nodes are created but never freed before the tree dies; clear empties them in place. Shapes are
 * placed by their simulation box, while queries test their game box.
 */
#include "physics/engine/Octree.h"

#include "physics/engine/Ray.h"
#include "physics/engine/Shape.h"

#include <algorithm>
#include <cmath>

namespace Phisics {

namespace {

// Children are visited with x changing fastest, then y, then z (index 4x + 2y + z), which fixes
// the order in which query results are appended.
constexpr int kVisitOrder[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };

// Empties the subtree in place. Each shape's entry for this tree is nulled, so a later update
// reinserts it from the root instead of trusting a stale node. Counts drop to zero while the nodes
// stay allocated for reuse.
void clearNode(OctreeNode* node, int32_t treeIndex)
{
    for (Shape* shape : node->shapes) {
        Octree::nodeOf(shape, treeIndex) = nullptr;
    }
    node->shapes.clear();
    node->subtreeCount = 0;
    for (OctreeNode* child : node->children) {
        if (child != nullptr) {
            clearNode(child, treeIndex);
        }
    }
}

} // namespace

// The cell comes as min,max pairs per axis. Worked numbers: a cell 0..10 on x gives halfExtents 5,
// centre 5 and loose bounds -5..15.
OctreeNode::OctreeNode(OctreeNode* parentNode, const float* cell, int32_t nodeDepth)
    : parent(parentNode)
    , depth(nodeDepth)
{
    for (int axis = 0; axis < 3; ++axis) {
        const float lo = cell[2 * axis];
        const float hi = cell[2 * axis + 1];
        bounds[2 * axis] = lo;
        bounds[2 * axis + 1] = hi;
        halfExtents[axis] = 0.5f * (hi - lo);
        centre[axis] = 0.5f * (lo + hi);
        looseBounds[2 * axis] = lo - halfExtents[axis];
        looseBounds[2 * axis + 1] = hi + halfExtents[axis];
    }
}

// Deletes the whole subtree recursively; unused child slots are null, and delete ignores null.
OctreeNode::~OctreeNode()
{
    for (OctreeNode* child : children) {
        delete child;
    }
}

Octree::Octree(const float* box, int32_t dx, int32_t dy, int32_t dz, int32_t treeIndex)
    : root(std::make_unique<OctreeNode>(nullptr, box, 0))
    , depthX(dx)
    , depthY(dy == -1 ? dx : dy)
    , depthZ(dz == -1 ? dx : dz)
    , index(treeIndex)
{
    maximumDepth = std::max({ depthX, depthY, depthZ });
    std::copy(box, box + 6, bounds);
}

OctreeNode*& Octree::nodeOf(Shape* shape, int32_t treeIndex)
{
    return reinterpret_cast<OctreeNode*&>(shape->octreeNodes[treeIndex]);
}

// A box belongs to a node while its centre lies strictly inside the cell and it is no longer than
// the cell on every axis, which keeps it inside the loose bounds. With cell 0..10, box 2..8 fits;
// box 8..14 fails because its centre 11 is outside; box -1..11 fails because its length 12 exceeds
// 10.
bool Octree::fits(const OctreeNode& node, const float* box) const
{
    for (int axis = 0; axis < 3; ++axis) {
        const float lo = box[2 * axis];
        const float hi = box[2 * axis + 1];
        const float centre = 0.5f * (lo + hi);
        if (!(centre > node.bounds[2 * axis] && centre < node.bounds[2 * axis + 1])
            || hi - lo > 2.0f * node.halfExtents[axis]) {
            return false;
        }
    }
    return true;
}

// The box could go one level down: on every axis it is no longer than half the node's size. All
// three axes are checked, even where a depth limit stops the cell from being split.
bool Octree::fitsChild(const OctreeNode& node, const float* box)
{
    for (int axis = 0; axis < 3; ++axis) {
        if (!(box[2 * axis + 1] - box[2 * axis] <= node.halfExtents[axis])) {
            return false;
        }
    }
    return true;
}

// Capacity for 16 shapes is reserved on a node's first use. Every ancestor's subtreeCount grows by
// one, so the root's count is the number of shapes in the whole tree.
void Octree::place(Shape* shape, OctreeNode* node)
{
    if (node->shapes.capacity() == 0) {
        node->shapes.reserve(16);
    }
    node->shapes.push_back(shape);
    for (OctreeNode* up = node; up != nullptr; up = up->parent) {
        ++up->subtreeCount;
    }
    nodeOf(shape, index) = node;
}

// Removal swaps the last shape into the gap, so a node's shape order is not kept. The entry is
// nulled even when the shape was not in the node's list; the counts change only when it was found.
void Octree::take(Shape* shape, int32_t treeIndex)
{
    OctreeNode*& entry = nodeOf(shape, treeIndex);
    OctreeNode* node = entry;
    if (node == nullptr) {
        return;
    }
    auto found = std::find(node->shapes.begin(), node->shapes.end(), shape);
    if (found != node->shapes.end()) {
        *found = node->shapes.back();
        node->shapes.pop_back();
        for (OctreeNode* up = node; up != nullptr; up = up->parent) {
            --up->subtreeCount;
        }
    }
    entry = nullptr;
}

// Descends at most maximumDepth levels. Along an axis whose own depth limit is reached, the bit
// stays 0 and the child keeps the parent's full extent, so that axis stops splitting: with depthX
// 10 and depthY 2, nodes below depth 2 keep their y range. A centre exactly on the node's centre
// goes to the lower child.
void Octree::insert(Shape* shape)
{
    const float* box = shape->simulationPlacement.aabb;
    OctreeNode* node = root.get();
    int32_t depth = 0;
    while (depth < maximumDepth && fitsChild(*node, box)) {
        const float shapeCentre[3]
            = { 0.5f * (box[0] + box[1]), 0.5f * (box[2] + box[3]), 0.5f * (box[4] + box[5]) };
        const int32_t limits[3] = { depthX, depthY, depthZ };
        int bits[3];
        for (int axis = 0; axis < 3; ++axis) {
            bits[axis] = (depth < limits[axis] && node->centre[axis] < shapeCentre[axis]) ? 1 : 0;
        }
        const int childIndex = 4 * bits[0] + 2 * bits[1] + bits[2];
        if (node->children[childIndex] == nullptr) {
            float cell[6];
            for (int axis = 0; axis < 3; ++axis) {
                const float lo = node->bounds[2 * axis];
                const float hi = node->bounds[2 * axis + 1];
                if (depth >= limits[axis]) {
                    cell[2 * axis] = lo;
                    cell[2 * axis + 1] = hi;
                } else if (bits[axis] == 0) {
                    cell[2 * axis] = lo;
                    cell[2 * axis + 1] = node->centre[axis];
                } else {
                    cell[2 * axis] = node->centre[axis];
                    cell[2 * axis + 1] = hi;
                }
            }
            // Children are created only when first needed, one level deeper than their parent.
            node->children[childIndex] = new OctreeNode(node, cell, node->depth + 1);
        }
        node = node->children[childIndex];
        ++depth;
    }
    place(shape, node);
}

// A shape whose node still fits it stays there, unless it has shrunk enough to go deeper; then it
// is reinserted from the root. A shape that left its node, or has none, is reinserted from the
// root if the root fits it. Otherwise it is kept at the root itself, where every shape outside the
// tree's bounds lives.
void Octree::update(Shape* shape)
{
    const float* box = shape->simulationPlacement.aabb;
    OctreeNode* node = nodeOf(shape, index);
    if (node != nullptr) {
        if (fits(*node, box)) {
            if (node->depth < maximumDepth && fitsChild(*node, box)) {
                take(shape, index);
                insert(shape);
            }
            return;
        }
        take(shape, index);
    }
    if (fits(*root, box)) {
        insert(shape);
    } else {
        place(shape, root.get());
    }
}

void Octree::remove(Shape* shape)
{
    take(shape, index);
}

void Octree::clear()
{
    clearNode(root.get(), index);
}

void Octree::queryBox(const float* box, std::vector<Shape*>& out, OctreeListener* listener)
{
    queryBoxIn(root.get(), box, false, out, listener);
}

// Once a node's loose box lies strictly inside the query box on all axes, inside is passed down.
// Descendants then take their shapes without the box test, because each child's loose box lies
// within its parent's; only the listener still filters them.
void Octree::queryBoxIn(
    OctreeNode* node, const float* box, bool inside, std::vector<Shape*>& out, OctreeListener* listener)
{
    // An empty subtree is skipped before any bounds test.
    if (node->subtreeCount == 0) {
        return;
    }
    bool disjoint = false;
    if (!inside) {
        bool allInside = true;
        for (int axis = 0; axis < 3; ++axis) {
            const float lo = node->looseBounds[2 * axis];
            const float hi = node->looseBounds[2 * axis + 1];
            if (box[2 * axis] > hi || box[2 * axis + 1] < lo) {
                disjoint = true;
                allInside = false;
                break;
            }
            if (!(box[2 * axis] < lo && hi < box[2 * axis + 1])) {
                allInside = false;
            }
        }
        inside = allInside;
    }
    // The root also holds the shapes outside the bounds, which its loose box
    // need not contain: its own shapes are always tested.
    if (disjoint && node->parent != nullptr) {
        return;
    }
    for (Shape* shape : node->shapes) {
        if ((inside || overlapAABB(shape->gamePlacement.aabb, box))
            && (listener == nullptr || listener->visit(shape))) {
            out.push_back(shape);
        }
    }
    // A disjoint root has had its own shapes tested above, but its children lie within its loose
    // box and are skipped.
    if (disjoint) {
        return;
    }
    for (int childIndex : kVisitOrder) {
        if (node->children[childIndex] != nullptr) {
            queryBoxIn(node->children[childIndex], box, inside, out, listener);
        }
    }
}

// The segment is passed as its midpoint m, its half-vector h and the absolute half-vector absH.
// Example: origin (0,0,0) and segment (4,-2,0) give h (2,-1,0), m (2,-1,0) and absH (2,1,0).
void Octree::querySegment(const Vector3& origin, const Vector3& segment, std::vector<Shape*>& out)
{
    const Vector3 h = 0.5f * segment;
    const Vector3 m = origin + h;
    const Vector3 absH(std::fabs(h.x), std::fabs(h.y), std::fabs(h.z));
    querySegmentIn(root.get(), absH, h, m, out);
}

void Octree::querySegmentIn(
    OctreeNode* node, const Vector3& absH, const Vector3& h, const Vector3& m, std::vector<Shape*>& out)
{
    if (node->subtreeCount == 0) {
        return;
    }
    // A node's loose box has twice the cell's half extents around the same centre: cell 0..10 has
    // half extent 5, and its loose box -5..15 has half extent 10.
    const Vector3 looseHalf(
        2.0f * node->halfExtents[0], 2.0f * node->halfExtents[1], 2.0f * node->halfExtents[2]);
    const Vector3 centre(node->centre[0], node->centre[1], node->centre[2]);
    const bool missed = !segmentOverlapsBox(looseHalf, absH, centre, h, m);
    if (missed && node->parent != nullptr) {
        return;
    }
    for (Shape* shape : node->shapes) {
        if (segmentOverlapsAABB(shape->gamePlacement.aabb, absH, h, m)) {
            out.push_back(shape);
        }
    }
    if (missed) {
        return;
    }
    for (int childIndex : kVisitOrder) {
        if (node->children[childIndex] != nullptr) {
            querySegmentIn(node->children[childIndex], absH, h, m, out);
        }
    }
}

} // namespace Phisics
