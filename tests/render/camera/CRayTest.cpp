#include "render/camera/CRay.h"

#include <gtest/gtest.h>

namespace {

struct PlaneCase {
    const char* what;
    CRay ray;
    Vector3 normal;
    float distance;
    bool hit;
    float t;
};

} // namespace

TEST(CRay, IntersectRayPlaneFollowsThePickingRule)
{
    const Vector3 down(0, -1, 0);
    const PlaneCase cases[] = {
        // The picking code hands a downward ray the downward normal with the ground's D.
        { "down onto y = 0", CRay(Vector3(0, 10, 0), down), Vector3(0, -1, 0), 0, true, 10 },
        { "along the normal", CRay(Vector3(0, 10, 0), Vector3(0, 1, 0)), Vector3(0, 1, 0), 25, true, 15 },
        // A normal facing the ray is turned, D kept: the plane met is n.p = -D.
        { "normal facing the ray", CRay(Vector3(0, 10, 0), down), Vector3(0, 1, 0), 4, true, 14 },
        { "plane behind", CRay(Vector3(0, 10, 0), Vector3(0, 1, 0)), Vector3(0, 1, 0), 5, false, -5 },
        { "parallel", CRay(Vector3(0, 10, 0), Vector3(1, 0, 0)), Vector3(0, 1, 0), 0, false, 0 },
    };
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.what);
        float t = 99.0f;
        EXPECT_EQ(intersectRayPlane(c.ray, c.normal, c.distance, t), c.hit);
        EXPECT_FLOAT_EQ(t, c.t);
    }
}
