// The real game started straight into the strategic level ("start"
// "strateg" with "d_existHackHotKey") on the GL back end under a virtual
// display: the map of Europe fills the screen under the main bar, and the
// date on the main bar moves on with the game; at full zoom-out the map is
// that of 1914 (the Zuiderzee, the Kiel Canal). With KELMO_SCREENSHOT_DIR
// naming a folder, the frames are also written there.
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/GameDate.h"
#include "StrategicLevel/visuals/SLCamera.h"
#include "StrategicLevel/visuals/SLCityFish.h"
#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/text/StringUtils.h"
#include "frontend/MainMenu.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "render/device/CD3DDevice.h"
#include "render/scene/CSceneManager.h"

#include "support/GLTestEnvironment.h"
#include "support/GameGLTestSupport.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class StrategicGameGL : public testing_support::GameGLTest { };

// Pixels of the rows in [top, bottom) that are not near black.
int litPixels(const std::vector<uint32_t>& pixels, int width, int top, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < width; ++x) {
            count += (pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFF) > 0x181818 ? 1 : 0;
        }
    }
    return count;
}

int differingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, int rows)
{
    int count = 0;
    for (int i = 0; i < width * rows && i < static_cast<int>(a.size()) && i < static_cast<int>(b.size());
         ++i) {
        count += a[static_cast<size_t>(i)] != b[static_cast<size_t>(i)] ? 1 : 0;
    }
    return count;
}

TEST_F(StrategicGameGL, TheStartModeShowsTheMapOfEuropeWithTheDateRunning)
{
    // The texts are read from the folder the program started in; here they
    // are the game folder's.
    makeGame("startUpVideo\tfalse\nstart\tstrateg\nd_existHackHotKey\ttrue\nfadeIn\tfalse\n");
    CStringTable::instance().load("Data\\Texts\\strings.st");
    ASSERT_TRUE(application->StartUp(""));
    CStrategicLevel* level = CStrategicLevel::getInstance();
    ASSERT_NE(level, nullptr);
    cv_d_grPerf->setBool(true);
    application->Tick();
    const std::vector<uint32_t> first = frame("strategic_map_day1");
    ASSERT_GT(width, 0);
    ASSERT_EQ(first.size(), static_cast<size_t>(width * height));
    // The map under the bar is drawn over most of the screen.
    const int mapRows = height - height / 8;
    EXPECT_GT(litPixels(first, width, height / 8, height), width * (mapRows - height / 8) / 2);

    const std::string before = formatDate(level->getDate(), "%d.%d.%d");
    for (int i = 0; i < 2000 && formatDate(level->getDate(), "%d.%d.%d") == before; ++i) {
        application->Tick();
    }
    ASSERT_NE(formatDate(level->getDate(), "%d.%d.%d"), before);
    // The bar takes the new date with the next tick's frame work.
    application->Tick();
    const std::vector<uint32_t> second = frame("strategic_map_day2");
    // The date on the main bar changed; the bar is the top rows of the screen.
    EXPECT_GT(differingPixels(first, second, width, height / 20), 0);
}

TEST_F(StrategicGameGL, ANewCampaignShowsTheStartArmiesOnTheMainBar)
{
    makeGame("startUpVideo\tfalse\nfadeIn\tfalse\nd_existHackHotKey\tfalse\n");
    CStringTable::instance().load("Data\\Texts\\strings.st");
    ASSERT_TRUE(application->StartUp(""));
    cv_d_grPerf->setBool(true);
    application->Tick();
    ASSERT_NE(MainMenu::getInstance(), nullptr);
    ASSERT_TRUE(MainMenu::getInstance()->startNewCampaign());
    CStrategicLevel* level = CStrategicLevel::getInstance();
    ASSERT_NE(level, nullptr);
    application->Tick();
    frame("new_campaign_main_bar");
    // The garrisons of the start script are counted on the bar.
    const int32_t squads = level->getMyPlayer()->getSquadsCount();
    EXPECT_GT(squads, 0);
    const gui_elements::GuiElement* count
        = gui_elements::GuiManager::getInstance()->findElement("sl_mb/unions_text");
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->isVisible());
    EXPECT_EQ(count->getCaption(), stringToWide(std::to_string(squads)));
}

// Red, green and blue of a pixel at a map point (on the ground, y 0).
struct Rgb {
    int r, g, b;
};

Rgb pixelAtMapPoint(const std::vector<uint32_t>& pixels, int width, int height, float x, float z)
{
    const Vector3 screen = CTorvane::getInstance()->strategicSceneManager->worldToScreen(Vector3(x, 0.0f, z));
    const int px = std::clamp(static_cast<int>(screen.x), 0, width - 1);
    const int py = std::clamp(static_cast<int>(screen.y), 0, height - 1);
    const uint32_t c = pixels[static_cast<size_t>(py * width + px)];
    return { static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
        static_cast<int>(c & 0xFF) };
}

