/*
 * Builds mass records and combines them. A box sets its diagonal inertia, translate and rotate
 * carry a record into a body's frame, and add sums records whose inertias are about the same
 * origin.
 */
#include "physics/engine/Mass.h"

namespace Phisics {

namespace {

// The float nearest 1/12, as the box inertia has always used it.
constexpr float kTwelfth = 0.083333336f;

// |v|^2 E - v vt: the inertia of a unit point mass at v about the origin.
Matrix3 pointInertia(const Vector3& v)
{
    const float square = v.lengthSquared();
    return Matrix3(square - v.x * v.x, -v.x * v.y, -v.x * v.z, -v.y * v.x, square - v.y * v.y, -v.y * v.z,
        -v.z * v.x, -v.z * v.y, square - v.z * v.z);
}

} // namespace

void Mass::setBox(float density, float x, float y, float z)
{
    setBoxTotal(density * x * y * z, x, y, z);
}

void Mass::setBoxTotal(float total, float x, float y, float z)
{
    mass = total;
    inertia = Matrix3(0, 0, 0, 0, 0, 0, 0, 0, 0);
    // m (y^2 + z^2) / 12 and so on; e.g. total 12 for a 1 x 2 x 3 box gives 13, 10 and 5.
    inertia.m[0][0] = total * (y * y + z * z) * kTwelfth;
    inertia.m[1][1] = total * (x * x + z * z) * kTwelfth;
    inertia.m[2][2] = total * (x * x + y * y) * kTwelfth;
}

void Mass::translate(Mass& mass, const Vector3& a)
{
    const Vector3 moved = mass.centre + a;
    const Matrix3 before = pointInertia(mass.centre);
    const Matrix3 after = pointInertia(moved);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Adds mass times the point inertia at the new centre, minus that at the old centre.
            // E.g. mass 2 moved from the origin by (1,0,0) adds 2 to yy and zz.
            mass.inertia.m[r][c] += mass.mass * (after.m[r][c] - before.m[r][c]);
        }
    }
    mass.centre = moved;
}

void Mass::rotate(Mass& mass, const Matrix3& rotation)
{
    mass.inertia = rotation * mass.inertia * rotation.transpose();
    mass.centre = rotation * mass.centre;
}

void Mass::add(Mass& a, const Mass& b)
{
    const float total = a.mass + b.mass;
    // A zero total would divide by zero, so a is left untouched, inertia included.
    if (total == 0.0f) {
        return;
    }
    const float inverse = 1.0f / total;
    a.centre = (a.mass * a.centre + b.mass * b.centre) * inverse;
    a.mass = total;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            a.inertia.m[r][c] += b.inertia.m[r][c];
        }
    }
}

} // namespace Phisics
