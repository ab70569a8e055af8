/*
 * Tests of the strategic level's clock, daily chain, autosave, speed buttons, control states,
 * randomness and script binding, on a level built with createManagers and createWindows but no
 * application. Calls the level makes to other managers are recorded by SLStandInCalls, so tests
 * check their counts and order instead of real effects. The fixture clears that record and fixes
 * the date at 4 Aug 1914, and each step advances the level by kStep seconds through update.
 */
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/control/SLControlState.h"
#include "StrategicLevel/diplomacy/SLQuestManager.h"
#include "StrategicLevel/hud/CSLMainBar.h"
#include "StrategicLevel/map/GameDate.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <memory>

using testing_support::SavedCVar;

namespace {

// One frame at 30 frames a second; each update adds rounded steps-per-second times six game
// seconds, so one step here is 30 × 6 = 180 s, three game minutes.
constexpr float kStep = 1.0f / 30.0f;

class StrategicLevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh level per test, so flags, counters and control states never carry over.
        level = std::make_unique<CStrategicLevel>();
        level->createManagers();
        level->createWindows();
        level->setDate(makeDate(1914, 8, 4));
        // Cleared after the managers and windows are built, so counts begin at zero for the test
        // itself.
        SLStandInCalls::clear();
    }

    void steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            level->update(kStep);
        }
    }

    // updateEpidemic runs once in each daily chain, so its count is the number of chains run.
    uint64_t chains() const { return SLStandInCalls::count("SLCityManager::updateEpidemic"); }

    // These variables are changed by some tests; each is held by a SavedCVar member.
    SavedCVar autoSave { cv_sl_AutoSave };
    SavedCVar autoSavePeriod { cv_sl_AutoSavePeriod };
    SavedCVar alwaysDaily { cv_d_SlAlwaysDayliUpdate };
    SavedCVar speeds { cv_sl_StrategGameSpeeds };
    std::unique_ptr<CStrategicLevel> level;
};

// Records the order in which it was made current and deleted.
struct TrackedState : SLControlState {
    TrackedState(std::vector<std::string>& journal, std::string name, SLControlState* next = nullptr)
        : journal(journal)
        , name(std::move(name))
        , next(next)
    {
    }
    ~TrackedState() override { journal.push_back("delete " + name); }
    std::string getName() const override { return name; }
    // Returning next lets a test check that the level makes the returned state current after
    // activating this one.
    SLControlState* activate() override
    {
        journal.push_back("activate " + name);
        return next;
    }
    std::vector<std::string>& journal;
    std::string name;
    SLControlState* next;
};

} // namespace

TEST_F(StrategicLevelTest, StepAddsRoundedStepsPerSecondTimesSixSeconds)
{
    // One step from midnight: 180 s, so the clock reads 00:03.
    steps(1);
    EXPECT_EQ(level->getDate().wMinute, 3);
    level->update(1.0f / 25.0f); // 25 steps a second: 150 000 ms
    EXPECT_EQ(level->getDate().wMinute, 5);
    EXPECT_EQ(level->getDate().wSecond, 30);
    // 1/29.6 gives 29.6 steps a second, rounded to 30: another 180 s, from 5:30 to 8:30.
    level->update(1.0f / 29.6f); // rounds to 30
    EXPECT_EQ(level->getDate().wMinute, 8);
}

TEST_F(StrategicLevelTest, AGameDayLastsFourHundredEightySteps)
{
    // 480 steps × 3 minutes = 1440 minutes, one day; after 479 steps the clock is at 23:57 of the
    // 4th.
    steps(1);
    EXPECT_EQ(chains(), 1u); // the first step meets a new last day
    steps(478);
    EXPECT_EQ(chains(), 1u);
    EXPECT_EQ(level->getDate().wDay, 4);
    steps(1);
    EXPECT_EQ(level->getDate().wDay, 5);
    EXPECT_EQ(chains(), 2u);
    EXPECT_EQ(level->getDayCounter(), 2);
    EXPECT_EQ(level->getLastDay(), 5);
}

TEST_F(StrategicLevelTest, DailyChainRunsItsStepsInOrderBeforeThePerStepWork)
{
    // The added nation is the one whose daily update the last check expects.
    level->getPlayersManager()->addPlayer("Germany");
    steps(1);
    const std::vector<std::string> expected
        = { "SLPersonManager::checkDeaths", "CStrategicMap::dailyUpdate", "SLWorldPolicy::dailyUpdate",
              "SLCityManager::updateEpidemic", "SLQuestManager::dailyUpdate", "SLEventManager::dailyUpdate",
              "SLBonusEventsManager::update", "SLPersonManager::update", "SLFishManager::update" };
    // One step's recorded calls, in order: the daily chain first, then the per-step person and
    // figure updates.
    EXPECT_EQ(SLStandInCalls::recent(100), expected);
    // Between the chain and the persons the nation had its day.
    EXPECT_EQ(level->getPlayersManager()->getLastDailyUpdates(), std::vector<int32_t>({ 1 }));
}

