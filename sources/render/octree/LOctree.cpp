/*
 * Keeps a loose octree of visible entries. Insert walks down from the root to the deepest cell
 * that holds an entry's centre and whose half size still holds its diameter, making nodes on the
 * way. Each node stores copies of its entries' spheres in one array ordered by category, and add
 * and take keep the per-category subtree counts of the node and its ancestors in step. Update
 * either refreshes a stored sphere in place or detaches and reinserts the entry. All queries share
 * one recursive walk, parameterised by a volume type that classifies loose boxes and tests single
 * spheres.
 */
#include "render/octree/LOctree.h"

#include "foundation/log/Log.h"
#include "foundation/math/BoxTests.h"
#include "foundation/profiler/Profiler.h"

#include <algorithm>
#include <cstddef>

namespace {

// Children in the order the queries visit them.
constexpr int kVisitOrder[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };

bool validCategory(int32_t category)
{
    return category >= 0 && category < Scene::Visible::kCategoryCount;
}

uint32_t usedMask(uint32_t categoryMask)
{
    // Drops the bits above the category count; with four categories ~0u becomes 0xF, so stray bits
    // never index the count arrays.
    return categoryMask & ((1u << Scene::Visible::kCategoryCount) - 1u);
}

// Whether the subtree holds anything of the masked categories.
bool holdsAny(const LOctreeNode& node, uint32_t mask)
{
    for (int32_t c = 0; c < Scene::Visible::kCategoryCount; ++c) {
        if ((mask & (1u << c)) != 0 && node.subtreeCounts[static_cast<size_t>(c)] != 0) {
            return true;
        }
    }
    return false;
}

// Diameter at most the half size on each axis (inclusive): the entry would
// fit a child's cell.
bool fitsHalf(const Scene::Visible& entry, const Vector3& halfSize)
{
    // Example: a node with a half size of 10 on every axis takes a radius of 5 (diameter 10) one
    // level down, but not a radius of 5.1.
    const float diameter = 2.0f * entry.radius;
    return diameter <= halfSize.x && diameter <= halfSize.y && diameter <= halfSize.z;
}

BoxRanges ordered(const BoxRanges& b)
{
    // A range given as 10..-10 becomes -10..10, so the rest of the tree can take x0 <= x1 for
    // granted.
    return BoxRanges { std::min(b.x0, b.x1), std::max(b.x0, b.x1), std::min(b.y0, b.y1), std::max(b.y0, b.y1),
        std::min(b.z0, b.z1), std::max(b.z0, b.z1) };
}

int32_t boundedDepth(int32_t depth)
{
    // For example, 20 becomes 16 and -3 becomes 0, each with a warning.
    const int32_t bounded = std::clamp(depth, 0, Scene::LOctree::kMaxDepth);
    if (bounded != depth) {
        logWarning(
            "octree: a depth of %d is outside 0..%d; %d is used", depth, Scene::LOctree::kMaxDepth, bounded);
    }
    return bounded;
}

// Every volume's classify returns 0 when the loose box misses it, 1 when the box lies wholly
// inside, and any other value for a partial overlap, which is how walk reads it.
struct BoxVolume {
    const BoxRanges& box;
    int classify(const BoxRanges& loose) const { return classifyBoxInBox(loose, box); }
    bool test(const LOctreeNode::Slot& e) const { return sphereOverlapsBox(box, e.centre, e.radius); }
};

struct SphereVolume {
    Vector3 centre;
    float radius;
    int classify(const BoxRanges& loose) const { return classifyBoxInSphere(loose, centre, radius); }
    bool test(const LOctreeNode::Slot& e) const
    {
        // Squared lengths avoid a square root: centres 3 apart with radii 1 and 2 touch, since 9
        // <= 9.
        const float reach = radius + e.radius;
        return (e.centre - centre).lengthSquared() <= reach * reach;
    }
};

// The planes laid out once per query, for every node and entry it tests.
struct FrustumVolume {
    FrustumLanes lanes;
    int classify(const BoxRanges& loose) const { return lanes.classifyBox(loose); }
    bool test(const LOctreeNode::Slot& e) const { return lanes.touchesSphere(e.centre, e.radius); }
};

struct AllVolume {
    // queryAll's volume: every box counts as inside and every sphere passes.
    int classify(const BoxRanges&) const { return 1; }
    bool test(const LOctreeNode::Slot&) const { return true; }
};

} // namespace

