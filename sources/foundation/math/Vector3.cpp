// The larger Vector3 operations and the vector text form.
#include "foundation/math/Vector3.h"

#include "foundation/math/Matrix4.h"

#include <ostream>

namespace {

constexpr float kPi = 3.14159265358979323846f;

} // namespace

float Vector3::angleBetween(const Vector3& a, const Vector3& b)
{
    // Copies are normalised so the arguments stay unchanged; normalize returns the length before
    // scaling, which the test below uses.
    Vector3 first = a;
    Vector3 second = b;
    const float firstLength = first.normalize();
    const float secondLength = second.normalize();
    // Written negated so that a NaN length also takes the early return of 0.
    if (!(firstLength > 1e-6f && secondLength > 1e-6f)) {
        return 0.0f;
    }
    float cosine = dot(first, second);
    // Rounding can push the dot of two unit vectors just past ±1, where std::acos returns NaN;
    // clamping keeps the result in [0, pi].
    if (cosine < -1.0f) {
        cosine = -1.0f;
    } else if (cosine > 1.0f) {
        cosine = 1.0f;
    }
    return std::acos(cosine);
}

float Vector3::headingAngle(const Vector3& v)
{
    const float horizontal = std::sqrt(v.x * v.x + v.z * v.z);
    if (!(horizontal > 1e-6f)) {
        return 0.0f;
    }
    // acos of z over the horizontal length gives 0 to pi, and the sign of x picks the side: (-1,
    // 0, 0) gives -pi/2 and (0, 0, -1) gives pi.
    const float angle = std::acos(v.z / horizontal);
    return v.x < 0.0f ? -angle : angle;
}

Vector3 Vector3::transformCoord(const Vector3& v, const Matrix4& m)
{
    const float w = m.m[3][0] * v.x + m.m[3][1] * v.y + m.m[3][2] * v.z + m.m[3][3];
    const Vector3 r(m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z + m.m[0][3],
        m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z + m.m[1][3],
        m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z + m.m[2][3]);
    return Vector3(r.x / w, r.y / w, r.z / w);
}

Vector3 Vector3::perpendicular(const Vector3& v)
{
    const Vector3 first = cross(v, Vector3(1.0f, 0.0f, 0.0f));
    // A vector along X, such as (3, 0, 0), crosses X to zero and falls back to Y: (3, 0, 0) x (0,
    // 1, 0) = (0, 0, 3).
    if (first.lengthSquared() < 1e-12f) {
        return cross(v, Vector3(0.0f, 1.0f, 0.0f));
    }
    return first;
}

Vector3 perpendicularVector(const Vector3& v)
{
    return Vector3::perpendicular(v);
}

std::ostream& writeVec3(std::ostream& stream, const Vector3& v)
{
    stream << "V3{" << v.x << ", " << v.y << ", " << v.z << "}";
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const Vector3& v)
{
    return writeVec3(stream, v);
}

float safeAcos(float x)
{
    if (x <= -1.0f) {
        return kPi;
    }
    if (x >= 1.0f) {
        return 0.0f;
    }
    return std::acos(x);
}
