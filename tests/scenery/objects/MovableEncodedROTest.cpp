// Baked animations: frames per tick moving the node absolutely and
// relatively, the end of a non-looping animation, the fall-back to unit
// state 0 and the frame's visibility flag.
#include "scenery/objects/MovableEncodedRO.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "render/animation/CCurve.h"
#include "render/scene/MovableNode.h"

#include "scenery/objects/ObjectTestHelpers.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

using testing_support::ObjectScene;

namespace {

// Each test gets a fresh scene and a movable node, created with no parent in the scene's movable
// tree and attached to the object before any animation is added.
class MovableEncodedROTest : public ::testing::Test {
protected:
    MovableEncodedROTest()
        : object(objects.scene.get())
    {
        node = objects.scene->getMovableTree()->createNode(nullptr);
        object.setMovableNode(node);
    }

    ObjectScene objects;
    MovableEncodedRO object;
    MovableNode* node = nullptr;
    // The ticks-per-second cvar is held by SavedCVar for the life of the fixture.
    testing_support::SavedCVar ticks { cv_g_ticksBySec };
};

} // namespace

TEST_F(MovableEncodedROTest, SixtyFramesAtThirtyTicksFinishAfterTwoSeconds)
{
    // At 30 ticks a second, 60 frames take 2 seconds.
    cv_g_ticksBySec->setInt(30);
    ASSERT_TRUE(object.addAnimation(2, 3, "sixty.crv"));
    // Returns 3 here, equal to the second argument.
    EXPECT_EQ(object.playAnimation(2, 3, 0, 0), 3);
    ASSERT_TRUE(object.getCurrentAnimation());
    EXPECT_EQ(object.getFrameCount(), 60);
    // After 58 steps the animation is not yet finished; three more steps finish it, and it then
    // stays on frame 59, the last of 60.
    for (int step = 0; step < 58; ++step) {
        object.prepare();
    }
    EXPECT_FALSE(object.isFinished());
    for (int step = 0; step < 3; ++step) {
        object.prepare();
    }
    EXPECT_TRUE(object.isFinished());
    EXPECT_EQ(object.getCurrentFrame(), 59) << "it holds the last frame";
}

TEST_F(MovableEncodedROTest, AMissingUnitStateFallsBackToStateZero)
{
    ASSERT_TRUE(object.addAnimation(0, 3, "sixty.crv"));
    // Only state 0 was added, yet playing state 4 of type 3 still yields the 60 frames, while type
    // 5, which has no animation at all, yields 0.
    EXPECT_FALSE(object.hasAnimation(4, 3, 0));
    EXPECT_TRUE(object.hasAnimation(0, 3, 0));
    object.playAnimation(4, 3, 0, 1);
    EXPECT_EQ(object.getFrameCount(), 60);
    object.playAnimation(4, 5, 0, 1);
    EXPECT_EQ(object.getFrameCount(), 0) << "no animation of that type";
    // A curve file that cannot be found makes addAnimation fail.
    EXPECT_FALSE(object.addAnimation(1, 1, "missing.crv"));
}

TEST_F(MovableEncodedROTest, FramesPlaceTheNodeAbsolutelyOrRelatively)
{
    ASSERT_TRUE(object.addAnimation(0, 1, "sixty.crv"));
    // In absolute mode, 11 steps put the node at x 10, the value of frame 10.
    object.absolutePlacement = true;
    object.playAnimation(0, 1, 0, 1);
    for (int step = 0; step < 11; ++step) {
        object.prepare();
    }
    EXPECT_NEAR(node->getPosition().x, 10.0f, 1e-4f) << "frame 10 applied as the 11th step began";

    // In relative mode, starting from x 100, the same 11 steps add the frames' change of 10,
    // giving 110.
    node->setPosition(Vector3(100, 0, 0));
    object.absolutePlacement = false;
    object.playAnimation(0, 1, 0, 1);
    for (int step = 0; step < 11; ++step) {
        object.prepare();
    }
    EXPECT_NEAR(node->getPosition().x, 110.0f, 1e-3f) << "moved by the frames' change";
}

TEST_F(MovableEncodedROTest, TheFramesFlagHidesTheObject)
{
    ASSERT_TRUE(object.addAnimation(0, 1, "sixty.crv"));
    node->setPosition(Vector3(0, 10, -50));
    // Frame 0 is visible; after 5 steps, frame 5 hides the object even at a place in view.
    object.playAnimation(0, 1, 0, 1);
    EXPECT_TRUE(object.isVisible(objects.camera));
    for (int step = 0; step < 5; ++step) {
        object.prepare();
    }
    ASSERT_EQ(object.getCurrentFrame(), 5);
    EXPECT_FALSE(object.isVisible(objects.camera));
    // Moved behind the camera, the object is still not visible.
    node->setPosition(Vector3(0, 10, 500));
    object.prepare();
    EXPECT_FALSE(object.isVisible(objects.camera)) << "behind the camera";
}
