// The strategic camera with the shipped defaults, without the application
// (a 1024 x 768 screen).
#include "StrategicLevel/visuals/SLCamera.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "gui_elements/events/GuiEvent.h"

#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::SavedCVar;

namespace {

class SLCameraTest : public ::testing::Test {
protected:
    // The shipped defaults, whatever an earlier case left (a loaded map
    // sets the limits to its own size).
    void SetUp() override
    {
        // Every case sets the defaults and calls applySettings, so the camera picks them up. The
        // SavedCVar members are declared before camera, so they are built before it and destroyed
        // after it.
        cv_sl_camLimit->setFromString("0.0 8000.0 0.0 8000.0");
        cv_sl_camAngleLimit->setFromString("-30.0 30.0 1.0");
        cv_sl_camHLimit->setFromString("200.0 300.0 0.0");
        cv_sl_camSpeed->setFromString("9.0 6.0 9.0 6.0");
        camera.applySettings();
    }

    // This is the distance from the eye to the ground point it looks at.
    float groundDistance() const { return (camera.getViewGroundPoint() - camera.getPosition()).length(); }

    // The turn of the view about the vertical, in degrees.
    float turnDegrees() const
    {
        const Vector3 q = camera.getViewGroundPoint() - camera.getPosition();
        // This is the angle between +z and the view's projection onto the ground, turned from
        // radians to degrees and given the sign of x.
        const float angle = std::acos(q.z / std::sqrt(q.x * q.x + q.z * q.z)) * 57.29578f;
        return q.x < 0.0f ? -angle : angle;
    }

    void move(float x, float y)
    {
        // Only a move event is sent, with the cursor at pixel x, y.
        gui_elements::MouseEvent event;
        event.id = gui_elements::ME_MOVED;
        event.x = x;
        event.y = y;
        camera.onMouseEvent(&event);
    }

    SavedCVar limits { cv_sl_camLimit };
    SavedCVar angles { cv_sl_camAngleLimit };
    SavedCVar heights { cv_sl_camHLimit };
    SavedCVar speeds { cv_sl_camSpeed };
    SLCamera camera { "GameCamera" };
};

TEST_F(SLCameraTest, TheResetViewLooksAtTheMiddleOfTheMapFromThreeHundred)
{
    const Vector3 ground = camera.getViewGroundPoint();
    // Limits of 0 to 8000 put the middle at 4000 and -4000, since z runs negative.
    EXPECT_NEAR(ground.x, 4000.0f, 0.5f);
    EXPECT_NEAR(ground.z, -4000.0f, 0.5f);
    EXPECT_NEAR(groundDistance(), 300.0f, 0.5f);
    EXPECT_NEAR(camera.distanceToTarget, 300.0f, 0.01f);
}

TEST_F(SLCameraTest, TheWheelsEndsGiveTheOtherDistance)
{
    // The zoom ends are swapped against the height limits: 200 gives a distance of 300, and 300
    // gives 200.
    camera.zoomTo(200.0f);
    EXPECT_NEAR(groundDistance(), 300.0f, 0.5f);
    camera.zoomTo(300.0f);
    EXPECT_NEAR(groundDistance(), 200.0f, 0.5f);
}

TEST_F(SLCameraTest, TheScreensEdgeScrollsAndTheLimitsHold)
{
    const Vector3 before = camera.getPosition();
    // A cursor at (2, 2), by the top-left corner, scrolls x down and z up; in the middle of the
    // screen, at (500, 400), nothing moves.
    move(2.0f, 2.0f);
    EXPECT_LT(camera.getPosition().x, before.x);
    EXPECT_GT(camera.getPosition().z, before.z);
    move(500.0f, 400.0f);
    const Vector3 still = camera.getPosition();
    move(500.0f, 400.0f);
    EXPECT_EQ(camera.getPosition().x, still.x);
    // 200 pans of -500 go far past the edge, and x is held at limitMin.x.
    for (int i = 0; i < 200; ++i) {
        camera.pan(-500.0f, 0.0f);
    }
    EXPECT_EQ(camera.getPosition().x, camera.limitMin.x);
}

TEST_F(SLCameraTest, TurningStopsAtThirtyDegreesEitherSide)
{
    // Two turns of 1 stop at the angle limit of 30, and -3 stops at -30.
    camera.rotateAroundView(1.0f);
    camera.rotateAroundView(1.0f);
    EXPECT_NEAR(turnDegrees(), 30.0f, 0.1f);
    camera.rotateAroundView(-3.0f);
    EXPECT_NEAR(turnDegrees(), -30.0f, 0.1f);
}

TEST_F(SLCameraTest, TheCameraNodeComesBackAndBadAxesKeepTheView)
{
    // Panning and turning make the stored view differ from the reset one.
    camera.pan(300.0f, 200.0f);
    camera.rotateAroundView(0.3f);
    const Attr::AttributeHandle parent = Attr::createAttribute("Module", Attr::TYPE_OBJECT);
    ASSERT_TRUE(camera.store(parent));
    const Vector3 eye = camera.getPosition();
    const Vector3 forward = camera.getDirection();

    SLCamera other("Other");
    other.applySettings();
    ASSERT_TRUE(other.restore(parent));
    EXPECT_NEAR((other.getPosition() - eye).length(), 0.0f, 0.01f);
    EXPECT_NEAR((other.getDirection() - forward).length(), 0.0f, 0.001f);

    // A zero, NaN or out-of-range direction is refused and the reset direction kept, but restore
    // still returns true.
    for (const char* bad : { "0 0 0", "nan 1 0", "1e40 0 0" }) {
        SLCamera fresh("Fresh");
        fresh.applySettings();
        const Vector3 resetForward = fresh.getDirection();
        Attr::getChild(Attr::getChild(parent, "Camera"), "Direction")->setValueString(bad);
        ASSERT_TRUE(fresh.restore(parent));
        EXPECT_NEAR((fresh.getDirection() - resetForward).length(), 0.0f, 0.001f) << bad;
    }
    SLCamera none("None");
    // With no Camera child, restore returns false.
    EXPECT_FALSE(none.restore(Attr::createAttribute("Empty", Attr::TYPE_OBJECT)));
}

} // namespace
