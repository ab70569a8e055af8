// The base camera's matrices, view volume, projection and pick rays against
// values worked out by hand.
#include "render/camera/CBaseCamera.h"

#include "foundation/log/Log.h"
#include "render/RenderMath.h"
#include "render/camera/CBoundingSphere.h"
#include "render/camera/CGameCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void expectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// 90 degrees high, square, 1 to 11.
class SquareCamera : public CGameCamera {
public:
    SquareCamera()
    {
        setAspect(1.0f);
        setNearFar(1.0f, 11.0f);
        setFov(1.5707964f);
    }
};

} // namespace

TEST(CBaseCamera, StartsWithTheTableValues)
{
    CBaseCamera camera;
    EXPECT_EQ(camera.getNear(), 0.0f);
    EXPECT_EQ(camera.getFar(), 1.0f);
    EXPECT_EQ(camera.getAspect(), 1.6f);
    EXPECT_EQ(camera.getFov(), 20.0f);
    EXPECT_EQ(camera.getProjection(), Matrix4::identity());
    EXPECT_EQ(camera.getView(), Matrix4::identity());
    EXPECT_EQ(camera.getOrientation(), Quaternion());
}

TEST(CBaseCamera, LookAtBuildsTheLeftHandedView)
{
    SquareCamera camera;
    ASSERT_TRUE(camera.setLookAt(Vector3(1, 2, 3), Vector3(2, 2, 3), Vector3(0, 1, 0)));
    expectNear(camera.getDirection(), Vector3(1, 0, 0));
    expectNear(camera.getRight(), Vector3(0, 0, -1));
    expectNear(camera.getUp(), Vector3(0, 1, 0));
    // Rows of the view: the axes in columns, then -axis . eye.
    const Matrix4& view = camera.getView();
    EXPECT_NEAR(view.m[0][2], 1.0f, 1e-6f);
    EXPECT_NEAR(view.m[2][0], -1.0f, 1e-6f);
    EXPECT_NEAR(view.m[3][0], 3.0f, 1e-5f); // -(right . eye) = 3
    EXPECT_NEAR(view.m[3][1], -2.0f, 1e-5f);
    EXPECT_NEAR(view.m[3][2], -1.0f, 1e-5f);

    // Projected: the point 6 ahead is in the middle, 1 to its right at x 1/6.
    expectNear(camera.projectPoint(Vector3(7, 2, 3)), Vector3(0, 0, 1.1f - 1.1f / 6), 1e-5f);
    expectNear(camera.projectPoint(Vector3(7, 2, 2)), Vector3(1.0f / 6, 0, 1.1f - 1.1f / 6), 1e-5f);
    expectNear(camera.projectPoint(Vector3(2, 2, 3)), Vector3(0, 0, 0), 1e-5f);
}

