// A building ordered in the running game on the null back end finishes after
// its days with its news and its sound.
#include "StrategicLevel/actors/SLBudget.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/construction/SLCityBuildings.h"
#include "StrategicLevel/construction/SLLocalConstructionStack.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "app/CTorvane.h"
#include "app/media/MediaCenter.h"
#include "app/media/SoundFXManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "gamegui/MsgBox.h"

#include "support/GameFolderSupport.h"
#include "support/MessageStoreSupport.h"

#include <gtest/gtest.h>

namespace {

// Fixture that builds a game folder with makeGame, starts the whole application from it and keeps
// the strategic level for the test; the test then drives the game only through application ticks.
class ConstructionGameRun : public testing_support::GameFolderTest {
protected:
    void SetUp() override
    {
        // The settings are tab-separated name/value pairs, one per line; d_existHackHotKey is set
        // here and turned back off in TearDown.
        makeGame("startUpVideo\tfalse\nstart\tstrateg\nd_existHackHotKey\ttrue\nfadeIn\tfalse\n");
        ASSERT_TRUE(application->StartUp(""));
        // Turned on for the run and off again in TearDown, so no later test inherits the setting.
        cv_d_grPerf->setBool(true);
        level = CStrategicLevel::getInstance();
        ASSERT_NE(level, nullptr);
        // Messages from start-up are dropped, so the counts of IDS_OnBuildingDone below see only
        // this test's messages.
        testing_support::messageStore().clear();
    }
    void TearDown() override
    {
        cv_d_grPerf->setBool(false);
        // The base TearDown runs first; the hot-key cvar that makeGame switched on is reset after
        // it, and the store is emptied again for the next test.
        GameFolderTest::TearDown();
        cv_d_existHackHotKey->setBool(false);
        testing_support::messageStore().clear();
    }

    // Plays like a reader: a box that stops the clock (a historic event,
    // news) is read and closed with its first button.
    void playDays(int32_t days)
    {
        // The target day is counted from the current day, so a call ends once that many days have
        // passed; the 200000-tick cap stops a clock that never advances instead of hanging, and
        // the expectations that follow then fail.
        const int32_t until = level->getDayCounter() + days;
        for (int i = 0; i < 200000 && level->getDayCounter() < until; ++i) {
            // A box that would block the clock is closed through its OK button before every tick,
            // so days keep passing without any input.
            if (isModalBlocking()) {
                MsgBox::closeWith("MsgBox/OK");
            }
            application->Tick();
        }
    }

    // Whether a sound slot holds the sound of that key.
    static bool soundPlayed(const std::string& key)
    {
        const CTorvane* app = CTorvane::getInstance();
        // Without an application the path is empty, and only the raw key can match; otherwise a
        // slot matches by either the resolved path or the key itself.
        const std::string path = app != nullptr ? app->GetSoundFXPath(key) : std::string();
        SoundFXManager* effects = MediaCenter::getInstance()->getSoundFX();
        // A null effects manager gives false; otherwise only slots 0 to 63 are searched.
        for (int i = 0; effects != nullptr && i < 64; ++i) {
            const SoundFXSlot* slot = effects->getSlot(i);
            if (slot != nullptr && (slot->name == path || slot->name == key)) {
                return true;
            }
        }
        return false;
    }

    CStrategicLevel* level = nullptr;
};

TEST_F(ConstructionGameRun, AnOrderedBuildingFinishesWithItsNewsAndSound)
{
    SLPlayersManager* players = level->getPlayersManager();
    ASSERT_TRUE(players->setMyPlayerId(players->getPlayerIdByNation("France")));
    SLPlayer* france = level->getMyPlayer();
    ASSERT_NE(france, nullptr);
    SLCity* capital = france->getCapital();
    ASSERT_NE(capital, nullptr);
    // 100000 of resources 0 and 1 are added, so the order cannot be refused or held back for cost.
    france->getBudget()->addResource(0, 100000.0f, 0);
    france->getBudget()->addResource(1, 100000.0f, 0);
    SLCityBuildings* buildings = capital->getBuildings();
    ASSERT_FALSE(buildings->isBuilt("Barracks"));
    const int32_t days = buildings->getBuildTime("Barracks");
    // At least two days are needed, so that the day before completion can be checked apart from
    // the day of completion.
    ASSERT_GT(days, 1);
    ASSERT_TRUE(capital->getConstructionStack()->orderBuilding("Barracks"));
    ASSERT_TRUE(buildings->isBuilding("Barracks"));

    // After days - 1 days the building must still be unfinished and have no notice; the single
    // extra day must finish it with exactly one notice.
    playDays(days - 1);
    EXPECT_FALSE(buildings->isBuilt("Barracks"));
    EXPECT_EQ(testing_support::messageStore().count("IDS_OnBuildingDone"), 0);
    playDays(1);
    EXPECT_TRUE(buildings->isBuilt("Barracks"));
    ASSERT_EQ(testing_support::messageStore().count("IDS_OnBuildingDone"), 1);
    // The newest stored message is taken as the completion notice; its "city" argument must hold
    // the capital's wide name.
    const SLMessage* message = testing_support::messageStore().getMessages().back().get();
    ASSERT_NE(message->findArgument("city"), nullptr);
    EXPECT_EQ(message->findArgument("city")->value, capital->getNameW());
    const std::string sound = Attr::getStringValue(
        Attr::findPath(CTorvane::getInstance()->gameParams, "StrategicCityBuildings.Barracks.SoundSuccess"),
        "");
    // Checked non-empty before the slot search, so the sound check compares against a real key.
    ASSERT_FALSE(sound.empty());
    EXPECT_TRUE(soundPlayed(sound)) << sound;
}

} // namespace
