// The strategic map as a new campaign shows it, drawn by the GL back end
// under a virtual display: the map of Europe with the zone borders in their
// owners' colours, the cities' figures, a commander with his nation's flag,
// and a second one displaced beside him with its pin and dotted link; a
// selected city lit up.
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/map/SLZoneBorders.h"
#include "StrategicLevel/visuals/SLCityFish.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "StrategicLevel/visuals/SLPersonFish.h"

#include "StrategicLevel/map/StrategicMapFixture.h"
#include "render/animation/AnimationContainer.h"
#include "render/camera/CGameCamera.h"
#include "render/mesh/MeshContainer.h"
#include "render/objects/CObjFileRenderObject.h"
#include "render/scene/CSceneManager.h"
#include "scenery/objects/SkinnedRenderObject.h"
#include "support/GLTestEnvironment.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

using namespace testing_support;

// Mesa's software rasteriser keeps worker threads alive until the process
// ends, which the leak checker cannot stop at exit.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr UINT kWidth = 800;
constexpr UINT kHeight = 600;

class StrategicVisualsGL : public StrategicMapFixture { };

} // namespace

TEST_F(StrategicVisualsGL, BordersCitiesAndCommandersStandOnTheMap)
{
    if (!GLTestEnvironment::ready()) {
        GTEST_SKIP() << "Xvfb could not be started; the GL back end needs a display";
    }
    GLRenderDevice gl("strategic", kWidth, kHeight);
    ASSERT_NE(gl.device, nullptr);
    useEurope();
    SavedCVar scale(cv_ai_slPersonFishScale);
    SavedCVar chip(cv_ai_slPersonFishChipScale);
    SavedCVar bradius(cv_ai_slPersonFishBradius);
    SavedCVar cityRadius(cv_ai_slCityFishRad);
    SavedCVar linkSize(cv_ai_slFishLinkPointSize);
    SavedCVar linkSpacing(cv_ai_slFishLinkPointsMinDist);
    SavedCVar linkTexture(cv_ai_slFishLinkTexName);
    // The shipped configuration's values.
    cv_ai_slPersonFishScale->setFromString("1");
    cv_ai_slPersonFishChipScale->setFromString("1");
    cv_ai_slPersonFishBradius->setFromString("12");
    cv_ai_slCityFishRad->setFromString("24");
    cv_ai_slFishLinkPointSize->setFromString("4");
    cv_ai_slFishLinkPointsMinDist->setFromString("8");
    cv_ai_slFishLinkTexName->setFromString("st_path_point.tga");
    cv_ai_slMapMesh->setFromString("Data\\StrategicMap\\EuropeMap.obj");
    {
        SceneDevice device(gl.direct3D, gl.device, gl.window);
        for (const char* folder : { "Borders", "BorderTextures", "Models", "Figures", "Water" }) {
            ASSERT_TRUE(vfs->mount(std::string(KELMO_DATA_DIR "/StrategicMap/") + folder, "filesystem"))
                << folder;
        }
        MeshContainer meshes;
        AnimationContainer animations;
        InstanceBufferContainer instanceBuffers;
        CSceneManager scene(gl.device);
        CGameCamera* camera = makeWindowCamera(scene, "map", kWidth, kHeight, 0.8f, 10.0f, 20000.0f);
        // Over Lorraine from the south-west, north up: Paris to Strasbourg.
        const Vector3 middle(2900.0f, 0.0f, -3260.0f);
        camera->setLookAt(middle + Vector3(0.0f, 260.0f, -300.0f), middle, Vector3(0.0f, 0.0f, 1.0f));
        addGreySun(scene, D3DVECTOR { 0.3f, -1.0f, 0.4f }, 0.6f, 0.5f);

        SLFishManager figures;
        makeMap(false);
        map->setSceneManager(&scene);
        ASSERT_TRUE(map->load());
        SLZoneBorders* borders = map->getZoneBorders();
        ASSERT_NE(borders, nullptr);
        ASSERT_FALSE(borders->getSegments().empty());

        // Two French commanders near Verdun: the second stands where the first does.
        SLPersonManager persons;
        const int32_t france = players->getPlayerIdByNation("France");
        const Vector3 verdun = city("Verdun")->getFishPos();
        // South of the town, past its fort's figure.
        Vector3 spot = verdun + Vector3(0.0f, 0.0f, -60.0f);
        std::vector<std::unique_ptr<SLPersonFish>> commanders;
        for (int i = 0; i < 2; ++i) {
            SLPerson* person = persons.addPerson(france);
            auto fish = std::make_unique<SLPersonFish>(&scene);
            fish->attach(person, "", Attr::getChild(params, "StrategicPersonGraph"));
            fish->setFlagModel(SLPersonFish::flagModelOf(params, "France"));
            ASSERT_NE(fish->getContainer(), nullptr);
            ASSERT_FALSE(fish->getContainer()->getChildren().empty());
            ASSERT_TRUE(fish->getContainer()->getChildren()[0]->getCurrentMesh());
            EXPECT_EQ(fish->getAnimationFiles().size(), 2u);
            while (i == 0 && spot.z > verdun.z - 300.0f
                && findOverlappingFish(fish.get(), spot, nullptr) != nullptr) {
                spot.z -= 10.0f;
            }
            fish->setPos(spot);
            commanders.push_back(std::move(fish));
        }
        EXPECT_FALSE(commanders[0]->isPinShown());
        EXPECT_TRUE(commanders[1]->isPinShown());
        EXPECT_GE((commanders[0]->getPos() - commanders[1]->getPos()).length(), 24.0f - 1e-3f);
        figures.update();

        // The skinned figures' shared renderer joins the scene in the first frame.
        for (int frame = 0; frame < 2; ++frame) {
            scene.beginRender(true);
            scene.renderScene();
            scene.endRender();
        }
        saveScreenshot(gl.device, "strategic_visuals");
        std::vector<uint32_t> drawn;
        for (const Vector3& point : { city("Nancy")->getFishPos(), city("Metz")->getFishPos(),
                 commanders[0]->getPos() + Vector3(0.0f, 12.0f, 0.0f) }) {
            const Vector3 screen = scene.worldToScreen(point);
            drawn.push_back(
                backBufferPixel(gl.device, static_cast<int>(screen.x), static_cast<int>(screen.y)));
        }

        // A selected city is lit: its figure draws brighter than before.
        city("Nancy")->select();
        scene.beginRender(true);
        scene.renderScene();
        scene.endRender();
        saveScreenshot(gl.device, "strategic_city_selected");
        const Vector3 nancy = scene.worldToScreen(city("Nancy")->getFishPos());
        const uint32_t lit = backBufferPixel(gl.device, static_cast<int>(nancy.x), static_cast<int>(nancy.y));
        EXPECT_GT(brightness(lit), brightness(drawn[0]) + 30) << std::hex << lit << " " << drawn[0];
        city("Nancy")->unselect();

        // The same view with the figures and borders switched off.
        borders->setVisible(false);
        for (int32_t i = 0; i < map->getCityManager()->getCitiesCount(); ++i) {
            if (SLCityFish* figure = map->getCityManager()->getCityByIndex(i)->getFish()) {
                figure->hide();
            }
        }
        for (const auto& fish : commanders) {
            fish->setVisible(false);
        }
        scene.beginRender(true);
        scene.renderScene();
        scene.endRender();
        int changed = 0;
        size_t k = 0;
        for (const Vector3& point : { city("Nancy")->getFishPos(), city("Metz")->getFishPos(),
                 commanders[0]->getPos() + Vector3(0.0f, 12.0f, 0.0f) }) {
            const Vector3 screen = scene.worldToScreen(point);
            const uint32_t bare
                = backBufferPixel(gl.device, static_cast<int>(screen.x), static_cast<int>(screen.y));
            EXPECT_GT(channelDistance(drawn[k], bare), 30) << k << std::hex << " " << drawn[k] << " " << bare;
            ++k;
            ++changed;
        }
        EXPECT_EQ(changed, 3);
        commanders.clear();
        map.reset();
    }
}