// At full zoom-out the map is that of 1914: the Zuiderzee open water where
// polders lie today, and the Kiel Canal water across Holstein on the sea
// route from Hamburg to Kiel.
TEST_F(StrategicGameGL, AtFullZoomOutTheZuiderzeeAndTheKielCanalAreWater)
{
    makeGame("startUpVideo\tfalse\nstart\tstrateg\nd_existHackHotKey\ttrue\nfadeIn\tfalse\n");
    CStringTable::instance().load("Data\\Texts\\strings.st");
    ASSERT_TRUE(application->StartUp(""));
    CStrategicLevel* level = CStrategicLevel::getInstance();
    ASSERT_NE(level, nullptr);
    cv_d_grPerf->setBool(true);
    level->setPause(true);
    application->Tick();
    SLCamera* camera = CStrategicLevel::getCamera();
    ASSERT_NE(camera, nullptr);
    camera->zoomTo(0.0f);
    // Map points of tools/content/projection.py: the Zuiderzee off Urk, the
    // Veluwe's land, the open North Sea and Rendsburg on the canal. The view
    // at full zoom-out holds one of the two at a time.
    camera->lookAt(Vector3(2942.1f, 0.0f, -2633.0f));
    const std::vector<uint32_t> holland = frame("europe_1914_zuiderzee");
    ASSERT_GT(width, 0);
    const Rgb zuiderzee = pixelAtMapPoint(holland, width, height, 2942.1f, -2633.0f);
    const Rgb land = pixelAtMapPoint(holland, width, height, 2977.6f, -2716.2f);
    const Rgb sea = pixelAtMapPoint(holland, width, height, 2815.7f, -2630.3f);
    EXPECT_GT(zuiderzee.b, zuiderzee.g) << zuiderzee.r << " " << zuiderzee.g << " " << zuiderzee.b;
    EXPECT_GT(sea.b, sea.g) << sea.r << " " << sea.g << " " << sea.b;
    EXPECT_LT(land.b, land.g) << land.r << " " << land.g << " " << land.b;

    // The canal shows as water across Holstein, on the table's route from Hamburg to Kiel.
    camera->lookAt(Vector3(3411.1f, 0.0f, -2396.2f));
    const std::vector<uint32_t> holstein = frame("europe_1914_kiel_canal");
    const Rgb canal = pixelAtMapPoint(holstein, width, height, 3411.1f, -2396.2f);
    EXPECT_GT(canal.b, canal.g) << canal.r << " " << canal.g << " " << canal.b;
    SLCityManager* cities = SLCityManager::getInstance();
    const SLRoute* route = level->getStrategicMap()->getSeaRoute(
        cities->getCity("Hamburg")->getId(), cities->getCity("Kiel")->getId());
    ASSERT_NE(route, nullptr);
    bool nearRendsburg = false;
    for (const Vector3& point : *route) {
        nearRendsburg |= std::hypot(point.x - 3411.1f, point.z + 2396.2f) < 40.0f;
    }
    EXPECT_TRUE(nearRendsburg);
}

TEST_F(StrategicGameGL, AFortificationsFigureStandsOnTheMapOnceItIsBuilt)
{
    makeGame("startUpVideo\tfalse\nstart\tstrateg\nd_existHackHotKey\ttrue\nfadeIn\tfalse\n");
    ASSERT_TRUE(application->StartUp(""));
    CStrategicLevel* level = CStrategicLevel::getInstance();
    ASSERT_NE(level, nullptr);
    cv_d_grPerf->setBool(true);
    SLFortification* fort = nullptr;
    for (SLFortification* candidate : SLFortification::getAll()) {
        // Another nation's: the completion box of the player's own would cover it.
        if (!candidate->isBuilt() && !candidate->isVisible() && candidate->getFish() != nullptr
            && candidate->getCity() != nullptr && candidate->getCity()->getPlayer() != level->getMyPlayer()) {
            fort = candidate;
            break;
        }
    }
    ASSERT_NE(fort, nullptr) << "every fortification of 1914 stands already";
    ASSERT_NE(fort->getFish()->getModel(), nullptr);
    CStrategicLevel::getCamera()->lookAt(fort->getFishPos());
    application->Tick();
    const std::vector<uint32_t> before = frame("fortification_not_built");

    fort->completeBuilding();
    const std::vector<uint32_t> after = frame("fortification_built");

    const Vector3 at = application->GetSceneManager()->worldToScreen(fort->getFishPos());
    ASSERT_GT(at.x, 8.0f);
    ASSERT_GT(at.y, 8.0f);
    ASSERT_LT(at.x, width - 8.0f);
    ASSERT_LT(at.y, height - 8.0f);
    // The figure covers pixels around its foot that showed the bare map.
    int changed = 0;
    for (int y = static_cast<int>(at.y) - 8; y < static_cast<int>(at.y) + 8; ++y) {
        for (int x = static_cast<int>(at.x) - 8; x < static_cast<int>(at.x) + 8; ++x) {
            const auto i = static_cast<size_t>(y * width + x);
            changed += before[i] != after[i] ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 40);
}

} // namespace
