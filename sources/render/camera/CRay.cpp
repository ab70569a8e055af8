/*
 * Two ray–plane intersection tests used for picking. Each writes the ray parameter t of the hit
 * through its out argument and reports whether the hit lies at or ahead of the ray's origin.
 */
#include "render/camera/CRay.h"

#include <cmath>
#include <limits>

bool rayPlaneIntersection(const CRay& ray, const Plane& plane, float& t)
{
    t = 0.0f;
    const float along = Vector3::dot(plane.normal(), ray.direction);
    // The test is written in negated form so that a NaN dot product fails it too, because every
    // comparison with NaN is false.
    if (!(std::fabs(along) >= std::numeric_limits<float>::epsilon()) || !std::isfinite(along)) {
        return false;
    }
    const float distance = -plane.value(ray.origin) / along;
    if (!(distance >= 0.0f) || !std::isfinite(distance)) {
        return false;
    }
    t = distance;
    return true;
}

bool intersectRayPlane(const CRay& ray, const Vector3& normal, float distance, float& t)
{
    constexpr float kEpsilon = std::numeric_limits<float>::epsilon();
    Vector3 n = normal;
    float along = Vector3::dot(n, ray.direction);
    // Only n·v of at least epsilon counts as facing. Negating n while keeping D tests the plane
    // -n·p = D instead.
    if (along < kEpsilon) {
        n = -n;
        along = Vector3::dot(n, ray.direction);
        if (along < kEpsilon) {
            t = 0.0f;
            return false;
        }
    }
    t = -(Vector3::dot(n, ray.origin) - distance) / along;
    // t stays written even when it is negative and false is returned.
    return t >= 0.0f;
}
