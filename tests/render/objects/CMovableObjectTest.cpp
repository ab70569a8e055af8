/*
 * Tests the movable object's defaults, its Euler-angle and quaternion handling, and which changes
 * reach its bounding volume. A counting volume stands in as the bounding object, so the tests can
 * count update calls and choose what isInView answers. In these tests the position setters update
 * the volume, and the scale and orientation setters do not.
 */
#include "render/objects/CMovableObject.h"

#include "render/camera/CGameCamera.h"
#include "render/objects/CBoundingObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Counts what the movable object tells it.
class CountingVolume : public CBoundingObject {
public:
    // Counts every update and reports success.
    bool update() override
    {
        ++updates;
        return true;
    }
    // Visibility is whatever the test last put in answer, so isVisible can be steered.
    bool isInView(const CBaseCamera*) const override { return answer; }
    bool contains(const Vector3&) const override { return false; }

    int updates = 0;
    bool answer = false;
};

void expectQuaternion(const Quaternion& q, float x, float y, float z, float w)
{
    EXPECT_NEAR(q.x, x, 1e-6f);
    EXPECT_NEAR(q.y, y, 1e-6f);
    EXPECT_NEAR(q.z, z, 1e-6f);
    EXPECT_NEAR(q.w, w, 1e-6f);
}

} // namespace

TEST(CMovableObject, StartsAtTheOriginWithZeroScale)
{
    CMovableObject object;
    EXPECT_EQ(object.getScale(), Vector3(0, 0, 0));
    EXPECT_EQ(object.getPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(object.getOrientation(), Quaternion());
    CGameCamera camera;
    // Without a bounding volume the object counts as visible to any camera, even a null one.
    EXPECT_TRUE(object.isVisible(&camera));
    EXPECT_TRUE(object.isVisible(nullptr));
}

TEST(CMovableObject, EulerAnglesTurnAboutYThenXThenZ)
{
    // The expected components use half angles: a turn by t about an axis is (axis * sin(t/2),
    // cos(t/2)), here sin 0.4 and cos 0.4.
    const float t = 0.8f;
    const float s = std::sin(t / 2);
    const float c = std::cos(t / 2);
    struct Case {
        Vector3 angles;
        float x, y, z, w;
    };
    const Case cases[] = {
        { Vector3(0, 0, 0), 0, 0, 0, 1 }, { Vector3(0, t, 0), 0, s, 0, c },
        { Vector3(t, 0, 0), 0, 0, s, c }, // the first angle turns about z
        { Vector3(0, 0, t), s, 0, 0, c }, // the third about x
    };
    for (const Case& k : cases) {
        CMovableObject object;
        object.setEulerAngles(k.angles);
        expectQuaternion(object.getOrientation(), k.x, k.y, k.z, k.w);
        // The angles come back as they were set.
        EXPECT_EQ(object.getEulerAngles(), k.angles);
    }
    CMovableObject object;
    object.setEulerAngles(Vector3(1, 2, 3));
    // setOrientation leaves the stored Euler angles alone, so they no longer match the
    // orientation.
    object.setOrientation(Quaternion());
    EXPECT_EQ(object.getEulerAngles(), Vector3(1, 2, 3));
}

TEST(CMovableObject, RotatePutsTheNewTurnOnTheLeft)
{
    const Quaternion q(0, std::sin(0.3f), 0, std::cos(0.3f));
    const Quaternion o(std::sin(0.2f), 0, 0, std::cos(0.2f));
    CMovableObject object;
    object.rotate(q);
    expectQuaternion(object.getOrientation(), q.x, q.y, q.z, q.w);
    object.setOrientation(o);
    // Rotating by the default quaternion changes nothing.
    object.rotate(Quaternion());
    expectQuaternion(object.getOrientation(), o.x, o.y, o.z, o.w);
    object.rotate(q);
    // The new turn multiplies on the left: rotate(q) applied to o gives q * o.
    const Quaternion expected = q * o;
    expectQuaternion(object.getOrientation(), expected.x, expected.y, expected.z, expected.w);
}

TEST(CMovableObject, OnlyPositionChangesReachTheVolume)
{
    CMovableObject object;
    auto volume = std::make_unique<CountingVolume>();
    CountingVolume* seen = volume.get();
    object.setBoundingObject(std::move(volume));

    // Axis 1 is y; the move updates the volume once and gives it the new position as its centre.
    object.setPositionAxis(4.0f, 1);
    EXPECT_EQ(object.getPosition(), Vector3(0, 4, 0));
    EXPECT_EQ(seen->updates, 1);
    EXPECT_EQ(seen->centre, Vector3(0, 4, 0));
    EXPECT_TRUE(seen->moved);

    object.translate(Vector3(1, 0, 0));
    object.placeAt(Vector3(2, 2, 2));
    // translate and placeAt each add one update, 3 in all.
    EXPECT_EQ(seen->updates, 3);
    EXPECT_EQ(seen->centre, Vector3(2, 2, 2));

    object.setScale(Vector3(1, 2, 3));
    object.setUniformScale(5.0f);
    object.setOrientation(Quaternion(0, 1, 0, 0));
    object.setRotationMatrix(Matrix3::rotationY(1.0f));
    object.setEulerAngles(Vector3(1, 0, 0));
    object.rotate(Quaternion(0, 0, 1, 0));
    // None of the six scale and orientation calls updated the volume.
    EXPECT_EQ(seen->updates, 3);
    // The uniform scale replaces the earlier scale on every axis.
    EXPECT_EQ(object.getScale(), Vector3(5, 5, 5));

    // Axis 3 is past z, so nothing moves and no update happens.
    object.setPositionAxis(9.0f, 3);
    EXPECT_EQ(seen->updates, 3);
    EXPECT_EQ(object.getPosition(), Vector3(2, 2, 2));

    CGameCamera camera;
    // With a volume, visibility is the volume's isInView answer.
    EXPECT_FALSE(object.isVisible(&camera));
    seen->answer = true;
    EXPECT_TRUE(object.isVisible(&camera));
}
