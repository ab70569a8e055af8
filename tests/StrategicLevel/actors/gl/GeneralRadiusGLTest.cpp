// A French general's radius circle on the strategic map of Europe, drawn by
// the GL back end under a virtual display: it widens when he levels up.
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/visuals/SLUnitRadius.h"

#include "StrategicLevel/map/StrategicMapFixture.h"
#include "render/animation/AnimationContainer.h"
#include "render/camera/CGameCamera.h"
#include "render/mesh/MeshContainer.h"
#include "render/scene/CSceneManager.h"
#include "support/GLTestEnvironment.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

// Mesa's software rasteriser keeps worker threads alive until the process
// ends, which the leak checker cannot stop at exit.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

// This frame size is shared by the device, the camera and the index-to-pixel arithmetic in
// drawnRadius.
constexpr UINT kWidth = 800;
constexpr UINT kHeight = 600;

class GeneralRadiusGL : public StrategicMapFixture { };

// The mean distance from `centre` (on screen) of the pixels that differ
// from the bare frame: the drawn ring's radius in pixels (0 when none).
float drawnRadius(
    const std::vector<uint32_t>& frame, const std::vector<uint32_t>& bare, int width, const Vector3& centre)
{
    double sum = 0.0;
    int count = 0;
    // Both frames are walked in step, and a pixel counts as part of the ring when its channel
    // distance from the bare frame exceeds 30.
    for (size_t i = 0; i < frame.size() && i < bare.size(); ++i) {
        if (channelDistance(frame[i], bare[i]) > 30) {
            // Row-major index to pixel: with width 800, index 1605 is column 5, row 2.
            const double dx = static_cast<double>(static_cast<int>(i) % width) - centre.x;
            const double dy = static_cast<double>(static_cast<int>(i) / width) - centre.y;
            sum += std::sqrt(dx * dx + dy * dy);
            ++count;
        }
    }
    // With no differing pixels the result is 0, and there is no division by zero.
    return count > 0 ? static_cast<float>(sum / count) : 0.0f;
}

void drawFrame(CSceneManager& scene)
{
    // Begin, render and end, in that order, make one complete frame for the back-buffer read that
    // follows.
    scene.beginRender(true);
    scene.renderScene();
    scene.endRender();
}

} // namespace

TEST_F(GeneralRadiusGL, TheCircleWidensWhenTheGeneralLevelsUp)
{
    // The test is skipped rather than failed when no virtual display is available.
    if (!GLTestEnvironment::ready()) {
        GTEST_SKIP() << "Xvfb could not be started; the GL back end needs a display";
    }
    GLRenderDevice gl("radius", kWidth, kHeight);
    ASSERT_NE(gl.device, nullptr);
    useEurope();
    // These hold the old values of the two cvars that are changed below for a general with up to
    // three professions and five levels.
    SavedCVar professions(cv_ai_slPersonMaxProfessions);
    SavedCVar levels(cv_ai_slPersonMaxLevel);
    cv_ai_slPersonMaxProfessions->setFromString("3");
    cv_ai_slPersonMaxLevel->setFromString("5");
    cv_ai_slMapMesh->setFromString("Data\\StrategicMap\\EuropeMap.obj");
    {
        SceneDevice device(gl.direct3D, gl.device, gl.window);
        // Each data folder is mounted by name under the data directory, and a failure reports the
        // folder.
        for (const char* folder : { "Borders", "BorderTextures", "Models", "Figures", "Water", "Radius" }) {
            ASSERT_TRUE(vfs->mount(std::string(KELMO_DATA_DIR "/StrategicMap/") + folder, "filesystem"))
                << folder;
        }
        MeshContainer meshes;
        AnimationContainer animations;
        InstanceBufferContainer instanceBuffers;
        CSceneManager scene(gl.device);
        CGameCamera* camera = makeWindowCamera(scene, "map", kWidth, kHeight, 0.8f, 10.0f, 20000.0f);
        makeMap(false);
        map->setSceneManager(&scene);
        ASSERT_TRUE(map->load());
        // From the south over the plain south of Verdun, north up.
        Vector3 centre = city("Verdun")->getFishPos() + Vector3(-120.0f, 0.0f, -60.0f);
        map->getGroundHeight(centre, centre.y);
        // The eye sits 300 above and 150 south of the centre, with +z as the screen's up.
        camera->setLookAt(centre + Vector3(0.0f, 300.0f, -150.0f), centre, Vector3(0.0f, 0.0f, 1.0f));
        addGreySun(scene, D3DVECTOR { 0.3f, -1.0f, 0.4f }, 0.6f, 0.5f);

        // These are static params for SLPersonAbilities, cleared again at the end of the test.
        SLPersonAbilities::setGameParams(params);
        SLPersonManager persons;
        SLPerson* general = persons.addPerson(players->getPlayerIdByNation("France"));
        general->getRadiusSet()->scene = &scene;
        general->SLMovableGameObject::setPos(centre);
        general->getAbilities()->addProfession("General");
        general->getRadiusSet()->setPos(centre);
        general->getRadiusSet()->setVisible(true);
        EXPECT_FLOAT_EQ(general->getAbilities()->getProfessionRadius("General"), 50.0f);

        int width = 0;
        int height = 0;
        drawFrame(scene);
        saveScreenshot(gl.device, "general_radius_level0");
        const std::vector<uint32_t> small = readBackBuffer(gl.device, width, height);
        ASSERT_EQ(width, static_cast<int>(kWidth));

        // The experience for levels 1 to 5 is summed and granted in one call, which should lift
        // the General to level 5 and the radius from 50 to 100.
        int32_t amount = 0;
        for (int32_t level = 1; level <= 5; ++level) {
            amount += general->getAbilities()->getLevelExperience(level);
        }
        general->getAbilities()->addExperience(amount, "General");
        EXPECT_EQ(general->getAbilities()->getProfession("General")->Level, 5);
        EXPECT_FLOAT_EQ(general->getAbilities()->getProfessionRadius("General"), 100.0f);
        drawFrame(scene);
        saveScreenshot(gl.device, "general_radius_level5");
        const std::vector<uint32_t> wide = readBackBuffer(gl.device, width, height);

        // A third frame, with the ring hidden, is the bare reference that both rings are compared
        // against.
        general->getRadiusSet()->setVisible(false);
        drawFrame(scene);
        const std::vector<uint32_t> bare = readBackBuffer(gl.device, width, height);
        // The pixel distances are averaged around the centre's position on screen.
        const Vector3 middle = scene.worldToScreen(centre);
        // A ring of 50 and one of 100 world units, seen from the same height.
        const float before = drawnRadius(small, bare, width, middle);
        const float after = drawnRadius(wide, bare, width, middle);
        EXPECT_GT(before, 20.0f);
        // The 100-unit ring should measure about twice the 50-unit ring on screen, within 0.25 of
        // that ratio.
        EXPECT_NEAR(after / before, 2.0f, 0.25f) << before << " " << after;
        SLPersonAbilities::setGameParams(Attr::nullAttribute());
        // The map was given this scene, so it is released here while the scene still exists inside
        // the block.
        map.reset();
    }
}
