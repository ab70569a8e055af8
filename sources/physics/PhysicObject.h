// PhysicObject: a game object's collision shapes in world units. So far it
// holds what the scenery asks of it, the boxes of its shapes; bodies, joints
// and the physics description come with the physics world.
#pragma once

#include "foundation/math/Frustum.h"
#include "foundation/math/Vector3.h"

#include <vector>

class PhysicObject {
public:
    // The axis-aligned box around every shape; false (outputs untouched)
    // without shapes.
    bool getAABB(Vector3& minimum, Vector3& maximum) const;

    // The world boxes of the shapes (either end of a range may be the smaller).
    std::vector<BoxRanges> shapes;
};
