// The scenery in the running game, drawn by the GL back end under a virtual
// display: a battle scene with swaying and falling trees, a billboard, a
// flat quad and a layer of sky fog; a skinned soldier walking away past the
// level-of-detail switch at 800; and the strategic scene whose light follows
// "sl_lightDir" typed into the console. With KELMO_SCREENSHOT_DIR naming a
// folder, the frames are also written there.
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/console/CConsole.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "gui_elements/widgets/TextBoxGuiElement.h"
#include "render/camera/CGameCamera.h"
#include "render/device/CD3DDevice.h"
#include "render/fx/EffectManager.h"
#include "render/scene/CSceneManager.h"
#include "render/scene/MovableNode.h"
#include "scenery/landscape/CLandscape.h"
#include "scenery/objects/CBillBoardRenderObject.h"
#include "scenery/objects/SkinnedRenderObject.h"
#include "scenery/objects/TreesRenderObject.h"
#include "scenery/trees/CTacticTree.h"
#include "scenery/trees/CTreeContainer.h"
#include "scenery/trees/CTreeManager.h"
#include "tactical/battlefield/CTacticMap.h"
#include "tactical/level/CTacticLevel.h"
#include "tactical/level/LandscapePathRO.h"

#include "support/ConsoleKeys.h"
#include "support/GLTestEnvironment.h"
#include "support/GameFolderSupport.h"
#include "support/RenderTestSupport.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <vector>

namespace {

// Each case starts a game whose display closes at its end, and Mesa's
// software driver goes with it: what the driver left allocated is then
// reported from an unloaded module that no suppression can name. Kept
// loaded, it is reported (and suppressed) as the driver's own.
void* const g_softwareDriver = dlopen("swrast_dri.so", RTLD_NOW | RTLD_NODELETE) != nullptr
    ? nullptr
    : dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);

class SceneryGL : public testing_support::GameFolderTest {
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

    void start()
    {
        ASSERT_TRUE(application->StartUp(""));
        cv_d_grPerf->setBool(true);
        application->Tick();
        // In a battle the main menu is gone, and the steps run.
        appHooks().mainMenuVisible = [] { return false; };
    }

    CGameCamera* lookFrom(CSceneManager* scene, const Vector3& eye, const Vector3& target)
    {
        CGameCamera* camera = scene->createCamera("battle");
        camera->setAspect(4.0f / 3.0f);
        camera->setFov(1.0471976f);
        camera->setNearFar(1.0f, 3000.0f);
        camera->setLookAt(eye, target, Vector3(0, 1, 0));
        return camera;
    }

    // Two frames: a shared instanced renderer made during the first one's
    // visibility pass draws from the second one on.
    std::vector<uint32_t> frame(const char* name)
    {
        application->Render();
        application->Render();
        testing_support::saveScreenshot(renderDevice, name);
        int width = 0;
        int height = 0;
        return testing_support::readBackBuffer(renderDevice, width, height);
    }
};

int channel(uint32_t pixel, int shift)
{
    return static_cast<int>(pixel >> shift & 0xFF);
}

// Pixels where the channel at `shift` leads the other two by the margin.
int leading(const std::vector<uint32_t>& pixels, int shift, int margin)
{
    int count = 0;
    for (uint32_t p : pixels) {
        const int lead = channel(p, shift);
        const int other1 = channel(p, (shift + 8) % 24);
        const int other2 = channel(p, (shift + 16) % 24);
        count += lead > other1 + margin && lead > other2 + margin ? 1 : 0;
    }
    return count;
}

int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        count += a[i] != b[i] ? 1 : 0;
    }
    return count;
}

} // namespace