TEST_F(StrategicLevelTest, AutomaticTestModeSkipsTheEvents)
{
    // With the human player run by the AI, the day still runs but the event and bonus managers are
    // skipped.
    level->getPlayersManager()->setFlag(SLPM_MY_PLAYER_AI, true);
    steps(1);
    EXPECT_EQ(chains(), 1u);
    EXPECT_EQ(SLStandInCalls::count("SLEventManager::dailyUpdate"), 0u);
    EXPECT_EQ(SLStandInCalls::count("SLBonusEventsManager::update"), 0u);
}

TEST_F(StrategicLevelTest, AutosaveEveryPeriodAndWeekEverySeventhDay)
{
    // Every step becomes a day: 21 steps give day 21 and week 3 (one week per seven days).
    cv_d_SlAlwaysDayliUpdate->setBool(true);
    steps(21);
    EXPECT_EQ(level->getDayCounter(), 21);
    EXPECT_EQ(level->getWeekCounter(), 3);
    EXPECT_EQ(SLStandInCalls::count("CStrategicLevel::saveToSlot"), 0u);
    steps(9);
    // Day 30 brings the first autosave; by day 90 three saves, one every 30 days.
    EXPECT_EQ(SLStandInCalls::count("CStrategicLevel::saveToSlot"), 1u);
    steps(60);
    EXPECT_EQ(SLStandInCalls::count("CStrategicLevel::saveToSlot"), 3u);
    EXPECT_EQ(level->getWeekCounter(), 12);

    // With autosave off, days 91 to 120 save nothing, though day 120 falls on the period.
    cv_sl_AutoSave->setBool(false);
    steps(30);
    EXPECT_EQ(SLStandInCalls::count("CStrategicLevel::saveToSlot"), 3u);
}

TEST_F(StrategicLevelTest, RestoredCountersGoOn)
{
    cv_d_SlAlwaysDayliUpdate->setBool(true);
    // Counters as restored from a save: day 29, week 4, last day 4.
    level->setCounters(29, 4, 4);
    steps(1);
    EXPECT_EQ(level->getDayCounter(), 30);
    EXPECT_EQ(SLStandInCalls::count("CStrategicLevel::saveToSlot"), 1u);
    steps(5);
    // Day 35 is the fifth multiple of seven, so the week counter goes from 4 to 5.
    EXPECT_EQ(level->getWeekCounter(), 5);
}

TEST_F(StrategicLevelTest, AutosavePeriodOfNoDaysSavesNothingAndSaysSoOnce)
{
    cv_d_SlAlwaysDayliUpdate->setBool(true);
    // A period of zero or below saves nothing over 70 days, and each value logs at most one line.
    for (const char* period : { "0", "-30" }) {
        cv_sl_AutoSavePeriod->setFromString(period);
        QCC::LogCapture log;
        steps(70);
        EXPECT_EQ(SLStandInCalls::count("CStrategicLevel::saveToSlot"), 0u) << period;
        EXPECT_LE(log.count(), 1u);
    }
    // Both rounds of 70 daily steps still count: 140 days.
    EXPECT_EQ(level->getDayCounter(), 140);
}

TEST_F(StrategicLevelTest, NoChainWhileTheDayOfTheMonthIsTheLastDay)
{
    // Last day 4 equals the date's day; 100 steps are 300 minutes, so the day stays 4 and no chain
    // runs.
    level->setCounters(10, 1, 4);
    steps(100);
    EXPECT_EQ(chains(), 0u);
    EXPECT_EQ(level->getDayCounter(), 10);
}

TEST_F(StrategicLevelTest, ClockStandsStillWhileFadingOrPlacingTrees)
{
    SavedCVar trees(cv_d_TreeForAdd);
    // A tree index of zero or more freezes the clock; -1 then lets fadeIn be checked alone, and
    // after it the faded-out state.
    cv_d_TreeForAdd->setInt(3);
    steps(5);
    cv_d_TreeForAdd->setInt(-1);
    level->fadeIn = true;
    steps(5);
    level->fadeIn = false;
    level->setFadedOut(true);
    steps(5);
    EXPECT_EQ(level->getDate().wMinute, 0);
    EXPECT_EQ(chains(), 0u);
}

