// The view frustum as six planes taken from a Direct3D view-projection matrix
// (row vectors, depth 0..w), and visibility tests of points, spheres and
// axis-aligned boxes against it. Inside means a positive value for every plane.
#pragma once

#include "foundation/math/Matrix4.h"
#include "foundation/math/Plane.h"

#include <algorithm>
#include <array>
#include <cstring>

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

// The six planes laid out plane by plane in eight lanes (the last two
// repeat the first plane), for tests of many boxes or spheres against one
// view: the same sums in the same order as the tests above, so the same
// answers, but all planes at once in vector registers and inline.
struct FrustumLanes {
    static constexpr int kLanes = 8;

    explicit FrustumLanes(const Frustum& planes)
    {
        for (int p = 0; p < kLanes; ++p) {
            const Plane& plane = planes[static_cast<size_t>(p < 6 ? p : 0)];
            a[p] = plane.a;
            b[p] = plane.b;
            c[p] = plane.c;
            d[p] = plane.d;
        }
    }

    // classifyBoxInFrustum's answer.
    int classifyBox(const BoxRanges& box) const
    {
        alignas(32) float highest[kLanes];
        alignas(32) float lowest[kLanes];
        for (int p = 0; p < kLanes; ++p) {
            const float x0 = a[p] * box.x0;
            const float x1 = a[p] * box.x1;
            const float y0 = b[p] * box.y0;
            const float y1 = b[p] * box.y1;
            const float z0 = c[p] * box.z0;
            const float z1 = c[p] * box.z1;
            highest[p] = std::max(x0, x1) + std::max(y0, y1) + std::max(z0, z1) + d[p];
            lowest[p] = std::min(x0, x1) + std::min(y0, y1) + std::min(z0, z1) + d[p];
        }
        LaneMask reaches = ~LaneMask {};
        LaneMask clears = ~LaneMask {};
        for (int p = 0; p < kLanes; p += 4) {
            reaches &= load(highest + p) > 0.0f;
            clears &= load(lowest + p) > 0.0f;
        }
        const bool outside = (reaches[0] & reaches[1] & reaches[2] & reaches[3]) == 0;
        const bool inside = (clears[0] & clears[1] & clears[2] & clears[3]) != 0;
        return outside ? 0 : (inside ? 1 : 2);
    }

    // isSphereInFrustum's answer.
    bool touchesSphere(const Vector3& centre, float radius) const
    {
        // Written on four-lane vectors: a plain loop here became one
        // branch per plane.
        LaneMask behind {};
        for (int p = 0; p < kLanes; p += 4) {
            const LaneFloats value
                = load(a + p) * centre.x + load(b + p) * centre.y + load(c + p) * centre.z + load(d + p);
            behind |= value < -radius;
        }
        return (behind[0] | behind[1] | behind[2] | behind[3]) == 0;
    }

    using LaneFloats = float __attribute__((vector_size(16)));
    using LaneMask = int __attribute__((vector_size(16)));
    static LaneFloats load(const float* lanes)
    {
        LaneFloats v;
        std::memcpy(&v, lanes, sizeof(v));
        return v;
    }

    alignas(32) float a[kLanes];
    alignas(32) float b[kLanes];
    alignas(32) float c[kLanes];
    alignas(32) float d[kLanes];
};
