// The entry every object that can be seen or hit keeps in its scene's
// visibility manager (the loose octree), and the fixed array the
// manager's queries fill.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstdint>

class LOctreeNode;

namespace Scene {

class ModelInst;

class Visible {
public:
    static constexpr int32_t kCategoryCount = 4;

    Visible() = default;
    // An entry still inserted takes itself out of its octree first, so a
    // forgotten remove cannot leave the tree pointing at freed memory.
    virtual ~Visible();
    Visible(const Visible&) = delete;
    Visible& operator=(const Visible&) = delete;

    bool isInserted() const { return node != nullptr; }
    // The model instance this entry is, if it is one: a frame's search asks
    // every entry it finds, so a virtual call instead of a cast.
    virtual ModelInst* asModelInst() { return nullptr; }

    // The node holding the entry; null while not inserted. Written by the octree only.
    LOctreeNode* node = nullptr;
    // 0..3: which node list holds the entry and which query mask bit
    // (1 << category) finds it. Model instances use 0, trees 3.
    int32_t category = 0;
    // The bounding sphere, kept current by the owner; the octree must be
    // told (VisibiltyMgr::update) after it changes.
    Vector3 centre;
    float radius = 0.0f;
};

// What a query found, owned by the caller. Queries append and never reset
// the count; hits past the capacity are dropped.
struct VisibleQueryResult {
    static constexpr int32_t kCapacity = 4096;

    void clear() { count = 0; }
    // False (nothing stored) when the array is full.
    bool append(Visible* entry)
    {
        if (count >= kCapacity) {
            return false;
        }
        entries[count++] = entry;
        return true;
    }

    int32_t count = 0;
    Visible* entries[kCapacity];
};

} // namespace Scene
