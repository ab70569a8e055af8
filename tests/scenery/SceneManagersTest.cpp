// The strategic and tactical scenes: the light from their console
// variables, the shadow view of no size, the hooked strategic variables,
// the tactical choice of post-processing and the visibility pass without a
// camera.
#include "scenery/CStrategicSceneManager.h"
#include "scenery/CTacticSceneManager.h"

#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "render/camera/CGameCamera.h"
#include "render/state/CStateMgr.h"
#include "scenery/SceneLights.h"

#include "app/IdleLevels.h"
#include "support/SavedCVar.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using testing_support::SavedCVar;

namespace {

// A battle level that only exists, so that the scene sees one.
class IdleBattle : public testing_support::IdleTacticLevel {
public:
    // Counts calls so a test can tell whether the scene's selection-frame repaint reached this
    // level.
    void drawSelectionFrame(CSceneManager*, CGameCamera*) override { ++framesDrawn; }

    int framesDrawn = 0;
};

class SceneManagers : public ::testing::Test {
protected:
    // The hook captures this fixture, so clearing it keeps later tests from reaching a battle that
    // no longer exists.
    void TearDown() override { appHooks().tacticLevel = nullptr; }

    void enterBattle()
    {
        // From here on the scene's battle hook returns this fixture's idle battle instead of none.
        appHooks().tacticLevel = [this]() -> TacticLevelBase* { return &battle; };
    }

    testing_support::GameFolder folder;
    testing_support::SceneDevice device;
    SavedCVar shadowSize { cv_w_shSize };
    SavedCVar strategicView { cv_sl_lightviewSize };
    SavedCVar strategicDirection { cv_sl_lightDir };
    SavedCVar glow { cv_tl_GlowEnabled };
    SavedCVar shadows { cv_w_shEnable };
    IdleBattle battle;
};

} // namespace

TEST_F(SceneManagers, LightSetUpTwiceLeavesOneLightFromTheVariables)
{
    // The width 2048 and the far plane 4000 reappear below as the light's projection width and far
    // plane.
    cv_w_shSize->setFromString("2048 1024 10 4000");
    cv_tl_matDiffuse->setFromString("0.5 0.25 1 1");
    CTacticSceneManager scene(device.device());
    // The scene has just been built, so this is a second setup; a count of 1 shows it replaces the
    // light rather than adding one.
    EXPECT_TRUE(scene.setupLights());
    ASSERT_EQ(scene.countLights(), 1);
    const CLight* light = scene.getLight(0);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->description.Type, D3DLIGHT_DIRECTIONAL);
    // The expected direction is normalised by hand: the squared components are 0.25, 0.97 squared
    // and 0.04, so y is -0.97 / sqrt(1.2309), about -0.874.
    const float length = std::sqrt(0.25f + 0.97f * 0.97f + 0.04f);
    EXPECT_NEAR(light->description.Direction.y, -0.97f / length, 1e-5f);
    EXPECT_EQ(light->projectionWidth, 2048.0f);
    EXPECT_EQ(light->farPlane, 4000.0f);
    EXPECT_EQ(scene.sceneMaterial.Diffuse.g, 0.25f);
    EXPECT_EQ(scene.sceneMaterial.Power, 50.0f);
    // The diffuse red of 0.5 from cv_tl_matDiffuse also reaches the state manager's default
    // material, not only the scene's.
    EXPECT_EQ(CStateMgr::defaultMaterial().Diffuse.r, 0.5f);
    // cv_tl_matDiffuse has no SavedCVar in the fixture, so the test writes a value back itself.
    cv_tl_matDiffuse->setFromString(" 1 1 1 1");
}

TEST_F(SceneManagers, ShadowViewOfNoSizeSkipsShadowsWithALogLine)
{
    cv_w_shEnable->setBool(true);
    // A zero view size must turn shadows off even with w_shEnable set, and log a warning naming
    // the variable in quotes.
    cv_w_shSize->setFromString("0 0 0 0 ");
    QCC::LogCapture log;
    CTacticSceneManager blank(device.device());
    EXPECT_FALSE(blank.shadowsEnabled);
    EXPECT_TRUE(log.contains("\"w_shSize\"", "WARNING"));

    cv_w_shSize->setFromString("4096 4096 10 8192");
    CTacticSceneManager sized(device.device());
    EXPECT_TRUE(sized.shadowsEnabled);

    // The strategic scene reads its own variable, sl_lightviewSize, and the same log capture still
    // collects its line.
    cv_sl_lightviewSize->setFromString("0 0 0 0");
    CStrategicSceneManager strategic(device.device());
    EXPECT_FALSE(strategic.shadowsEnabled);
    EXPECT_TRUE(log.contains("\"sl_lightviewSize\""));
}

