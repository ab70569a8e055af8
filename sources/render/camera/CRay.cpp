#include "render/camera/CRay.h"

#include <cmath>
#include <limits>

bool rayPlaneIntersection(const CRay& ray, const Plane& plane, float& t)
{
    t = 0.0f;
    const float along = Vector3::dot(plane.normal(), ray.direction);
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