TEST(CBaseCamera, PlanesAndSpheres)
{
    SquareCamera camera;
    const Frustum& planes = camera.getFrustum();
    // Left plane of a 90-degree view from the origin along +z: x + z >= 0.
    EXPECT_NEAR(planes[0].a, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(planes[0].c, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(planes[4].c, 1.0f, 1e-5f); // near: z >= 1
    EXPECT_NEAR(planes[4].d, -1.0f, 1e-5f);
    EXPECT_NEAR(planes[5].c, -1.0f, 1e-5f); // far: z <= 11
    EXPECT_NEAR(planes[5].d, 11.0f, 1e-4f);

    // Spheres behind the near plane: touching from outside counts as seen.
    CBoundingSphere touching(Vector3(0, 0, 0.5f), 0.5f);
    EXPECT_TRUE(touching.isInView(&camera));
    CBoundingSphere apart(Vector3(0, 0, 0.499f), 0.5f);
    EXPECT_FALSE(apart.isInView(&camera));
    EXPECT_FALSE(touching.isInView(nullptr));
    EXPECT_TRUE(touching.contains(Vector3(0, 0, 1)));
    EXPECT_FALSE(touching.contains(Vector3(0, 0, 1.01f)));
}

TEST(CBaseCamera, MoveAndPose)
{
    SquareCamera camera;
    camera.setLookAt(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    camera.moveRelative(1, 2, 3);
    expectNear(camera.getPosition(), Vector3(3, 2, -1));
    const float s = std::sqrt(0.5f);
    camera.setPose(1, 2, 3, 0, s, 0, s);
    expectNear(camera.getDirection(), Vector3(1, 0, 0));
    EXPECT_NEAR(camera.getView().m[3][2], -1.0f, 1e-5f);
    {
        QCC::LogCapture log;
        camera.setPose(NAN, 0, 0, 0, 0, 0, 1);
        camera.setPosition(Vector3(INFINITY, 0, 0));
        EXPECT_EQ(log.count(), 2u);
    }
    expectNear(camera.getPosition(), Vector3(1, 2, 3));
}

TEST(CBaseCamera, PitchStopsShortOfTheVertical)
{
    CGameCamera camera;
    camera.setYawPitchDegrees(0, 90);
    float yaw = 0;
    float pitch = 0;
    float roll = 0;
    camera.getOrientation().toMatrix3().toYawPitchRoll(yaw, pitch, roll);
    // asin near the pole reads the angle back to about 1e-4.
    EXPECT_NEAR(pitch, -1.5697963f, 5e-4f);
    EXPECT_GT(camera.getDirection().z, 0.0f); // not quite vertical
    camera.setYawPitchDegrees(0, 90);
    camera.getOrientation().toMatrix3().toYawPitchRoll(yaw, pitch, roll);
    EXPECT_NEAR(pitch, -1.5697963f, 5e-4f);
    camera.setYawPitchDegrees(-90, -90);
    camera.getOrientation().toMatrix3().toYawPitchRoll(yaw, pitch, roll);
    EXPECT_NEAR(pitch, 0.001f, 5e-4f);
    EXPECT_NEAR(yaw, 1.5707964f, 1e-3f);
}

TEST(CBaseCamera, PickRaysRunThroughTheScreenPoint)
{
    SquareCamera camera;
    // 45 degrees down towards +z.
    camera.setLookAt(Vector3(0, 10, 0), Vector3(0, 0, 10), Vector3(0, 1, 0));
    CRay centre = camera.getPickRay(0, 0);
    expectNear(centre.origin, Vector3(0, 10, 0));
    expectNear(centre.direction, Vector3(0, -std::sqrt(0.5f), std::sqrt(0.5f)));
    // The right edge of a 90-degree square view: forward + right.
    CRay right = camera.getPickRay(0.5f, 0);
    expectNear(right.direction, Vector3(std::sqrt(0.5f), -0.5f, 0.5f));
    // The top edge looks along the horizon.
    expectNear(camera.getPickRay(0, 0.5f).direction, Vector3(0, 0, 1));

    // Looking up, a ray through the top of the screen points up.
    camera.setLookAt(Vector3(0, 0, 0), Vector3(0, 10, 10), Vector3(0, 1, 0));
    EXPECT_GT(camera.getPickRay(0, 0.25f).direction.y, 0.0f);
}

TEST(CBaseCamera, FrustumCornersInCameraSpace)
{
    SquareCamera camera;
    const auto nearTwice = camera.getFrustumCorners(0.0f);
    expectNear(nearTwice[0], Vector3(1, 1, 1));
    expectNear(nearTwice[2], Vector3(-1, -1, 1));
    expectNear(nearTwice[4], nearTwice[0]);
    const auto full = camera.getFrustumCorners(1.0f);
    expectNear(full[5], Vector3(-11, 11, 11), 1e-4f);
    const auto half = camera.getFrustumCorners(0.5f);
    expectNear(half[7], Vector3(6, -6, 6), 1e-4f);
}

TEST(CBaseCamera, RefusesDegenerateSettings)
{
    SquareCamera camera;
    const Matrix4 projection = camera.getProjection();
    const Matrix4 view = camera.getView();
    QCC::LogCapture log;
    camera.setNearFar(3.0f, 3.0f);
    camera.setFov(0.0f);
    EXPECT_FALSE(camera.setLookAt(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(0, 1, 0)));
    EXPECT_FALSE(camera.setLookAt(Vector3(0, 0, 0), Vector3(0, 5, 0), Vector3(0, 1, 0)));
    EXPECT_FALSE(camera.setLookAt(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 0)));
    EXPECT_FALSE(camera.setLookAt(Vector3(0, 0, 0), Vector3(1, 0, NAN), Vector3(0, 1, 0)));
    EXPECT_EQ(log.count(), 6u);
    EXPECT_EQ(camera.getProjection(), projection);
    EXPECT_EQ(camera.getView(), view);
}
