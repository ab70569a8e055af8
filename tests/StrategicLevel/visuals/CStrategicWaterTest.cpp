// The water plane: its corners and the flip-book of its frames.
#include "StrategicLevel/visuals/CStrategicWater.h"

#include "foundation/vfs/VFSManager.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST(CStrategicWater, TheFramesRunBackwardEveryFourDrawsOverTheWholeMap)
{
    SceneDevice device;
    VFS::VFSManager vfs;
    // The mask that setup needs is read from this mounted folder; the next test runs without it.
    ASSERT_TRUE(vfs.mount(KELMO_DATA_DIR "/StrategicMap/Water", "filesystem"));
    CSceneManager scene(device.device());
    CStrategicWater water(&scene);
    // The vertex checks below show the plane spanning x 0 to 1000 and z -800 to 0.
    ASSERT_TRUE(water.setup(0.0f, -5.0f, -800.0f, 1000.0f, 60.0f, 0.0f));
    ASSERT_EQ(water.getFrames().getFrameCount(), 23u);
    EXPECT_TRUE(water.getMaskTexture());
    // The flip-book starts on the last of its 23 frames, 22, and runs backward.
    EXPECT_EQ(water.getFrames().getCurrentFrame(), 22);
    std::vector<int32_t> frames;
    for (int i = 0; i < 9; ++i) {
        frames.push_back(water.getFrames().getCurrentFrame());
        (void)water.getFrames().getFrame();
    }
    // Each frame is held for four getFrame calls before it steps down.
    EXPECT_EQ(frames, (std::vector<int32_t> { 22, 22, 22, 22, 21, 21, 21, 21, 20 }));
    water.getFrames().setCycling(0, 1, CAnimatedTexture::Backward, -1);
    (void)water.getFrames().getFrame();
    // After the new cycling, the next draw leaves the frame at 22.
    EXPECT_EQ(water.getFrames().getCurrentFrame(), 22); // wraps to the last

    const auto vertices = water.buildVertices();
    EXPECT_FLOAT_EQ(vertices[0].x, 0.0f);
    EXPECT_FLOAT_EQ(vertices[0].z, -800.0f);
    // The first texture layer's coordinates run to 10 across the plane and the second layer's to
    // 1.
    EXPECT_FLOAT_EQ(vertices[0].v0, 10.0f);
    EXPECT_FLOAT_EQ(vertices[1].x, 1000.0f);
    EXPECT_FLOAT_EQ(vertices[1].u0, 10.0f);
    EXPECT_FLOAT_EQ(vertices[2].z, 0.0f);
    EXPECT_FLOAT_EQ(vertices[2].u1, 1.0f);
    EXPECT_FLOAT_EQ(vertices[5].x, 0.0f);
    EXPECT_FLOAT_EQ(vertices[5].z, 0.0f);
    for (const auto& v : vertices) {
        EXPECT_FLOAT_EQ(v.y, CStrategicWater::kHeight);
        EXPECT_EQ(v.colour, 0xFFFFFFFFu);
    }
}

TEST(CStrategicWater, WithoutItsMaskTheWaterCyclesAsANewFlipBook)
{
    SceneDevice device;
    CSceneManager scene(device.device());
    CStrategicWater water(&scene);
    // Without its mask, setup fails and the frames are a fresh flip-book: 0 draws per step,
    // forward, starting at frame 0 and advancing on every call.
    EXPECT_FALSE(water.setup(0.0f, 0.0f, -10.0f, 10.0f, 0.0f, 0.0f));
    EXPECT_EQ(water.getFrames().getDrawsPerStep(), 0);
    EXPECT_EQ(water.getFrames().getDirection(), CAnimatedTexture::Forward);
    EXPECT_EQ(water.getFrames().getCurrentFrame(), 0);
    (void)water.getFrames().getFrame();
    EXPECT_EQ(water.getFrames().getCurrentFrame(), 1);
}
