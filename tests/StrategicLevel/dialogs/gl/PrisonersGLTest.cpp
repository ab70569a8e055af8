// The prisoners panel and the defeat message drawn by the real game on the
// GL back end under a virtual display: each covers the middle of the map
// when it opens and is gone when closed. With KELMO_SCREENSHOT_DIR naming a
// folder, the frames are also written there.
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/dialogs/SLCaptivePersonsGUI.h"
#include "StrategicLevel/dialogs/SLPlayerDefeatGUI.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/events/GuiEvent.h"
#include "render/device/CD3DDevice.h"

#include "support/GameGLTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// frame(), width and height come from the GL game fixture. frame() renders and reads back the
// current picture.
class PrisonersGL : public testing_support::GameGLTest {
protected:
    void TearDown() override
    {
        // The base teardown runs first. Then the quest cvar that the config switched on is reset.
        GameGLTest::TearDown();
        cv_sl_quest_disable->setBool(false);
    }
};

// Pixels that differ inside the centred box of that size.
int changedInCentre(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width, int height,
    int boxWidth, int boxHeight)
{
    int count = 0;
    for (int y = (height - boxHeight) / 2; y < (height + boxHeight) / 2; ++y) {
        for (int x = (width - boxWidth) / 2; x < (width + boxWidth) / 2; ++x) {
            const auto i = static_cast<size_t>(y * width + x);
            count += i < a.size() && i < b.size() && a[i] != b[i] ? 1 : 0;
        }
    }
    return count;
}

// Delivers a click on the named element straight to the listener as an action event with id 1001.
void pressButton(gui_elements::ActionListener* listener, const char* name)
{
    gui_elements::ActionEvent event;
    event.id = 1001;
    event.text = name;
    listener->actionPerformed(&event);
}

TEST_F(PrisonersGL, ThePrisonersPanelAndTheDefeatMessageShowOverTheMap)
{
    makeGame("startUpVideo\tfalse\nstart\tstrateg\nd_existHackHotKey\ttrue\nfadeIn\tfalse\n"
             "sl_quest_disable\ttrue\n");
    CStringTable::instance().load("Data\\Texts\\strings.st");
    g_specStringTable.load("Data\\Texts\\SpecStrings.st");
    ASSERT_TRUE(application->StartUp(""));
    CStrategicLevel* level = CStrategicLevel::getInstance();
    ASSERT_NE(level, nullptr);
    SLPlayersManager* players = SLPlayersManager::getInstance();
    SLPlayer* russia = players->getPlayerByNation("Russia");
    SLPlayer* germany = players->getPlayerByNation("Germany");
    ASSERT_NE(russia, nullptr);
    ASSERT_NE(germany, nullptr);
    // Russia is made the human nation, so its captives open the panel.
    level->setMyPlayerNum(russia->getId());
    cv_d_grPerf->setBool(true);
    application->Tick();
    // This is the map before any dialog opens, the baseline for both comparisons below.
    const std::vector<uint32_t> map = frame("prisoners_before");
    ASSERT_GT(width, 0);

    // Makes the first three in-game German persons, in manager order, captives of Russia.
    int taken = 0;
    for (const auto& person : SLPersonManager::getInstance()->getAll()) {
        if (taken < 3 && person->isInGame() && person->getPlayer() == germany) {
            russia->addCaptive(person.get());
            ++taken;
        }
    }
    ASSERT_EQ(taken, 3);
    russia->processCaptives();
    SLCaptivePersonsGUI* prisoners = SLCaptivePersonsGUI::getInstance();
    ASSERT_TRUE(prisoners->isShown());
    const std::vector<uint32_t> shown = frame("prisoners_panel");
    // More than half of the 500 × 360 = 180000 central pixels must change from the bare map.
    EXPECT_GT(changedInCentre(map, shown, width, height, 500, 360), 500 * 360 / 2);

    // The panel is closed first, so the next frame shows only the defeat message over the map.
    pressButton(prisoners, SLCaptivePersonsGUI::kButton);
    EXPECT_FALSE(prisoners->isShown());
    germany->IsAlive = false;
    germany->makeDead();
    SLPlayerDefeatGUI* defeat = SLPlayerDefeatGUI::getInstance();
    ASSERT_TRUE(defeat->isShown());
    const std::vector<uint32_t> beaten = frame("defeat_message");
    // More than 46800 of the 360 × 260 central pixels must differ from the baseline.
    EXPECT_GT(changedInCentre(map, beaten, width, height, 360, 260), 360 * 260 / 2);
    pressButton(defeat, SLPlayerDefeatGUI::kCloseButtons[0]);
    EXPECT_FALSE(defeat->isShown());
}

} // namespace
