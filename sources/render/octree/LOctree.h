// The visibility manager of a scene: a loose octree over the map's bounds.
//
// Every node has a tight cell and a loose box twice its extent. An entry
// sits in the deepest node whose cell holds its centre and whose half size
// still holds its diameter, so a moving object rarely changes node. Each
// node counts the entries of every category in its subtree, so queries
// skip branches that hold nothing of the asked categories, and accept a
// branch whose loose box lies wholly inside the query volume without
// testing its entries one by one.
//
// Every node keeps a copy of each entry's bounding sphere beside the entry,
// written when the entry goes in and on every update, so a query tests the
// spheres without reading the entries themselves.
//
// Entries outside the root bounds, or larger than the root, stay in the
// root and are found by every query that reaches it. Nodes are made on
// first need and kept until the tree goes; queries allocate nothing (they
// fill the caller's VisibleQueryResult). Main thread only.
#pragma once

#include "foundation/math/Frustum.h"
#include "render/octree/Visible.h"

#include <array>
#include <cstdint>
#include <deque>

namespace Scene {

class VisibiltyMgr {
public:
    VisibiltyMgr() = default;
    virtual ~VisibiltyMgr() = default;
    VisibiltyMgr(const VisibiltyMgr&) = delete;
    VisibiltyMgr& operator=(const VisibiltyMgr&) = delete;

    // Nothing for null or an entry already inserted; an entry of a
    // category outside 0..3 is refused with a log line.
    virtual void insert(Visible* entry) = 0;
    // Nothing for null or an entry that is not inserted.
    virtual void remove(Visible* entry) = 0;
    // After the entry's centre or radius changed; nothing when not inserted.
    // Queries test the sphere as it was at the last insert or update.
    virtual void update(Visible* entry) = 0;
    // Append the entries of the categories whose bit (0..3) the mask sets.
    virtual void queryBox(const BoxRanges& box, uint32_t categoryMask, VisibleQueryResult& result) const = 0;
    virtual void querySphere(
        const Vector3& centre, float radius, uint32_t categoryMask, VisibleQueryResult& result) const = 0;
    // Planes as the camera gives them: a point is in front when its value is positive.
    virtual void queryFrustum(
        const Frustum& planes, uint32_t categoryMask, VisibleQueryResult& result) const = 0;
    virtual void queryAll(VisibleQueryResult& result) const = 0;
    // Takes every entry out (each entry's node becomes null); nodes stay.
    virtual void clear() = 0;
};

} // namespace Scene

// A node of the tree. Its first cache line holds all a visit of a node
// without children reads (its counts, its loose box and where its entries
// are); the children and what only inserts and updates read follow.
class alignas(64) LOctreeNode {
public:
    // An entry with its bounding sphere as of its last insert or update.
    struct Slot {
        Vector3 centre;
        float radius;
        Scene::Visible* entry;
    };

    LOctreeNode(LOctreeNode* parentNode, const BoxRanges& tightBox, uint32_t nodeDepth);
    ~LOctreeNode();
    LOctreeNode(const LOctreeNode&) = delete;
    LOctreeNode& operator=(const LOctreeNode&) = delete;

    // Appends the entry to the slots of its category and counts it here and above.
    void add(Scene::Visible* entry);
    // Takes the entry out of the category's slots and the counts; false
    // when the category's slots do not hold it.
    bool take(const Scene::Visible& entry, int32_t category);
    // Copies the entry's current sphere beside it; false when it is not held here.
    bool refresh(const Scene::Visible& entry);
    // Every entry out (each entry's node becomes null), the counts of this node zero.
    void dropAll();
    // Adds `delta` to the category's count of this node and every ancestor.
    void count(int32_t category, int32_t delta);

    // The slots of a category: [slotBegin, slotEnds[category]).
    uint32_t slotBegin(int32_t category) const
    {
        return category == 0 ? 0u : slotEnds[static_cast<size_t>(category - 1)];
    }
    // Whether the nodes below hold anything of the masked categories.
    bool holdsBelow(uint32_t mask) const
    {
        for (int32_t c = 0; c < Scene::Visible::kCategoryCount; ++c) {
            const uint32_t own = slotEnds[static_cast<size_t>(c)] - slotBegin(c);
            if ((mask & (1u << c)) != 0
                && static_cast<uint32_t>(subtreeCounts[static_cast<size_t>(c)]) != own) {
                return true;
            }
        }
        return false;
    }

    // Entries of each category in this node and all below it.
    std::array<int32_t, Scene::Visible::kCategoryCount> subtreeCounts {};
    // The tight box grown by half its extent on every side.
    BoxRanges loose;
    // This node's entries, category by category; owned.
    Slot* slots = nullptr;
    std::array<uint32_t, Scene::Visible::kCategoryCount> slotEnds {};
    // Child k covers the octant with x bit k / 4, y bit (k / 2) % 2, z bit
    // k % 2 (1: upper half); made on demand, owned by the tree.
    std::array<LOctreeNode*, 8> children {};
    uint32_t slotCapacity = 0;
    LOctreeNode* parent;
    BoxRanges tight;
    Vector3 halfSize;
    Vector3 centre;
    uint32_t depth;
};

namespace Scene {

class LOctree : public VisibiltyMgr {
public:
    // Deeper trees gain nothing on a map and cost precision.
    static constexpr int32_t kMaxDepth = 16;

    // A tree over the bounds (either end of a range may be the smaller),
    // `depth` levels below the root; a depth outside 0..16 is brought into
    // it with a log line.
    LOctree(const BoxRanges& bounds, int32_t depth);
    ~LOctree() override;

    void insert(Visible* entry) override;
    void remove(Visible* entry) override;
    void update(Visible* entry) override;
    void queryBox(const BoxRanges& box, uint32_t categoryMask, VisibleQueryResult& result) const override;
    void querySphere(const Vector3& centre, float radius, uint32_t categoryMask,
        VisibleQueryResult& result) const override;
    void queryFrustum(
        const Frustum& planes, uint32_t categoryMask, VisibleQueryResult& result) const override;
    void queryAll(VisibleQueryResult& result) const override;
    void clear() override;

    // Takes an entry out of whatever node holds it, without the tree.
    static void detach(Visible* entry);
    // The centre lies strictly inside the box and the diameter is at most
    // the box's extent on each axis.
    static bool fits(const Visible& entry, const BoxRanges& box);

    const BoxRanges& getBounds() const { return m_root->tight; }
    size_t nodeCount() const { return m_nodes.size(); }
    int32_t getDepth() const { return m_maxDepth; }
    const LOctreeNode& getRoot() const { return *m_root; }

private:
    void insertBelow(Visible* entry, LOctreeNode* node, int32_t depth);
    // Visits a node whose subtree holds something of the mask.
    template <class Volume>
    void walk(const LOctreeNode& node, bool inside, uint32_t mask, const Volume& volume,
        VisibleQueryResult& result) const;
    template <class Volume>
    void walkFromRoot(uint32_t mask, const Volume& volume, VisibleQueryResult& result) const;

    // Every node, kept together for the queries' sake; addresses never move.
    std::deque<LOctreeNode> m_nodes;
    LOctreeNode* m_root;
    int32_t m_maxDepth;
    int32_t m_splitDepth[3];
};

} // namespace Scene
