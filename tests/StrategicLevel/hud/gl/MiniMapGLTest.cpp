// The mini-map of the running game on the GL back end under a virtual
// display, after "New campaign" from the main menu: the political underlay
// with the cities' icons in the bottom-left corner of the screen. With
// KELMO_SCREENSHOT_DIR naming a folder, the frames are also written there.
#include "StrategicLevel/hud/SLMiniMap.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "frontend/MainMenu.h"
#include "gamegui/texts/CStringTable.h"
#include "render/device/CD3DDevice.h"

#include "support/GLTestEnvironment.h"
#include "support/GameGLTestSupport.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

class MiniMapGL : public testing_support::GameGLTest {
protected:
    void SetUp() override
    {
        GameGLTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        makeGame("startUpVideo\tfalse\nfadeIn\tfalse\nd_existHackHotKey\tfalse\n");
    }
};

TEST_F(MiniMapGL, NewCampaignShowsTheMiniMapWithItsNationsAndCities)
{
    CStringTable::instance().load("Data\\Texts\\strings.st");
    ASSERT_TRUE(application->StartUp(""));
    cv_d_grPerf->setBool(true);
    application->Tick();
    ASSERT_NE(MainMenu::getInstance(), nullptr);
    ASSERT_TRUE(MainMenu::getInstance()->startNewCampaign());
    CStrategicLevel* level = CStrategicLevel::getInstance();
    ASSERT_NE(level, nullptr);
    application->Tick();
    SLMiniMap* miniMap = level->getStrategicMap()->getMiniMap();
    ASSERT_NE(miniMap, nullptr);

    const std::vector<uint32_t> shown = frame("strategic_minimap");
    ASSERT_GT(width, 0);
    const Vector3 origin = miniMap->getScreenOffset();
    const int left = static_cast<int>(origin.x);
    const int top = static_cast<int>(origin.y);
    ASSERT_LE(top + SLMiniMap::kSize, height);
    std::set<uint32_t> colours;
    for (int y = top + 2; y < top + SLMiniMap::kSize - 2; ++y) {
        for (int x = left + 2; x < left + SLMiniMap::kSize - 2; ++x) {
            colours.insert(shown[static_cast<size_t>(y * width + x)] & 0xFFFFFF);
        }
    }
    // Nations in their colours, the sea, the icons: many colours, not a picture of one.
    EXPECT_GT(colours.size(), 12u);

    miniMap->hide();
    const std::vector<uint32_t> hidden = frame("strategic_minimap_hidden");
    int differing = 0;
    for (int y = top; y < top + SLMiniMap::kSize; ++y) {
        for (int x = left; x < left + SLMiniMap::kSize; ++x) {
            const size_t i = static_cast<size_t>(y * width + x);
            differing += shown[i] != hidden[i] ? 1 : 0;
        }
    }
    EXPECT_GT(differing, SLMiniMap::kSize * SLMiniMap::kSize / 2);
    miniMap->show();
}

} // namespace