TEST_F(SceneryGL, ABattleShowsSwayingAndFallingTreesQuadsAndSkyFog)
{
    start();
    // The fog keeps its layer until the battle's scene deletes it.
    SkyFogLayer mist;
    CTacticLevel battle("scenery");
    application->levelType = LEVEL_TACTICAL;
    CSceneManager* scene = battle.getSceneManager();
    scene->drawGui = false;
    lookFrom(scene, Vector3(0, 8, 30), Vector3(0, 3, -20));
    scene->createOctree(BoxRanges { -2000, 2000, -500, 500, -2000, 2000 });
    // The battle's map brings the catalogue, the container and their drawable.
    ASSERT_NE(battle.getMap(), nullptr);
    ASSERT_EQ(battle.getMap()->getTreeManager()->getTypes().size(), 4u);
    CTreeContainer& trees = *battle.getMap()->getTreeContainer();
    const int32_t kinds[] = { 1, 2, 3, 4, 1, 2 };
    std::vector<CTacticTree*> planted;
    for (int i = 0; i < 6; ++i) {
        planted.push_back(
            trees.createTree(nullptr, Vector3(-20.0f + 8.0f * static_cast<float>(i), 0, -12.0f), kinds[i]));
        ASSERT_NE(planted.back(), nullptr);
    }
    // The trees and the figures have shadow passes of their own.
    EXPECT_EQ(scene->getEffectManager()->getEffect("Trees_ShadowMap")->getName(), "Trees_ShadowMap");
    EXPECT_EQ(
        scene->getEffectManager()->getEffect("SMSkinnedRenderObject2")->getName(), "SMSkinnedRenderObject2");

    auto* sprite = new CSpriteBillBoardRenderObject(scene, "soldier_far.tga", 3, 3);
    sprite->setPosition(Vector3(6, 9, -4));
    scene->addRenderable(8, sprite);
    auto* flat = new CSimpleRenderObject(scene, "tree.tga", 6, 4);
    flat->setPosition(Vector3(0, 0.2f, 5));
    scene->addRenderable(9, flat);
    mist.x0 = -30;
    mist.z0 = 10;
    mist.x1 = 30;
    mist.z1 = -30;
    mist.y = 1.5f;
    mist.repeatU = 4;
    mist.repeatV = 4;
    mist.textureA = "grass_blades.tga";
    mist.textureB = "tree.tga";
    mist.scrollU = 0.002f;
    auto* fog = new SkyFog(scene);
    fog->setup(&mist);
    scene->addRenderable(12, fog);

    for (int tick = 0; tick < 10; ++tick) {
        application->Tick();
        trees.update(application->timeStep);
    }
    const std::vector<uint32_t> standing = frame("scenery_trees_standing");
    EXPECT_GT(leading(standing, 8, 20), 2000) << "the crowns and the grass are green";
    EXPECT_GT(leading(standing, 16, 60), 20) << "the red sprite";

    sprite->caption = u"Kelmo";
    sprite->captionFont = "Verdana10Bold";
    sprite->captionSize = 1;
    const std::vector<uint32_t> captioned = frame("scenery_sprite_caption");
    EXPECT_GT(differing(standing, captioned), 60) << "the caption under the sprite";
    sprite->caption.clear();

    const Matrix4 before = planted[0]->getRenderMatrix();
    for (int tick = 0; tick < 15; ++tick) {
        trees.update(application->timeStep);
    }
    EXPECT_NE(planted[0]->getRenderMatrix(), before) << "the oak sways";

    planted[0]->knockDown(Vector3(0, 0, 1));
    planted[1]->knockDown(Vector3(0, 0, 1));
    for (int tick = 0; tick < 30; ++tick) {
        trees.update(application->timeStep);
    }
    EXPECT_EQ(planted[0]->getState(), CTacticTree::kFallen);
    const std::vector<uint32_t> fallen = frame("scenery_trees_fallen");
    EXPECT_GT(differing(standing, fallen), 2000) << "two trees lie on the ground";
    application->levelType = LEVEL_STRATEGIC;
}

TEST_F(SceneryGL, ThePassabilityOverlayTintsTheTerrainOfTheBattle)
{
    start();
    CTacticLevel battle("overlay");
    application->levelType = LEVEL_TACTICAL;
    CSceneManager* scene = battle.getSceneManager();
    scene->drawGui = false;
    ASSERT_TRUE(battle.getMap()->create(150, 150, "Data\\LandTextures\\LandTexSet.xml"));
    battle.getLandscape()->fillTexture(0); // grass
    CGameCamera* camera = lookFrom(scene, Vector3(128, 260, -40), Vector3(128, 100, -200));
    camera->setNearFar(1.0f, 5000.0f);
    // Nodes of 8 units over the map's first 256 x 256 units: closed rows of
    // nodes every fourth row, open ground between.
    std::vector<uint8_t> bytes(32 * 32, 0);
    for (int row = 0; row < 32; row += 4) {
        std::fill_n(bytes.begin() + row * 32, 32, AI::Path::CPathFindMap::kClosedByte);
    }
    battle.getPathMap().init(bytes.data(), 8.0f, 8.0f, 20000, 32, 32, 1);
    const std::vector<uint32_t> bare = frame("scenery_passability_off");

    scene->addRenderable(4, new LandscapePathRO(scene));
    LandscapePathRO::displayWord() = 1;
    const std::vector<uint32_t> shown = frame("scenery_passability_on");
    LandscapePathRO::displayWord() = 0;
    EXPECT_GT(differing(bare, shown), 50000) << "the skin covers the terrain in view";
    // Closed nodes (value 160, flag 1) tint blue; the rest darkens.
    EXPECT_GT(leading(shown, 0, 20), leading(bare, 0, 20) + 5000) << "the closed rows";
    application->levelType = LEVEL_STRATEGIC;
}