LOctreeNode::LOctreeNode(LOctreeNode* parentNode, const BoxRanges& tightBox, uint32_t nodeDepth)
    : parent(parentNode)
    , tight(tightBox)
    , halfSize((tightBox.x1 - tightBox.x0) * 0.5f, (tightBox.y1 - tightBox.y0) * 0.5f,
          (tightBox.z1 - tightBox.z0) * 0.5f)
    , centre((tightBox.x0 + tightBox.x1) * 0.5f, (tightBox.y0 + tightBox.y1) * 0.5f,
          (tightBox.z0 + tightBox.z1) * 0.5f)
    , depth(nodeDepth)
{
    // Example: a tight x range of 0..8 gives half size 4, centre 4 and loose range -4..12. An
    // entry whose centre is in the tight cell and whose diameter is at most the cell's extent
    // stays inside this box, which lets queries classify loose boxes only.
    loose = BoxRanges { tight.x0 - halfSize.x, tight.x1 + halfSize.x, tight.y0 - halfSize.y,
        tight.y1 + halfSize.y, tight.z0 - halfSize.z, tight.z1 + halfSize.z };
}

// children starts the second 64-byte line, so the counts, loose box, slots pointer and slot ends
// share the first.
static_assert(offsetof(LOctreeNode, children) == 64, "a visit of a node without children reads one line");

LOctreeNode::~LOctreeNode()
{
    delete[] slots;
}

void LOctreeNode::add(Scene::Visible* entry)
{
    constexpr int32_t kLast = Scene::Visible::kCategoryCount - 1;
    // The last category's end is the total count; capacity grows 0, 4, 8, 16 and so on, and the
    // old slots are copied into the new array.
    if (slotEnds[kLast] == slotCapacity) {
        const uint32_t capacity = std::max(4u, slotCapacity * 2);
        Slot* grown = new Slot[capacity];
        std::copy(slots, slots + slotEnds[kLast], grown);
        delete[] slots;
        slots = grown;
        slotCapacity = capacity;
    }
    // A place at the end of the entry's category: the first slot of every
    // later category moves to that category's end.
    const int32_t category = entry->category;
    // The order must be descending, because slotBegin(k) reads slotEnds[k-1], which must not have
    // moved yet. Example: ends {2,3,3,5} and a category-0 entry. Slot 3 goes to 5, empty category
    // 2 only moves its end, and slot 2 goes to 3. The new entry then takes slot 2 and the ends
    // become {3,4,4,6}.
    for (int32_t k = kLast; k > category; --k) {
        uint32_t& end = slotEnds[static_cast<size_t>(k)];
        if (end != slotBegin(k)) {
            slots[end] = slots[slotBegin(k)];
        }
        ++end;
    }
    slots[slotEnds[static_cast<size_t>(category)]++] = Slot { entry->centre, entry->radius, entry };
    entry->node = this;
    // Counts this node and every ancestor up to the root.
    count(category, 1);
}

bool LOctreeNode::take(const Scene::Visible& entry, int32_t category)
{
    const uint32_t end = slotEnds[static_cast<size_t>(category)];
    Slot* found = std::find_if(slots + slotBegin(category), slots + end,
        [&entry](const Slot& slot) { return slot.entry == &entry; });
    if (found == slots + end) {
        return false;
    }
    // The category's last slot fills the hole; then the last slot of every
    // later category moves into the place left before it.
    *found = slots[end - 1];
    uint32_t hole = --slotEnds[static_cast<size_t>(category)];
    for (int32_t k = category + 1; k < Scene::Visible::kCategoryCount; ++k) {
        const uint32_t last = slotEnds[static_cast<size_t>(k)] - 1;
        if (last != hole) {
            slots[hole] = slots[last];
        }
        hole = last;
        slotEnds[static_cast<size_t>(k)] = last;
    }
    count(category, -1);
    return true;
}

bool LOctreeNode::refresh(const Scene::Visible& entry)
{
    // Searches every category's slots, so the entry is found whatever its category is now.
    for (Slot* slot = slots; slot != slots + slotEnds.back(); ++slot) {
        if (slot->entry == &entry) {
            slot->centre = entry.centre;
            slot->radius = entry.radius;
            return true;
        }
    }
    return false;
}

void LOctreeNode::dropAll()
{
    for (Slot* slot = slots; slot != slots + slotEnds.back(); ++slot) {
        // Only this node's counts are zeroed, not its ancestors'; clear visits every node, so
        // afterwards every count is zero.
        slot->entry->node = nullptr;
    }
    slotEnds.fill(0);
    subtreeCounts.fill(0);
}