TEST_F(SceneManagers, AHookedStrategicVariableRebuildsTheLightAtOnce)
{
    // The scene is registered with this application below, whose hook on sl_lightDir rebuilds the
    // light when the variable changes.
    CTorvane application(u"Torvane", 0.0001f);
    cv_sl_lightDir->setFromString("0 -2 0");
    CStrategicSceneManager scene(device.device());
    application.strategicSceneManager = &scene;
    ASSERT_NE(scene.getLight(0), nullptr);
    // The direction (0, -2, 0) comes out normalised to (0, -1, 0).
    EXPECT_NEAR(scene.getLight(0)->description.Direction.y, -1.0f, 1e-6f);

    // Only the variable is set, with no call to the scene, yet the light is rebuilt: still one
    // light, now pointing along (1, 0, 0).
    cv_sl_lightDir->setFromString("3 0 0");
    EXPECT_EQ(scene.countLights(), 1);
    EXPECT_NEAR(scene.getLight(0)->description.Direction.x, 1.0f, 1e-6f);
    EXPECT_NEAR(scene.getLight(0)->description.Direction.y, 0.0f, 1e-6f);

    // A zero direction stays zero.
    cv_sl_lightDir->setFromString("0 0 0");
    EXPECT_EQ(scene.getLight(0)->description.Direction.x, 0.0f);
    // Unregistered before the scene goes out of scope, so a later change to the variable cannot
    // reach the destroyed scene.
    application.strategicSceneManager = nullptr;
}

TEST_F(SceneManagers, TacticalPostProcessFollowsTheBattleAndTheGlowSwitch)
{
    CTacticSceneManager scene(device.device());
    cv_tl_GlowEnabled->setBool(true);
    // With no battle hook set, the glow switch is ignored and fog of war is chosen.
    scene.setDefaultPostProcess(false);
    EXPECT_EQ(scene.getPostProcessTechnique(), "FogOfWarWithBump") << "no battle yet";

    enterBattle();
    scene.setDefaultPostProcess(false);
    EXPECT_EQ(scene.getPostProcessTechnique(), "AddGlow2");
    // The argument true picks FadeOut even with glow on.
    scene.setDefaultPostProcess(true);
    EXPECT_EQ(scene.getPostProcessTechnique(), "FadeOut");
    cv_tl_GlowEnabled->setBool(false);
    scene.setDefaultPostProcess(false);
    // With glow off in a battle, the choice falls back to fog of war.
    EXPECT_EQ(scene.getPostProcessTechnique(), "FogOfWarWithBump");
}

TEST_F(SceneManagers, ADeviceRefusingAddGlow2GetsAddGlow)
{
    // Rewrites the game folder's copy of Common.fx so that no technique is named AddGlow2; the
    // scene must then fall back to AddGlow.
    std::ifstream in(folder.path() / "Data" / "Shader" / "Common.fx");
    std::stringstream text;
    text << in.rdbuf();
    std::string common = text.str();
    const size_t at = common.find("technique AddGlow2");
    ASSERT_NE(at, std::string::npos);
    // 18 is the length of "technique AddGlow2", so only that text is replaced.
    common.replace(at, 18, "technique AddGlowOther");
    folder.write("Data/Shader/Common.fx", common);

    // Built only after the rewrite, so any loading of Common.fx sees the changed text.
    CTacticSceneManager scene(device.device());
    enterBattle();
    cv_tl_GlowEnabled->setBool(true);
    scene.setDefaultPostProcess(false);
    EXPECT_EQ(scene.getPostProcessTechnique(), "AddGlow");
}

TEST_F(SceneManagers, ANullCameraLeavesEveryVisibleListEmpty)
{
    CStrategicSceneManager scene(device.device());
    testing_support::SquareObject* square
        = new testing_support::SquareObject(&scene, Vector3(0, 0, 10), 1.0f, 0xFFFF0000);
    // Layer 3 holds the square, 10 units in front of the camera set up below, so one visible
    // object is expected there.
    scene.addRenderable(3, square);
    CGameCamera* camera = scene.createCamera("GameCamera");
    camera->setAspect(1.6f);
    camera->setFov(1.0471976f);
    camera->setNearFar(1.0f, 100.0f);
    camera->setLookAt(Vector3(0, 0, 0), Vector3(0, 0, 10), Vector3(0, 1, 0));
    scene.findVisibleObjects(camera);
    EXPECT_EQ(scene.getVisibleList(3).size(), 1u);
    // A null camera must clear the lists from the previous pass in every layer, which is why the
    // square in layer 3 must be gone.
    scene.findVisibleObjects(nullptr);
    for (int32_t layer = 0; layer < CSceneManager::kLayerCount; ++layer) {
        EXPECT_TRUE(scene.getVisibleList(layer).empty()) << layer;
    }
    EXPECT_EQ(camera->getName(), "GameCamera");
}

TEST_F(SceneManagers, LayerEighteenDrawsTheBattlesSelectionFrame)
{
    CTacticSceneManager scene(device.device());
    // The selection-frame layer's repaint is the free function drawSelectionFrame.
    ASSERT_EQ(scene.getRepaintFunction(kSelectionFrameLayer), &drawSelectionFrame);
    // Without a battle hook the call draws nothing; a null camera is passed in both calls.
    scene.getRepaintFunction(kSelectionFrameLayer)(&scene, nullptr);
    EXPECT_EQ(battle.framesDrawn, 0);
    enterBattle();
    scene.getRepaintFunction(kSelectionFrameLayer)(&scene, nullptr);
    EXPECT_EQ(battle.framesDrawn, 1);
}
