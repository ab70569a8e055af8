// The strategic game in the running application on the null back end: the
// start straight into the strategic level, a game played, saved, played on
// and loaded again, and the keys that save and load.
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/core/CStrategicLevel.h"
#include "StrategicLevel/core/CStrategicMap.h"
#include "StrategicLevel/core/GameDate.h"
#include "StrategicLevel/core/SLCamera.h"
#include "StrategicLevel/core/SLFastPathFinder.h"
#include "StrategicLevel/hud/CSLMainBar.h"
#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "frontend/MainMenu.h"
#include "gamegui/MsgBox.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "scenery/trees/CTreeContainer.h"

#include "support/GameFolderSupport.h"

#include <gtest/gtest.h>

namespace {

// Runs the whole application on the null back end from a game folder made by makeGame, whose
// configuration asks for the strategic start, so StartUp opens a new strategic game directly.
// SetUp keeps the CStrategicLevel singleton in level. The helpers advance play by ticking until
// the day counter moves, and send key events straight to the level. cv_d_grPerf is on for each
// case and turned off in TearDown, and the d_existHackHotKey switch is cleared after the base
// teardown.
class StrategicGameRun : public testing_support::GameFolderTest {
protected:
    void SetUp() override
    {
        // The configuration is name and value pairs separated by a tab, one per line: no start-up
        // video, no fade-in, start in strategic mode, and d_existHackHotKey on.
        makeGame("startUpVideo\tfalse\nstart\tstrateg\nd_existHackHotKey\ttrue\nfadeIn\tfalse\n");
        ASSERT_TRUE(application->StartUp(""));
        cv_d_grPerf->setBool(true);
        level = CStrategicLevel::getInstance();
        ASSERT_NE(level, nullptr);
    }
    void TearDown() override
    {
        cv_d_grPerf->setBool(false);
        GameFolderTest::TearDown();
        // The configuration's switches outlive the game: the next case starts clean.
        cv_d_existHackHotKey->setBool(false);
    }

    // Ticks until the date has moved on by the days (or the ticks run out).
    void playDays(int32_t days)
    {
        // The target day is absolute, so from day 10 a call to playDays(2) ticks until the counter
        // reaches 12. The 100000-tick cap keeps a stalled calendar from hanging the test, and the
        // callers' own checks then catch the shortfall.
        const int32_t until = level->getDayCounter() + days;
        for (int i = 0; i < 100000 && level->getDayCounter() < until; ++i) {
            application->Tick();
        }
    }

    void pressKey(int32_t code)
    {
        // Only a release event is built and sent to the level itself, bypassing the GUI manager,
        // and no press comes before it.
        gui_elements::KeyEvent event;
        event.id = gui_elements::KE_RELEASED;
        event.keyCode = code;
        level->onKeyEvent(&event);
    }

