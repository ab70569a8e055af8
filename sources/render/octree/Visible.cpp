/*
 * Destruction calls LOctree::detach so no octree keeps the freed entry.
 */
#include "render/octree/Visible.h"

#include "render/octree/LOctree.h"

namespace Scene {

Visible::~Visible()
{
    LOctree::detach(this);
}

} // namespace Scene
