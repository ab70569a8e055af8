// The GL back end under a virtual display: three effects of the game's own
// definitions (smoke, a fire whose embers carry lights, a tracer stream)
// drawn by the particle manager in one pass from one atlas, and read back
// from the frame.
#include "foundation/math/RandomTables.h"
#include "foundation/script/CScriptClasses.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/vfs/VFSManager.h"
#include "render/camera/CGameCamera.h"
#include "render/scene/CSceneManager.h"
#include "render/scene/MovableNode.h"
#include "scenery/particles/AdvParticleSystem.h"
#include "scenery/particles/ParticleManager.h"

#include "support/GLTestEnvironment.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace testing_support;

// Mesa's software rasteriser keeps worker threads alive until the process
// ends, which the leak checker cannot stop at exit; this program alone runs
// without it (the address checks stay on).
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr UINT kSize = 256;

struct Channels {
    int r, g, b;
};

Channels channels(uint32_t pixel)
{
    return { static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
        static_cast<int>(pixel & 0xFF) };
}

// The brightest pixel (by its sum) in a square around the point's place on screen.
Channels brightestAround(CSceneManager& scene, IDirect3DDevice9* device, const Vector3& point, int reach)
{
    const Vector3 screen = scene.worldToScreen(point);
    Channels best { 0, 0, 0 };
    for (int y = static_cast<int>(screen.y) - reach; y <= static_cast<int>(screen.y) + reach; ++y) {
        for (int x = static_cast<int>(screen.x) - reach; x <= static_cast<int>(screen.x) + reach; ++x) {
            if (x < 0 || y < 0 || x >= static_cast<int>(kSize) || y >= static_cast<int>(kSize)) {
                continue;
            }
            const Channels c = channels(backBufferPixel(device, x, y));
            if (c.r + c.g + c.b > best.r + best.g + best.b) {
                best = c;
            }
        }
    }
    return best;
}

} // namespace

TEST(ParticleGL, SmokeFireAndATracerDrawnInKeyOrderFromOneAtlas)
{
    if (!GLTestEnvironment::ready()) {
        GTEST_SKIP() << "Xvfb could not be started; the GL back end needs a display";
    }
    // The tables start from the clock; a fixed seed gives the same
    // particles, and so the same picture, on every run.
    seedRandomTables(1914);
    GLRenderDevice gl("particles", kSize, kSize);
    ASSERT_NE(gl.device, nullptr);
    GameFolder folder;
    {
        SceneDevice device(gl.direct3D, gl.device, gl.window);
        VFS::VFSManager files;
        VFS::mountFolderTree(KELMO_DATA_DIR "/Particles", "");
        VFS::mountFolderTree(KELMO_DATA_DIR "/Textures/Particles", "");
        ScriptMgr::ScriptManager scripts;
        CScriptClasses classes;
        {
            CSceneManager scene(gl.device);
            CGameCamera* camera = scene.createCamera("particles");
            camera->setAspect(1.0f);
            camera->setFov(1.0471976f);
            camera->setNearFar(1.0f, 300.0f);
            camera->setLookAt(Vector3(0, 7, 28), Vector3(0, 7, 0), Vector3(0, 1, 0));

            AdvParticleSystem* smoke = scene.createParticleSystem("Smoke");
            AdvParticleSystem* fire = scene.createParticleSystem("Fire");
            AdvParticleSystem* tracer = scene.createParticleSystem("Tracer");
            ASSERT_NE(smoke, nullptr);
            ASSERT_NE(fire, nullptr);
            ASSERT_NE(tracer, nullptr);
            smoke->getNode()->setPosition(Vector3(-8, 2, 0));
            fire->getNode()->setPosition(Vector3(6, 0, 0));
            tracer->getNode()->setPosition(Vector3(-20, 16, 0));
            auto* particles = dynamic_cast<Scene::ParticleManager*>(scene.getParticleManager());
            ASSERT_NE(particles, nullptr);
            const int32_t lightsBefore = scene.countLights();
            for (int step = 0; step < 60; ++step) {
                particles->update(0.05f);
            }
            EXPECT_GT(particles->getParticleTotal(), 40);
            EXPECT_GT(scene.countLights(), lightsBefore) << "the embers light the scene";

            scene.beginRender(true);
            scene.renderScene();
            scene.endRender();
            saveScreenshot(gl.device, "particles");

            std::vector<int> keys;
            for (const Scene::ParticleBatch& batch : particles->getBatches()) {
                keys.push_back(batch.key);
            }
            EXPECT_EQ(keys, (std::vector<int> { 40, 60, 70 }));
            EXPECT_EQ(scene.particlesThisFrame, particles->getParticleTotal());
            ASSERT_TRUE(particles->getAtlasTexture());

            // Fire: hot, red above green above blue.
            const Channels flame = brightestAround(scene, gl.device, Vector3(6, 1.5f, 0), 6);
            EXPECT_GT(flame.r, 150);
            EXPECT_GT(flame.r, flame.b + 60);
            // Smoke: a grey well above the black background.
            const Channels puff = brightestAround(scene, gl.device, Vector3(-8, 8, 0), 8);
            EXPECT_GT(puff.r, 40);
            EXPECT_LT(std::abs(puff.r - puff.b), 40);
            // Tracers: bright streaks along their path.
            int brightest = 0;
            for (float x = -14.0f; x <= 8.0f; x += 1.0f) {
                const Channels streak
                    = brightestAround(scene, gl.device, Vector3(x, 16 + (x + 20) * 0.05f, 0), 2);
                brightest = std::max(brightest, streak.r + streak.g);
            }
            EXPECT_GT(brightest, 300);
            // Nothing in the top corner.
            EXPECT_EQ(backBufferPixel(gl.device, 2, 2) & 0xFFFFFFu, 0u);
        }
    }
}