void LOctreeNode::count(int32_t category, int32_t delta)
{
    for (LOctreeNode* n = this; n != nullptr; n = n->parent) {
        n->subtreeCounts[static_cast<size_t>(category)] += delta;
    }
}

namespace Scene {

LOctree::LOctree(const BoxRanges& bounds, int32_t depth)
    : m_root(&m_nodes.emplace_back(nullptr, ordered(bounds), 0))
    , m_maxDepth(boundedDepth(depth))
    , m_splitDepth { m_maxDepth, m_maxDepth, m_maxDepth }
{
}

LOctree::~LOctree()
{
    clear();
}

bool LOctree::fits(const Visible& entry, const BoxRanges& box)
{
    const float diameter = 2.0f * entry.radius;
    // Example: a box of 0..10 on each axis holds a radius-5 entry centred at 5, but not a radius
    // of 5.5.
    return pointInBox(entry.centre, box) && diameter <= box.x1 - box.x0 && diameter <= box.y1 - box.y0
        && diameter <= box.z1 - box.z0;
}

void LOctree::insert(Visible* entry)
{
    // An entry already held by a node is left where it is; moving it is update's job.
    if (entry == nullptr || entry->node != nullptr) {
        return;
    }
    if (!validCategory(entry->category)) {
        logWarning("octree: an entry of category %d is refused (categories are 0..%d)", entry->category,
            Visible::kCategoryCount - 1);
        return;
    }
    if (fits(*entry, m_root->tight)) {
        insertBelow(entry, m_root, 0);
    } else {
        m_root->add(entry);
    }
}

void LOctree::insertBelow(Visible* entry, LOctreeNode* node, int32_t depth)
{
    // The child's extent is checked through the parent's half size. Example: a root extent of 64
    // and a diameter of 10 pass at depth 0 (half size 32) and depth 1 (half size 16), then stop at
    // depth 2 (half size 8).
    while (depth < m_maxDepth && fitsHalf(*entry, node->halfSize)) {
        // An entry on a centre plane goes to the lower half; an axis past
        // its split depth is not divided.
        const bool upper[3] = { depth < m_splitDepth[0] && node->centre.x < entry->centre.x,
            depth < m_splitDepth[1] && node->centre.y < entry->centre.y,
            depth < m_splitDepth[2] && node->centre.z < entry->centre.z };
        // Example: an entry centre of (5,-1,0) against a node centre of (0,0,0) is upper in x,
        // lower in y, and on the z plane, hence lower; so k = 4.
        const int k = (upper[0] ? 4 : 0) | (upper[1] ? 2 : 0) | (upper[2] ? 1 : 0);
        LOctreeNode*& child = node->children[static_cast<size_t>(k)];
        if (child == nullptr) {
            const BoxRanges& t = node->tight;
            const Vector3& c = node->centre;
            // An undivided axis keeps the parent's full range; a divided one takes the lower or
            // upper half.
            auto range = [depth](int32_t split, bool up, float low, float mid, float high) {
                if (depth >= split) {
                    return std::pair<float, float>(low, high);
                }
                return up ? std::pair<float, float>(mid, high) : std::pair<float, float>(low, mid);
            };
            const auto x = range(m_splitDepth[0], upper[0], t.x0, c.x, t.x1);
            const auto y = range(m_splitDepth[1], upper[1], t.y0, c.y, t.y1);
            const auto z = range(m_splitDepth[2], upper[2], t.z0, c.z, t.z1);
            // The deque keeps earlier nodes in place, so this reference into the parent's children
            // and every stored node pointer stay valid.
            child = &m_nodes.emplace_back(
                node, BoxRanges { x.first, x.second, y.first, y.second, z.first, z.second }, node->depth + 1);
        }
        node = child;
        ++depth;
    }
    node->add(entry);
}

void LOctree::detach(Visible* entry)
{
    if (entry == nullptr || entry->node == nullptr) {
        return;
    }
    LOctreeNode* node = entry->node;
    // Cleared before the search, so the entry counts as out even when no list holds it.
    entry->node = nullptr;
    // The entry's own list first; an entry whose category changed while it
    // was inserted is found in the list it went into, so the counts stay true.
    int32_t order[Visible::kCategoryCount] = { 0, 1, 2, 3 };
    if (validCategory(entry->category)) {
        // Example: category 2 gives the search order 2, 1, 0, 3.
        std::swap(order[0], order[entry->category]);
    }
    for (int32_t category : order) {
        if (node->take(*entry, category)) {
            return;
        }
    }
}

void LOctree::remove(Visible* entry)
{
    detach(entry);
}

void LOctree::update(Visible* entry)
{
    if (entry == nullptr || entry->node == nullptr) {
        return;
    }
    PROFILE_SCOPE("loctree update");
    LOctreeNode* node = entry->node;
    // Still in its cell: reinserted from the root only when it now fits a child's cell; otherwise
    // only its copied sphere is refreshed.
    if (fits(*entry, node->tight)) {
        if (static_cast<int32_t>(node->depth) < m_maxDepth && fitsHalf(*entry, node->halfSize)) {
            detach(entry);
            insertBelow(entry, m_root, 0);
        } else {
            node->refresh(*entry);
        }
        return;
    }
    // Left its cell: it goes out and back in through insert, which may put it at the root.
    detach(entry);
    insert(entry);
}

template <class Volume>
void LOctree::walk(const LOctreeNode& node, bool inside, uint32_t mask, const Volume& volume,
    VisibleQueryResult& result) const
{
    // The caller saw that the subtree holds something of the mask.
    // The entries load while the node's box is classified.
    for (int32_t c = 0; c < Visible::kCategoryCount; ++c) {
        if ((mask & (1u << c)) != 0 && node.slotEnds[static_cast<size_t>(c)] != node.slotBegin(c)) {
            __builtin_prefetch(node.slots + node.slotBegin(c));
        }
    }
    if (!inside) {
        // 0 skips the whole subtree; 1 marks everything below as inside, so no further classify or
        // sphere test runs there.
        const int where = volume.classify(node.loose);
        if (where == 0) {
            return;
        }
        inside = where == 1;
    }
    // A node whose own entries are all its subtree holds of the mask is
    // left without reading its children. Else the children's first lines
    // load while this node's entries are read.
    const bool below = node.holdsBelow(mask);
    if (below) {
        for (const LOctreeNode* child : node.children) {
            if (child != nullptr) {
                __builtin_prefetch(child);
                __builtin_prefetch(reinterpret_cast<const char*>(child) + 64);
            }
        }
    }
    for (int32_t c = 0; c < Visible::kCategoryCount; ++c) {
        if ((mask & (1u << c)) == 0) {
            continue;
        }
        const LOctreeNode::Slot* end = node.slots + node.slotEnds[static_cast<size_t>(c)];
        for (const LOctreeNode::Slot* slot = node.slots + node.slotBegin(c); slot != end; ++slot) {
            if (inside || volume.test(*slot)) {
                // The caller reads what it finds: the entry loads while the walk goes on.
                __builtin_prefetch(slot->entry);
                result.append(slot->entry);
            }
        }
    }
    if (!below) {
        return;
    }
    for (int k : kVisitOrder) {
        const LOctreeNode* child = node.children[static_cast<size_t>(k)];
        // A child whose subtree holds nothing of the mask is never visited.
        if (child != nullptr && holdsAny(*child, mask)) {
            walk(*child, inside, mask, volume, result);
        }
    }
}

template <class Volume>
void LOctree::walkFromRoot(uint32_t mask, const Volume& volume, VisibleQueryResult& result) const
{
    if (holdsAny(*m_root, mask)) {
        // The root starts outside, so its loose box is classified first.
        walk(*m_root, false, mask, volume, result);
    }
}

void LOctree::queryBox(const BoxRanges& box, uint32_t categoryMask, VisibleQueryResult& result) const
{
    walkFromRoot(usedMask(categoryMask), BoxVolume { box }, result);
}

void LOctree::querySphere(
    const Vector3& centre, float radius, uint32_t categoryMask, VisibleQueryResult& result) const
{
    walkFromRoot(usedMask(categoryMask), SphereVolume { centre, radius }, result);
}

void LOctree::queryFrustum(const Frustum& planes, uint32_t categoryMask, VisibleQueryResult& result) const
{
    walkFromRoot(usedMask(categoryMask), FrustumVolume { FrustumLanes(planes) }, result);
}

void LOctree::queryAll(VisibleQueryResult& result) const
{
    if (holdsAny(*m_root, usedMask(~0u))) {
        // Starting inside skips every classify and test, and the mask covers every used category.
        walk(*m_root, true, usedMask(~0u), AllVolume {}, result);
    }
}

void LOctree::clear()
{
    // Nodes and their slot arrays stay, and only entries and counts are reset. The destructor
    // calls this, so every entry's node is null before the nodes are destroyed.
    for (LOctreeNode& node : m_nodes) {
        node.dropAll();
    }
}

} // namespace Scene
