/*
 * Computes the axis-aligned bounds of all shape boxes, taking both ends of each range because
 * either end may be the smaller.
 */
#include "physics/PhysicObject.h"

#include <algorithm>

bool PhysicObject::getAABB(Vector3& minimum, Vector3& maximum) const
{
    if (shapes.empty()) {
        return false;
    }
    // Starts inverted at plus and minus 1e30, so the first box sets both bounds.
    Vector3 low(1e30f, 1e30f, 1e30f);
    Vector3 high(-1e30f, -1e30f, -1e30f);
    for (const BoxRanges& box : shapes) {
        low.x = std::min({ low.x, box.x0, box.x1 });
        low.y = std::min({ low.y, box.y0, box.y1 });
        low.z = std::min({ low.z, box.z0, box.z1 });
        high.x = std::max({ high.x, box.x0, box.x1 });
        high.y = std::max({ high.y, box.y0, box.y1 });
        high.z = std::max({ high.z, box.z0, box.z1 });
    }
    minimum = low;
    maximum = high;
    return true;
}
