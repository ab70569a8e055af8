// Frustum planes from a view-projection matrix and the visibility tests.
#include "foundation/math/Frustum.h"

#include <algorithm>

namespace {

Plane column(const Matrix4& m, int k)
{
    return Plane(m.m[0][k], m.m[1][k], m.m[2][k], m.m[3][k]);
}

Plane add(const Plane& p, const Plane& q)
{
    return Plane(p.a + q.a, p.b + q.b, p.c + q.c, p.d + q.d);
}

Plane subtract(const Plane& p, const Plane& q)
{
    return Plane(p.a - q.a, p.b - q.b, p.c - q.c, p.d - q.d);
}

// The eight corners, one value of each range.
std::array<Vector3, 8> corners(const BoxRanges& box)
{
    return { Vector3(box.x0, box.y0, box.z0), Vector3(box.x1, box.y0, box.z0),
        Vector3(box.x0, box.y1, box.z0), Vector3(box.x1, box.y1, box.z0), Vector3(box.x0, box.y0, box.z1),
        Vector3(box.x1, box.y0, box.z1), Vector3(box.x0, box.y1, box.z1), Vector3(box.x1, box.y1, box.z1) };
}

int cornersInFront(const std::array<Vector3, 8>& points, const Plane& plane)
{
    int count = 0;
    for (const Vector3& p : points) {
        if (plane.value(p) > 0.0f) {
            ++count;
        }
    }
    return count;
}

} // namespace

Frustum extractFrustumPlanes(const Matrix4& viewProjection)
{
    const Plane col0 = column(viewProjection, 0);
    const Plane col1 = column(viewProjection, 1);
    const Plane col2 = column(viewProjection, 2);
    const Plane col3 = column(viewProjection, 3);
    Frustum planes = { add(col3, col0), subtract(col3, col0), subtract(col3, col1), add(col3, col1), col2,
        subtract(col3, col2) };
    for (Plane& plane : planes) {
        plane.normalize();
    }
    return planes;
}

bool isPointInFrustum(const Frustum& planes, const Vector3& point)
{
    for (const Plane& plane : planes) {
        if (plane.value(point) <= 0.0f) {
            return false;
        }
    }
    return true;
}

bool isSphereInFrustum(const Frustum& planes, const Vector3& centre, float radius)
{
    for (const Plane& plane : planes) {
        if (plane.value(centre) < -radius) {
            return false;
        }
    }
    return true;
}

bool isBoxInFrustum(const BoxRanges& box, const Frustum& planes)
{
    const std::array<Vector3, 8> points = corners(box);
    for (const Plane& plane : planes) {
        if (cornersInFront(points, plane) == 0) {
            return false;
        }
    }
    return true;
}

int classifyBoxInFrustum(const BoxRanges& box, const Frustum& planes)
{
    // Per plane only the corner of the largest and of the smallest value
    // count: a term-wise extreme is a corner, and rounding keeps every other
    // corner's sum on its side, so the answers are those of all 48 corners.
    return FrustumLanes(planes).classifyBox(box);
}
