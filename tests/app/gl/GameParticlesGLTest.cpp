// The running game in a battle, drawn by the GL back end under a virtual
// display: the developer keys' debug effect ("d_psName", the game's Test2:
// a fire with its smoke) is placed, the game's own ticks step and draw it,
// and the frame shows its flames. With KELMO_SCREENSHOT_DIR naming a
// folder, the frame is also written there.
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/debug/DebugText.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "render/camera/CGameCamera.h"
#include "render/device/CD3DDevice.h"
#include "render/scene/CSceneManager.h"
#include "render/scene/MovableNode.h"
#include "scenery/particles/AdvParticleSystem.h"
#include "scenery/particles/ParticleManager.h"
#include "tactical/level/CTacticLevel.h"

#include "support/GLTestEnvironment.h"
#include "support/GameFolderSupport.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class GameParticlesGL : public testing_support::GameFolderTest {
protected:
    void SetUp() override
    {
        if (!testing_support::GLTestEnvironment::ready()) {
            GTEST_SKIP() << "no virtual display";
        }
        makeGame("startUpVideo\tfalse\n");
    }
    void TearDown() override
    {
        GameFolderTest::TearDown();
        cv_d_grPerf->setBool(false);
    }
};

// Pixels of the frame that glow like fire: strong red, little blue.
int firePixels(IDirect3DDevice9* device)
{
    int width = 0;
    int height = 0;
    int count = 0;
    for (uint32_t p : testing_support::readBackBuffer(device, width, height)) {
        const int r = static_cast<int>(p >> 16 & 0xFF);
        const int b = static_cast<int>(p & 0xFF);
        count += r > 150 && r > b + 60 ? 1 : 0;
    }
    return count;
}

} // namespace

TEST_F(GameParticlesGL, TheDebugEffectBurnsInABattle)
{
    ASSERT_TRUE(application->StartUp(""));
    cv_d_grPerf->setBool(true);
    application->Tick();
    {
        CTacticLevel battle("particles");
        CSceneManager* scene = battle.getSceneManager();
        CGameCamera* camera = scene->createCamera("battle");
        camera->setAspect(4.0f / 3.0f);
        camera->setFov(1.0471976f);
        camera->setNearFar(1.0f, 500.0f);
        camera->setLookAt(Vector3(0, 6, 30), Vector3(0, 6, 0), Vector3(0, 1, 0));
        scene->drawGui = false;
        application->levelType = LEVEL_TACTICAL;
        // In a battle the main menu is gone, and the steps run.
        appHooks().mainMenuVisible = [] { return false; };
        application->spawnDebugParticleSystem();
        auto* particles = dynamic_cast<Scene::ParticleManager*>(scene->getParticleManager());
        ASSERT_NE(particles, nullptr);
        ASSERT_EQ(particles->getSystemCount(), 1u) << "\"" << cv_d_psName->text << "\" is made";
        EXPECT_EQ(particles->getLiveEffects()[0]->getNode()->getPosition(), Vector3());
        for (int tick = 0; tick < 40; ++tick) {
            application->Tick();
        }
        EXPECT_GT(particles->getParticleTotal(), 20);
        // The developer's debug text counts them.
        application->setFlag(APP_DEBUG_TEXT, true);
        const std::string counted = "Number of particles: " + std::to_string(particles->getParticleTotal());
        const std::vector<DebugTextLine> lines = debugInfoLines(*application);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const DebugTextLine& line) {
            return std::string(line.text.begin(), line.text.end()) == counted && line.y == 280;
        })) << counted;
        application->setFlag(APP_DEBUG_TEXT, false);
        application->Render();
        testing_support::saveScreenshot(renderDevice, "game_particles");
        EXPECT_GT(firePixels(renderDevice), 30);
        application->levelType = LEVEL_STRATEGIC;
    }
}
