#include "render/octree/LOctree.h"

#include <algorithm>

namespace Scene {

LOctree::LOctree(const BoxRanges& bounds, int32_t depth)
    : m_bounds(bounds)
    , m_depth(std::max(depth, 1))
{
}

} // namespace Scene