TEST_F(StrategicLevelTest, SpeedsSelectTheirButtons)
{
    // Speed table: index 1 up to 2, index 2 up to 5, index 3 above that; for example 3 is past 2
    // but not past 5, so index 2, and 30 is past 25, so index 3.
    cv_sl_StrategGameSpeeds->setFromString("0 2 5 25");
    struct Case {
        int32_t speed;
        int32_t index;
        const char* button;
    } cases[] = { { 1, 1, "sl_mb/play" }, { 2, 1, "sl_mb/play" }, { 3, 2, "sl_mb/ffwd" },
        { 4, 2, "sl_mb/ffwd" }, { 5, 2, "sl_mb/ffwd" }, { 6, 3, "sl_mb/fffwd" }, { 30, 3, "sl_mb/fffwd" } };
    for (const Case& c : cases) {
        EXPECT_EQ(CStrategicLevel::speedIndexOf(c.speed), c.index) << c.speed;
        level->setGameSpeed(c.speed);
        EXPECT_EQ(level->getSpeedIndex(), c.index) << c.speed;
        EXPECT_EQ(level->getMainBar()->getSelectedSpeedButton(), c.button) << c.speed;
    }
    EXPECT_EQ(CStrategicLevel::speedIndexOf(0), 0);
    EXPECT_EQ(CStrategicLevel::speedIndexOf(-4), 0);
    // Speed -4 gives index 0, which selects no button, so the button from speed 30 stays.
    level->setGameSpeed(-4); // index 0 with a speed: nothing selected
    EXPECT_EQ(level->getMainBar()->getSelectedSpeedButton(), "sl_mb/fffwd");
}

TEST_F(StrategicLevelTest, PauseRemembersTheButtonAndGivesItBack)
{
    // Speed 4 selects ffwd; the pause must remember it, not the stop the following speed 0
    // selects.
    level->setGameSpeed(4);
    level->setPause(true);
    level->setGameSpeed(0); // the application pauses, then sets speed 0
    EXPECT_EQ(level->getMainBar()->getSelectedSpeedButton(), "sl_mb/stop");
    EXPECT_EQ(level->getSpeedIndex(), 0);
    level->setPause(false);
    EXPECT_EQ(level->getMainBar()->getSelectedSpeedButton(), "sl_mb/ffwd");
    EXPECT_EQ(level->getMainBar()->getRememberedSpeedButton(), "sl_mb/stop");
}

TEST_F(StrategicLevelTest, PauseAndSpeedDoNothingWithoutTheMainBar)
{
    // Without the main bar, neither speed nor pause changes the index or selects a button.
    level->deleteWindows();
    level->setGameSpeed(4);
    level->setPause(true);
    EXPECT_EQ(level->getSpeedIndex(), 0);
    EXPECT_EQ(SLStandInCalls::count("CSLMainBar::selectSpeedButton"), 0u);
}

TEST_F(StrategicLevelTest, DeferredStateReplacesAnEarlierOneUnapplied)
{
    std::vector<std::string> journal;
    // Passing true defers the state: it waits as pending until the next frame update.
    EXPECT_TRUE(level->setControlState(new TrackedState(journal, "first"), true));
    EXPECT_TRUE(level->setControlState(new TrackedState(journal, "second"), true));
    // A second deferred state deletes the first without ever activating it.
    EXPECT_EQ(journal, std::vector<std::string>({ "delete first" }));
    level->oneCadrUpdate(kStep);
    EXPECT_EQ(journal, std::vector<std::string>({ "delete first", "activate second" }));
    EXPECT_EQ(level->getPendingControlState(), nullptr);
    EXPECT_EQ(static_cast<TrackedState*>(level->getControlState())->name, "second");
    level.reset();
    // The level's destructor deletes its current state.
    EXPECT_EQ(journal.back(), "delete second");
}

TEST_F(StrategicLevelTest, ImmediateStateYieldsToAPendingOneAndFollowsActivate)
{
    std::vector<std::string> journal;
    level->setControlState(new TrackedState(journal, "pending"), true);
    // An immediate state loses to a pending one: it is deleted and the pending one is activated in
    // its place.
    EXPECT_TRUE(level->setControlState(new TrackedState(journal, "given"), false));
    EXPECT_EQ(journal, std::vector<std::string>({ "delete given", "activate pending" }));
    // A null state is refused.
    EXPECT_FALSE(level->setControlState(nullptr, false));

    journal.clear();
    auto* follower = new TrackedState(journal, "follower");
    EXPECT_TRUE(level->setControlState(new TrackedState(journal, "leader", follower), false));
    // The old current state is deleted first; the leader is activated, deleted, and the follower
    // it returned becomes current.
    EXPECT_EQ(journal, std::vector<std::string>({ "delete pending", "activate leader", "delete leader" }));
    EXPECT_EQ(level->getControlState(), follower);
    level.reset(); // before the journal goes
}

