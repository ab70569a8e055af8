// The GL back end under a virtual display: 100 crates and 30 balls dropped
// on a floor, stepped on the physics thread, drawn as their shapes' lines at
// frames 0, 45 and 450; the same run stepped inline draws the same pixels.
#include "physics/engine/Body.h"
#include "physics/engine/RadixSpace.h"
#include "physics/engine/World.h"

#include "render/camera/CGameCamera.h"
#include "render/primitives/CPolyLineRenderObject.h"
#include "render/scene/CSceneManager.h"

#include "support/GLTestEnvironment.h"
#include "support/SceneTestSupport.h"

#include "../WorldHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testing_support::GLRenderDevice;

// The leak checker stays off for this program (PhysicsContactsGLTest.cpp).

namespace {

constexpr UINT kWorldShotWidth = 480;
constexpr UINT kWorldShotHeight = 320;
constexpr D3DCOLOR kLineColour = 0xFF909090;
const int kShotFrames[] = { 0, 45, 450 };

// The drop: crates in a loose tower above the floor, balls among them.
std::vector<Phisics::Body*> dropScene(Phisics::World& world)
{
    physics_test::groundBox(world, 40.0f);
    std::vector<Phisics::Body*> bodies;
    for (int i = 0; i < 100; ++i) {
        const Vector3 at(-6.0f + 1.3f * static_cast<float>(i % 10), 1.0f + 1.2f * static_cast<float>(i / 10),
            -3.0f + 0.7f * static_cast<float>(i % 7));
        bodies.push_back(physics_test::dynamicBox(world, at, Vector3(1, 1, 1)));
    }
    for (int i = 0; i < 30; ++i) {
        const Vector3 at(-5.5f + 1.9f * static_cast<float>(i % 6), 14.0f + 1.5f * static_cast<float>(i / 6),
            -2.0f + 0.9f * static_cast<float>(i % 5));
        bodies.push_back(physics_test::dynamicSphere(world, at, 0.5f));
    }
    return bodies;
}

// Every live shape's lines, as the game places them.
std::vector<Vector3> shapeLines(Phisics::World& world)
{
    std::vector<Vector3> lines;
    for (Phisics::Shape* shape : world.getSpace()->liveShapes) {
        shape->debugDraw(lines);
    }
    return lines;
}

// The frame's pixels, read back row by row.
std::vector<uint32_t> drawFrame(GLRenderDevice& gl, CSceneManager& scene, CPolyLineRenderObject* lines,
    const std::vector<Vector3>& points, const std::string& shot)
{
    lines->setPoints(&points, nullptr);
    scene.beginRender(true);
    scene.renderScene();
    scene.endRender();
    if (!shot.empty()) {
        testing_support::saveScreenshot(gl.device, shot);
    }
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels = testing_support::readBackBuffer(gl.device, width, height);
    return pixels;
}

} // namespace

TEST(PhysicsWorldGL, CratesAndBallsSettleTheSameWithAndWithoutTheWorker)
{
    if (!testing_support::GLTestEnvironment::ready()) {
        GTEST_SKIP() << "Xvfb could not be started; the GL back end needs a display";
    }
    GLRenderDevice gl("physics world", kWorldShotWidth, kWorldShotHeight);
    ASSERT_NE(gl.device, nullptr);
    testing_support::GameFolder folder;
    testing_support::SceneDevice device(gl.direct3D, gl.device, gl.window);
    CSceneManager scene(gl.device);
    CGameCamera* camera = scene.createCamera("physics");
    camera->setAspect(static_cast<float>(kWorldShotWidth) / static_cast<float>(kWorldShotHeight));
    camera->setFov(0.8f);
    camera->setNearFar(1.0f, 200.0f);
    camera->setLookAt(Vector3(2, 14, -30), Vector3(0, 4, 0), Vector3(0, 1, 0));
    auto* lines = new CPolyLineRenderObject(&scene);
    lines->lineColour = kLineColour;
    lines->colourRefresh = true;
    scene.addRenderable(5, lines);

    std::vector<std::vector<uint32_t>> frames[2];
    for (int run = 0; run < 2; ++run) {
        const bool threaded = run == 0;
        Phisics::World world(256, threaded);
        ASSERT_EQ(world.hasWorker(), threaded);
        // As the game has it: two seconds of rest put a body to sleep.
        world.idleTime = 2.0f;
        std::vector<Phisics::Body*> bodies = dropScene(world);
        world.sync();
        size_t shot = 0;
        for (int frame = 0; frame <= 450; ++frame) {
            if (frame == kShotFrames[shot]) {
                const std::string name = threaded ? "physics_world_" + std::to_string(frame) : std::string();
                frames[run].push_back(drawFrame(gl, scene, lines, shapeLines(world), name));
                ++shot;
                if (shot == std::size(kShotFrames)) {
                    break;
                }
            }
            world.update(1.0f / 30.0f);
            world.sync();
        }
        int asleep = 0;
        for (const Phisics::Body* body : bodies) {
            asleep += body->gameState.sleeping ? 1 : 0;
            EXPECT_GT(body->gameState.position.y, 0.0f);
        }
        EXPECT_EQ(asleep, 130);
        world.clear();
    }
    ASSERT_EQ(frames[0].size(), 3u);
    ASSERT_EQ(frames[1].size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(frames[0][i] == frames[1][i]) << "frame " << kShotFrames[i];
    }
    // The scene moved between the shots.
    EXPECT_FALSE(frames[0][0] == frames[0][1]);
    EXPECT_FALSE(frames[0][1] == frames[0][2]);
}
