// Mass: what a shape reports of its mass, and the helpers that combine the
// shapes of one body into one record.
#pragma once

#include "foundation/math/Matrix3.h"
#include "foundation/math/Vector3.h"

namespace Phisics {

struct Mass {
    float mass = 0.0f;
    // Relative to the shape's or the body's origin.
    Vector3 centre;
    Matrix3 inertia { 0, 0, 0, 0, 0, 0, 0, 0, 0 };

    // Mass density * x * y * z, inertia zeroed then its diagonal set; the
    // centre is left as it is.
    void setBox(float density, float x, float y, float z);
    // The same with the mass given.
    void setBoxTotal(float total, float x, float y, float z);

    // Moves the centre by `a`, carrying the inertia about the origin along by
    // the parallel-axis rule.
    static void translate(Mass& mass, const Vector3& a);
    // Inertia R I Rt, centre R c.
    static void rotate(Mass& mass, const Matrix3& rotation);
    // b added into a; nothing when the two masses sum to 0.
    static void add(Mass& a, const Mass& b);
};

} // namespace Phisics
