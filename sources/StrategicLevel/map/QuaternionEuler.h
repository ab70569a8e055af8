// Turning a rotation into three angles, as the strategic map's objects and
// the editor's selection indicator need them.
#pragma once

#include "foundation/math/Vector3.h"

// Angles in radians about x, y and z of the rotation quaternion (x, y, z, w);
// near the poles (|w z + x y| above 0.499) the first angle is 0 and the
// turn goes into the second.
Vector3 quaternionToEuler(float x, float y, float z, float w);
