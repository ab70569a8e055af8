// Octree: a loose octree of shapes' bounding boxes. The radix space keeps
// two: the step moves shapes in one while the game thread queries the other,
// and the synchronisation swaps them. A shape keeps its node in each tree in
// its octreeNodes entry of that tree's index.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Phisics {

class Shape;

class OctreeListener {
public:
    virtual ~OctreeListener() = default;
    virtual bool visit(Shape* shape) = 0;
};

class OctreeNode {
public:
    OctreeNode(OctreeNode* parentNode, const float* cell, int32_t nodeDepth);
    virtual ~OctreeNode();
    OctreeNode(const OctreeNode&) = delete;
    OctreeNode& operator=(const OctreeNode&) = delete;

    // Index 4x + 2y + z, 1 for the upper half along that axis.
    OctreeNode* children[8] = {};
    OctreeNode* parent;
    float bounds[6];
    // The cell widened by half its size on every side.
    float looseBounds[6];
    float halfExtents[3];
    float centre[3];
    std::vector<Shape*> shapes;
    int32_t subtreeCount = 0;
    int32_t depth;
};

class Octree {
public:
    // A depth of -1 for y or z takes the depth of x.
    Octree(const float* box, int32_t depthX, int32_t depthY, int32_t depthZ, int32_t treeIndex);

    // Brings the shape's node up to date with its simulation box.
    void update(Shape* shape);
    void remove(Shape* shape);
    void clear();
    // Shapes whose game box overlaps the query box (all of a subtree whose
    // loose box lies inside it) and that the listener takes.
    void queryBox(const float* box, std::vector<Shape*>& out, OctreeListener* listener);
    // Shapes whose game box the segment from origin along segment overlaps.
    void querySegment(const Vector3& origin, const Vector3& segment, std::vector<Shape*>& out);

    // The node of the tree of that index holding the shape, or null.
    static OctreeNode*& nodeOf(Shape* shape, int32_t treeIndex);
    // Takes the shape out of its node of the tree of that index, if any.
    static void take(Shape* shape, int32_t treeIndex);

    std::unique_ptr<OctreeNode> root;
    int32_t maximumDepth;
    int32_t depthX;
    int32_t depthY;
    int32_t depthZ;
    float bounds[6];
    int32_t index;

private:
    bool fits(const OctreeNode& node, const float* box) const;
    static bool fitsChild(const OctreeNode& node, const float* box);
    void insert(Shape* shape);
    void place(Shape* shape, OctreeNode* node);
    void queryBoxIn(
        OctreeNode* node, const float* box, bool inside, std::vector<Shape*>& out, OctreeListener* listener);
    void querySegmentIn(
        OctreeNode* node, const Vector3& absH, const Vector3& h, const Vector3& m, std::vector<Shape*>& out);
};

} // namespace Phisics