TEST_F(SceneryGL, ASoldierWalkingAwayChangesModelAtEightHundred)
{
    start();
    CTacticLevel battle("figure");
    application->levelType = LEVEL_TACTICAL;
    CSceneManager* scene = battle.getSceneManager();
    scene->drawGui = false;
    lookFrom(scene, Vector3(0, 30, 0), Vector3(0, 30, -100));
    // The battle's own sky stands behind the figure: only what the figure changes counts.
    const std::vector<uint32_t> background = frame("scenery_soldier_background");
    auto* soldier = new SkinnedRenderObject(scene,
        { "Data\\Objects\\Figures\\soldier.skin", "Data\\Objects\\Figures\\soldier_far.skin" }, 1.0f, true);
    scene->addRenderable(7, soldier);
    MovableNode* node = scene->getMovableTree()->createNode(nullptr);
    soldier->setMovableNode(node);
    ASSERT_TRUE(soldier->addAnimation(
        MovableEncodedRO::AnimationKey { 0, 1, 0 }, "Data\\Objects\\Figures\\soldier_walk.anm"));
    ASSERT_TRUE(soldier->addAnimation(
        MovableEncodedRO::AnimationKey { 0, 0, 0 }, "Data\\Objects\\Figures\\soldier_stay.anm"));
    EXPECT_EQ(soldier->playAnimation(0, 1, 0, 1), 1);

    node->setPosition(Vector3(0, 0, -790));
    for (int tick = 0; tick < 5; ++tick) {
        application->Tick();
    }
    const std::vector<uint32_t> near = frame("scenery_soldier_near");
    EXPECT_EQ(soldier->getLod(), 0);
    const int nearSize = differing(near, background);
    EXPECT_GT(nearSize, 300) << "the soldier";

    node->setPosition(Vector3(0, 0, -810));
    for (int tick = 0; tick < 5; ++tick) {
        application->Tick();
    }
    const std::vector<uint32_t> far = frame("scenery_soldier_far");
    EXPECT_EQ(soldier->getLod(), 1);
    EXPECT_GT(differing(far, background), nearSize * 5 / 4)
        << "the far model is the fatter one, though further away";
    application->levelType = LEVEL_STRATEGIC;
}

TEST_F(SceneryGL, TheConsolesLightDirectionChangesTheStrategicPicture)
{
    // The console's files go into the game folder, not through the link into the repository.
    std::ofstream(temp.path() / "config.own", std::ios::app)
        << "showConsole\ttrue\nconsoleLogFName\t\"consoleLog.txt\"\nconsoleCmdListFName\t\"consoleCmdList."
           "txt\"\n";
    start();
    testing_support::SavedCVar direction(cv_sl_lightDir);
    application->levelType = LEVEL_STRATEGIC;
    CSceneManager* scene = application->GetSceneManager();
    ASSERT_NE(scene, nullptr);
    scene->drawGui = false;
    lookFrom(scene, Vector3(0, 12, 30), Vector3(0, 4, -10));
    scene->createOctree(BoxRanges { -2000, 2000, -500, 500, -2000, 2000 });
    CTreeManager catalogue;
    catalogue.load(Attr::findChild(application->gameParams, "TreesTypes"), CTreeManager::kBirdPointFolder,
        CTreeManager::kModelFolder);
    CTreeContainer trees(scene);
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(
            trees.createTree(nullptr, Vector3(-16.0f + 8.0f * static_cast<float>(i), 0, -8.0f), 1), nullptr);
    }
    auto* drawable = new TreesRenderObject(scene);
    scene->addRenderable(6, drawable);
    const std::vector<uint32_t> morning = frame("scenery_strategic_light_before");

    testing_support::releaseKey(application.get(), testing_support::kConsoleKey);
    CConsole* console = CConsole::getInstance();
    ASSERT_NE(console, nullptr);
    console->getInputLine()->setCaption(u"sl_lightDir 0.9 -0.1 0");
    testing_support::releaseKey(application.get(), testing_support::kEnter);
    testing_support::releaseKey(application.get(), testing_support::kConsoleKey);
    EXPECT_FLOAT_EQ(cv_sl_lightDir->floatValue(0), 0.9f);
    ASSERT_NE(scene->getLight(0), nullptr);
    EXPECT_GT(scene->getLight(0)->description.Direction.x, 0.9f) << "the light was rebuilt at once";

    const std::vector<uint32_t> evening = frame("scenery_strategic_light_after");
    EXPECT_GT(differing(morning, evening), 1000);
    scene->removeRenderable(drawable, true);
    trees.clear();
}
