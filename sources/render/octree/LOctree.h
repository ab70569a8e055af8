// The visibility manager of a scene's model instances: a loose octree over
// the map's bounds. So far the scene makes and replaces it
// (CSceneManager::createOctree) and hands it the entries whose placement
// changed; the entries and their queries come with the model instances,
// and until then the tree holds nothing.
#pragma once

#include "foundation/math/Frustum.h"

#include <cstdint>

namespace Scene {

class Visible;

class VisibiltyMgr {
public:
    VisibiltyMgr() = default;
    virtual ~VisibiltyMgr() = default;
    VisibiltyMgr(const VisibiltyMgr&) = delete;
    VisibiltyMgr& operator=(const VisibiltyMgr&) = delete;

    // Renews the placement of an entry after it moved ("loctree update").
    virtual void update(Visible* entry);
};

class LOctree : public VisibiltyMgr {
public:
    // A tree over the bounds, `depth` levels deep (at least 1).
    LOctree(const BoxRanges& bounds, int32_t depth);

    const BoxRanges& getBounds() const { return m_bounds; }
    int32_t getDepth() const { return m_depth; }

private:
    BoxRanges m_bounds;
    int32_t m_depth;
};

} // namespace Scene