    CStrategicLevel* level = nullptr;
};

TEST_F(StrategicGameRun, TheStartModeOpensTheStrategicMapOfANewGame)
{
    EXPECT_EQ(application->levelType, LEVEL_STRATEGIC);
    // A new game starts on 4 August 1914, written day.month.year without leading zeros.
    EXPECT_EQ(formatDate(level->getDate(), "%d.%d.%d"), "4.8.1914");
    EXPECT_EQ(level->getFlags(), SL_WAR_VIDEO_1 | SL_WAR_VIDEO_2 | SL_LANDING_VIDEO);
    ASSERT_NE(level->getStrategicMap(), nullptr);
    EXPECT_GT(level->getStrategicMap()->getWidth(), 0.0f);
    EXPECT_TRUE(level->getFastPathFinder()->isGraphBuilt());
    SLCamera* camera = CStrategicLevel::getCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(level->getMainBar(), nullptr);
    // The woods of the strategic trees file stand in the strategic scene.
    ASSERT_NE(CTreeContainer::getInstance(), nullptr);
    EXPECT_GT(CTreeContainer::getInstance()->treeCount(), 1000u);
    // The selected speed button is checked only after one tick of play.
    application->Tick();
    EXPECT_EQ(level->getMainBar()->getSelectedSpeedButton(), "sl_mb/play");
}

TEST_F(StrategicGameRun, ALoadBringsBackTheDateCountersAndCameraOfTheSave)
{
    playDays(2);
    SLCamera* camera = CStrategicLevel::getCamera();
    ASSERT_NE(camera, nullptr);
    camera->pan(120.0f, 80.0f);
    const Vector3 savedEye = camera->getPosition();
    const SYSTEMTIME savedDate = level->getDate();
    const int32_t savedDays = level->getDayCounter();
    const int32_t savedWeeks = level->getWeekCounter();
    // Key 63 stores the quick save here, and the quickLoad below must restore exactly the values
    // captured above.
    pressKey(63);

    playDays(3);
    camera->pan(-300.0f, 0.0f);
    // This confirms the date really moved, so the load has something to undo.
    ASSERT_NE(formatDate(level->getDate(), "%d.%d.%d"), formatDate(savedDate, "%d.%d.%d"));

    level->quickLoad();
    // The level and the camera are fetched again after the load instead of reusing the old
    // pointers.
    level = CStrategicLevel::getInstance();
    camera = CStrategicLevel::getCamera();
    // Hours and minutes are compared too, which is stricter than the day-only checks elsewhere.
    EXPECT_EQ(formatDate(level->getDate(), "%d.%d.%d %d:%d"), formatDate(savedDate, "%d.%d.%d %d:%d"));
    EXPECT_EQ(level->getDayCounter(), savedDays);
    EXPECT_EQ(level->getWeekCounter(), savedWeeks);
    EXPECT_NEAR((camera->getPosition() - savedEye).length(), 0.0f, 0.01f);
    // A loaded game waits paused, its speed remembered.
    EXPECT_TRUE(application->is_paused());
    EXPECT_EQ(level->getMainBar()->getSelectedSpeedButton(), "sl_mb/stop");
    // No extra daily chain on the first step after the load.
    application->set_pause(false);
    application->Tick();
    EXPECT_EQ(level->getDayCounter(), savedDays);
}

TEST_F(StrategicGameRun, F9AsksFirstAndYesLoadsTheQuickSave)
{
    playDays(1);
    pressKey(63);
    const int32_t savedDays = level->getDayCounter();
    playDays(2);
    // Key 67 only opens the confirmation box. The game stays two days past the save until Yes is
    // chosen.
    pressKey(67);
    EXPECT_EQ(MsgBox::getText(), CStringTable::instance().getText("IDS_LoadingConfirmation"));
    EXPECT_EQ(level->getDayCounter(), savedDays + 2);
    MsgBox::closeWith("MsgBox/Yes");
    // The instance is fetched fresh because the load goes through the message box's Yes.
    EXPECT_EQ(CStrategicLevel::getInstance()->getDayCounter(), savedDays);
}

// The fixture adds no setup, so the case below starts the application itself without the strategic
// start.
class NewCampaignFromTheMenu : public testing_support::GameFolderTest { };

TEST_F(NewCampaignFromTheMenu, TheMenusCampaignEntryStartsRussiasCampaign)
{
    makeGame("startUpVideo\tfalse\nfadeIn\tfalse\nd_existHackHotKey\tfalse\n");
    ASSERT_TRUE(application->StartUp(""));
    cv_d_grPerf->setBool(true);
    // One tick is played before the main menu is checked.
    application->Tick();
    ASSERT_NE(MainMenu::getInstance(), nullptr);
    ASSERT_TRUE(MainMenu::getInstance()->isVisible());
    EXPECT_EQ(CStrategicLevel::getInstance(), nullptr);
    ASSERT_TRUE(MainMenu::getInstance()->startNewCampaign());
    // This fixture has no TearDown of its own, so cv_d_grPerf is reset here.
    cv_d_grPerf->setBool(false);
    EXPECT_FALSE(MainMenu::getInstance()->isVisible());
    CStrategicLevel* level = CStrategicLevel::getInstance();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->getMyPlayer(), nullptr);
    EXPECT_EQ(level->getMyPlayer()->getNation(), "Russia");
    EXPECT_EQ(formatDate(level->getDate(), "%d.%d.%d"), "4.8.1914");
}

} // namespace
