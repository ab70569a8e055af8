// The view frustum as six planes taken from a Direct3D view-projection matrix
// (row vectors, depth 0..w), and visibility tests of points, spheres and
// axis-aligned boxes against it. Inside means a positive value for every plane.
#pragma once

#include "foundation/math/Matrix4.h"
#include "foundation/math/Plane.h"

#include <array>

// Plane order: left, right, top, bottom, near, far.
using Frustum = std::array<Plane, 6>;

// An axis-aligned box as one range per axis; which end of a range is the
// smaller one does not matter.
struct BoxRanges {
    float x0 = 0.0f;
    float x1 = 0.0f;
    float y0 = 0.0f;
    float y1 = 0.0f;
    float z0 = 0.0f;
    float z1 = 0.0f;
};

// With colK = (m0K, m1K, m2K, m3K): col3 + col0, col3 - col0, col3 - col1,
// col3 + col1, col2, col3 - col2, each normalised.
Frustum extractFrustumPlanes(const Matrix4& viewProjection);

// False as soon as the point's value for a plane is <= 0.
bool isPointInFrustum(const Frustum& planes, const Vector3& point);
// False as soon as the centre's value for a plane is below -radius.
bool isSphereInFrustum(const Frustum& planes, const Vector3& centre, float radius);
// False when all eight corners have a value <= 0 for one plane.
bool isBoxInFrustum(const BoxRanges& box, const Frustum& planes);
// 0 outside (some plane has no corner in front), 1 inside (all 48 corner
// values positive), 2 intersecting.
int classifyBoxInFrustum(const BoxRanges& box, const Frustum& planes);
