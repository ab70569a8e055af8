// The strategic clock over a game month with the shipped configuration.
#include "StrategicLevel/actors/NationsTestSupport.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/GameDate.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/cvars/ConfigFiles.h"
#include "foundation/script/ScriptManager.h"
#include "support/SavedCVar.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

TEST(StrategicClockRun, AMonthAtThirtyTicksRunsThirtyOneDailyChains)
{
    testing_support::TempDir folder;
    // The shipped defaults are copied in so the case runs with the real autosave settings, which
    // the next asserts confirm.
    std::filesystem::copy_file(std::filesystem::path(KELMO_DATA_DIR) / ".." / "defaults" / "config.cfg",
        folder.path() / "config.cfg");
    testing_support::ScopedCurrentDirectory inFolder(folder.path());
    ASSERT_TRUE(loadConfigFile("config.cfg"));
    ASSERT_TRUE(cv_sl_AutoSave->boolValue());
    ASSERT_EQ(cv_sl_AutoSavePeriod->intValue(), 30);
    ASSERT_FALSE(cv_d_SlAlwaysDayliUpdate->boolValue());

    auto scripts = std::make_unique<ScriptMgr::ScriptManager>();
    // sl_main counts changes of the day it sees; last starts as nil, so the first call counts a
    // day too.
    ASSERT_EQ(scripts->doString("days, last = 0, nil\n"
                                "function sl_main()\n"
                                "  local d = SL:get_date()\n"
                                "  if d.Day ~= last then days, last = days + 1, d.Day end\n"
                                "end"),
        0);
    auto level = std::make_unique<CStrategicLevel>();
    // Managers and windows are created before the date is set; clear then drops the calls setup
    // made.
    level->createManagers();
    level->createWindows();
    level->setDate(makeDate(1914, 8, 4));
    SLStandInCalls::clear();

    // The chain's steps in order, checked at every day change.
    const std::vector<std::string> chain = { "SLPersonManager::checkDeaths", "CStrategicMap::dailyUpdate",
        "SLWorldPolicy::dailyUpdate", "SLCityManager::updateEpidemic", "SLQuestManager::dailyUpdate",
        "SLEventManager::dailyUpdate", "SLBonusEventsManager::update" };
    int chainsInOrder = 0;
    uint64_t autosaves = 0;
    // 14400 steps of 1/30 s, 480 seconds of frame time in all.
    for (int step = 0; step < 14400; ++step) {
        const int32_t daysBefore = level->getDayCounter();
        // Cleared every step, so recent(20) holds only the calls of the step that changed the day.
        SLStandInCalls::clear();
        level->update(1.0f / 30.0f);
        autosaves += SLStandInCalls::count("CStrategicLevel::saveToSlot");
        if (level->getDayCounter() == daysBefore) {
            continue;
        }
        std::vector<std::string> calls = SLStandInCalls::recent(20);
        // The autosave can fall inside the day's calls, so it is removed before the comparison;
        // what remains is cut to seven, so the chain must open the day's calls in order.
        calls.erase(std::remove(calls.begin(), calls.end(), "CStrategicLevel::saveToSlot"), calls.end());
        calls.resize(std::min(calls.size(), chain.size()));
        chainsInOrder += calls == chain ? 1 : 0;
    }

    EXPECT_EQ(chainsInOrder, 31);
    // One autosave in the month, matching the period of 30 checked above.
    EXPECT_EQ(autosaves, 1u);
    EXPECT_EQ(level->getDayCounter(), 31);
    EXPECT_EQ(level->getWeekCounter(), 4);
    // The day counter and the script reach 31 while the date has moved 30 days, from 4.8 to 3.9.
    EXPECT_EQ(getDaysBetween(level->getDate(), makeDate(1914, 8, 4)), 30);
    EXPECT_EQ(formatDate(level->getDate(), "%d.%d.%d %d:%d:%d"), "3.9.1914 0:0:0");
    EXPECT_EQ(scripts->getGlobal("days").getInteger(), 31);
    ASSERT_EQ(scripts->doString("text = SL:get_date_as_string()"), 0);
    EXPECT_EQ(scripts->getGlobal("text").getString(), "3.9.1914");
    level.reset();
}

// A save brings timers back with their parameters as script tables. Two
// headless years in which no script runs at all: once the timers have run
// out, the script heap is back where it was before the load.
TEST(StrategicClockRun, TwoHeadlessYearsOfRestoredTimersKeepTheScriptHeapFlat)
{
    testing_support::SavedCVar autoSave { cv_sl_AutoSave };
    // No saves over two years; SavedCVar restores the setting when the case ends.
    cv_sl_AutoSave->setBool(false);
    // Half an hour of game time a step: each nation has its day every day.
    constexpr float kStep = 1.0f / 300.0f;
    auto scripts = std::make_unique<ScriptMgr::ScriptManager>();
    auto level = std::make_unique<CStrategicLevel>();
    level->createManagers(nations_test::loadFixtureCampaign());
    level->setDate(makeDate(1914, 8, 4));
    SLPlayersManager* players = level->getPlayersManager();
    ASSERT_GT(players->getPlayersCount(), 0);
    const LuaPlus::LuaState* state = scripts->getState();
    // The baseline is taken after the first day, so that day's own allocations do not count
    // against the timers.
    while (level->getDayCounter() < 1) {
        level->update(kStep);
    }
    const size_t before = state->getMemoryUsed();
    // Each nation's save holds a timer for every week of two years.
    int32_t timers = 0;
    for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
        SLPlayer* nation = players->getPlayerAt(id);
        Attr::AttributeHandle node = Attr::createAttribute("Player", Attr::TYPE_OBJECT);
        {
            // A throwaway player writes the timers; it dies at the end of the block, so only the
            // loaded copies hold their tables afterwards.
            SLPlayer written(id, nation->getNation());
            for (int32_t week = 0; week < 104; ++week, ++timers) {
                LuaPlus::LuaObject params = scripts->newTable();
                params.setNumber("week", week);
                params.setString("target", "Paris");
                // Timer days are 7 × week + 1, from 1 to 7 × 103 + 1 = 722, 104 per nation.
                written.addTimer("Week" + std::to_string(week), 7 * week + 1, "", params);
            }
            written.getDailyQueue()->save(node);
        }
        ASSERT_TRUE(nation->getDailyQueue()->load(node));
        ASSERT_NE(nation->findTimer("Week103"), nullptr);
    }
    const size_t loaded = state->getMemoryUsed();
    // At least 100 bytes of script heap per restored timer shows the parameter tables came back as
    // real tables.
    EXPECT_GT(loaded, before + static_cast<size_t>(timers) * 100) << "each restored timer holds a table";

    // Day 731 is past the largest timer day of 722.
    while (level->getDayCounter() < 731) {
        level->update(kStep);
    }
    EXPECT_EQ(players->getPlayerAt(0)->findTimer("Week103"), nullptr);
    // Once every timer has fired, the heap must be within 16 KiB of the baseline.
    EXPECT_LT(state->getMemoryUsed(), before + 16384) << "loaded " << loaded;
    level.reset();
}
