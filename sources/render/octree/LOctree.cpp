#include "render/octree/LOctree.h"

#include "foundation/profiler/Profiler.h"

#include <algorithm>

namespace Scene {

void VisibiltyMgr::update(Visible*)
{
    PROFILE_SCOPE("loctree update");
}

LOctree::LOctree(const BoxRanges& bounds, int32_t depth)
    : m_bounds(bounds)
    , m_depth(std::max(depth, 1))
{
}

} // namespace Scene