TEST_F(StrategicLevelTest, RangeRandomChangesOncePerGameDay)
{
    const float r = level->getFloatRandom();
    // Range random is a + r × (b − a) from the level's stored float: 10 + r × 10.
    EXPECT_FLOAT_EQ(level->getRangeRandom(10, 20), 10 + r * 10);
    EXPECT_FLOAT_EQ(level->getRangeRandom(0, 1), r);
    cv_d_SlAlwaysDayliUpdate->setBool(true);
    steps(1);
    // After the day step the range still scales the old r; once getFloatRandom has returned the
    // new value, ranges scale that one.
    EXPECT_FLOAT_EQ(level->getRangeRandom(0, 1), r); // drawn now, served next
    const float next = level->getFloatRandom();
    EXPECT_FLOAT_EQ(level->getRangeRandom(0, 2), 2 * next);
}

TEST_F(StrategicLevelTest, RandomTacticMapsAreListedOnce)
{
    level->addRandomTacticMap("Verdun");
    level->addRandomTacticMap("verdun");
    level->addRandomTacticMap("Verdun");
    // Duplicates are dropped only on an exact, case-sensitive match.
    EXPECT_EQ(level->tacticMapNames, std::vector<std::string>({ "Verdun", "verdun" }));
}

TEST_F(StrategicLevelTest, MyPlayerNeedsAPlayersManager)
{
    // A level without createManagers has no players manager: no human player, and setting one does
    // nothing.
    CStrategicLevel bare;
    EXPECT_EQ(bare.getMyPlayerNum(), -1);
    EXPECT_EQ(bare.getMyPlayer(), nullptr);
    bare.setMyPlayerNum(2);
    bare.update(kStep); // no game yet: only the clock moves
    EXPECT_EQ(bare.getDate().wMinute, 3);

    level->getPlayersManager()->addPlayer("Germany");
    level->getPlayersManager()->addPlayer("France");
    // France was added second and has id 1; 5 names no player, so the human player stays 1.
    level->setMyPlayerNum(1);
    EXPECT_EQ(level->getMyPlayerNum(), 1);
    EXPECT_EQ(level->getMyPlayer()->getNation(), "France");
    level->setMyPlayerNum(5); // no such nation: the human player stays
    EXPECT_EQ(level->getMyPlayerNum(), 1);
}

TEST_F(StrategicLevelTest, ScriptsSeeTheLevelAsSL)
{
    level.reset();
    // The script manager exists before the level, so the new level can register itself as the SL
    // global.
    auto scripts = std::make_unique<ScriptMgr::ScriptManager>();
    level = std::make_unique<CStrategicLevel>();
    level->setDate(makeDate(1915, 1, 1));
    ASSERT_EQ(scripts->doString("d = SL:get_date() back = SL:get_date_with_days_added(-1) "
                                "text = SL:get_date_as_string() SL:add_random_tactic_map('Ypres') "
                                "r = SL:get_range_random(10, 20) i = SL:get_range_random_int(3, 3) "
                                "sl_confirm_sea_movement()"),
        0);
    EXPECT_EQ(scripts->getGlobal("d")["Year"].getInteger(), 1915);
    EXPECT_EQ(scripts->getGlobal("d")["Day"].getInteger(), 1);
    // One day back from 1 Jan 1915 crosses both month and year: 31 Dec 1914.
    EXPECT_EQ(scripts->getGlobal("back")["Year"].getInteger(), 1914);
    EXPECT_EQ(scripts->getGlobal("back")["Month"].getInteger(), 12);
    EXPECT_EQ(scripts->getGlobal("back")["Day"].getInteger(), 31);
    EXPECT_EQ(scripts->getGlobal("text").getString(), "1.1.1915");
    EXPECT_EQ(level->tacticMapNames, std::vector<std::string>({ "Ypres" }));
    EXPECT_FLOAT_EQ(
        static_cast<float>(scripts->getGlobal("r").getNumber()), 10 + 10 * level->getFloatRandom());
    EXPECT_EQ(scripts->getGlobal("i").getInteger(), 3);
    EXPECT_EQ(SLStandInCalls::count("sl_confirm_sea_movement"), 1u);
    level.reset();
    // Destroying the level removes the SL global.
    EXPECT_TRUE(scripts->getGlobal("SL").isNil());
}

TEST(StrategicLevelHelpers, OptionsAreOnUnlessAVariableSaysOtherwise)
{
    // An option with no variable of its name counts as enabled; one with a variable follows its
    // bool.
    EXPECT_TRUE(isOptionEnabled("OptionsGameplay_NoSuchOption_Check"));
    SavedCVar fog(cv_sl_globalFogEnabled);
    cv_sl_globalFogEnabled->setBool(false);
    EXPECT_FALSE(isOptionEnabled("sl_globalFogEnabled"));
    cv_sl_globalFogEnabled->setBool(true);
    EXPECT_TRUE(isOptionEnabled("sl_globalFogEnabled"));
    EXPECT_EQ(getNationNameW("Germany"), u"IDS_NATION_Germany"); // no text table loaded here
}
