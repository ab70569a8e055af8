/*
 * Checks the nations manager: nations built in name order from a campaign node, lookups by id and
 * name, campaign relations, the one-nation-a-day round robin with its saved cursor and day list,
 * the human nation, script functions, mass death and start-up. The round robin state is a cursor
 * naming the next nation and a list of the last day each nation ran. threeNations sets both
 * through restore, as a save would, and the tests read them back after each daily update.
 */
#include "NationsTestSupport.h"

#include "StrategicLevel/actors/SLBudget.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"

#include <gtest/gtest.h>

using namespace nations_test;

namespace {

// A manager of three nations with its round robin as a save sets it.
std::unique_ptr<SLPlayersManager> threeNations(int32_t cursor, const std::string& lastDays)
{
    // No game params are given, so the nations are only the three added below, with ids 0, 1 and
    // 2.
    auto manager = std::make_unique<SLPlayersManager>("CampaignDefault", Attr::nullAttribute());
    manager->addPlayer("A");
    manager->addPlayer("B");
    manager->addPlayer("C");
    Attr::AttributeHandle module = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
    Attr::AttributeHandle node = Attr::createChild(module, Attr::TYPE_OBJECT, "SLPlayersManager");
    // -1 leaves the manager without a human nation.
    Attr::createChild(node, Attr::TYPE_INTEGER, "MyPlayerId")->setValueString("-1");
    // The cursor names the nation the next daily update looks at first.
    Attr::createChild(node, Attr::TYPE_INTEGER, "CurrentPlayerId")->setValueString(std::to_string(cursor));
    // The day list is a space-separated string with one entry per nation.
    Attr::createChild(node, Attr::TYPE_STRING, "LastDailyUpdates")->setValueString(lastDays);
    EXPECT_TRUE(manager->restore(module));
    return manager;
}

} // namespace

TEST_F(NationsTest, NationsAreBuiltInNameOrderWithTheirCampaignValues)
{
    const char* names[] = { "France", "Germany", "Neutral", "Rebel", "Russia" };
    for (int32_t id = 0; id < 5; ++id) {
        // Ids follow the alphabetical order of the nation names.
        EXPECT_EQ(players->getPlayerAt(id)->getNation(), names[id]);
        EXPECT_EQ(players->getPlayerAt(id)->getId(), id);
        EXPECT_EQ(players->getPlayerIdByNation(names[id]), id);
    }
    // Ids outside 0 to 4 give null, and names match case-sensitively.
    EXPECT_EQ(players->getPlayerAt(-1), nullptr);
    EXPECT_EQ(players->getPlayerAt(5), nullptr);
    EXPECT_EQ(players->getPlayerIdByNation("france"), -1);
    // No nation is human until setMyPlayerId is called.
    EXPECT_EQ(players->getMyPlayerId(), -1);
    EXPECT_EQ(players->getMyPlayer(), nullptr);
    EXPECT_TRUE(players->getPlayerAt(kRebel)->isRebel());
    EXPECT_TRUE(players->getPlayerAt(kNeutral)->isNeutral());
    // Display names are joined with a comma and a space, in the order the ids were given.
    EXPECT_EQ(players->getPlayersNames({ kRussia, kFrance }), u"IDS_NATION_Russia, IDS_NATION_France");
    // The campaign's relations, by name.
    EXPECT_EQ(relations->getRelation(kFrance, kGermany)->type, rtOpponents);
    EXPECT_EQ(relations->getRelation(kRussia, kFrance)->type, rtAllies);
    EXPECT_FLOAT_EQ(relations->getRelation(kFrance, kRussia)->value, 60.0f);
    EXPECT_EQ(relations->getRelation(kFrance, kNeutral)->type, rtNeutral);
    EXPECT_TRUE(players->getPlayerAt(kGermany)->inWar());
    EXPECT_FALSE(players->getPlayerAt(kNeutral)->inWar());
    EXPECT_TRUE(players->getPlayerAt(kFrance)->isAlly(kRussia));
    EXPECT_TRUE(players->getPlayerAt(kRussia)->isEnemy(kGermany));
    // An unknown id is never an enemy.
    EXPECT_FALSE(players->getPlayerAt(kRussia)->isEnemy(99));
}

TEST(SLPlayersManager, NoCampaignNodeGivesNoNationsAndNoScriptFunctions)
{
    ScriptMgr::ScriptManager scripts;
    Attr::AttributeHandle params = Attr::createAttribute("GameParams", Attr::TYPE_OBJECT);
    QCC::LogCapture log;
    // Without a node named PlayersElsewhere, no nation is built, the missing node is logged and no
    // script function is registered.
    SLPlayersManager players("Elsewhere", params);
    EXPECT_EQ(players.getPlayersCount(), 0);
    EXPECT_TRUE(log.contains("\"PlayersElsewhere\""));
    EXPECT_TRUE(scripts.getGlobal("sl_get_player").isNil());
    // With no nations, the daily update does nothing and the day list stays empty.
    players.dailyUpdate(3); // nothing to do
    EXPECT_TRUE(players.getLastDailyUpdates().empty());
}

TEST(SLPlayersManager, OneNationADayRoundRobinFromTheCursor)
{
    // Each call runs one nation that is behind and moves the cursor past it. From cursor 1 with
    // all nations at day 4, nation 1, then 2, then 0 reach day 5. The fourth call finds no nation
    // behind and leaves the cursor at 1. Day 6 then runs nation 1 again.
    auto manager = threeNations(1, "4 4 4");
    const std::vector<std::vector<int32_t>> after = { { 4, 5, 4 }, { 4, 5, 5 }, { 5, 5, 5 }, { 5, 5, 5 } };
    const int32_t cursors[] = { 2, 0, 1, 1 };
    for (size_t step = 0; step < after.size(); ++step) {
        manager->dailyUpdate(5);
        EXPECT_EQ(manager->getLastDailyUpdates(), after[step]) << "step " << step;
        EXPECT_EQ(manager->getCurrentPlayerId(), cursors[step]) << "step " << step;
    }
    manager->dailyUpdate(6);
    EXPECT_EQ(manager->getLastDailyUpdates(), std::vector<int32_t>({ 5, 6, 5 }));
}

TEST(SLPlayersManager, ANationBehindRunsOnceAndJumpsToToday)
{
    auto manager = threeNations(0, "2 5 5");
    // Nation 0 runs once for day 5 rather than once per missed day, and its entry jumps straight
    // from 2 to 5.
    manager->dailyUpdate(5);
    EXPECT_EQ(manager->getLastDailyUpdates(), std::vector<int32_t>({ 5, 5, 5 }));
    EXPECT_EQ(manager->getCurrentPlayerId(), 1);
}

TEST(SLPlayersManager, DayZeroRunsNothing)
{
    auto manager = std::make_unique<SLPlayersManager>("CampaignDefault", Attr::nullAttribute());
    manager->addPlayer("A");
    manager->addPlayer("B");
    // Day 0 runs nothing: both entries stay 0 and the cursor stays at nation 0.
    manager->dailyUpdate(0);
    EXPECT_EQ(manager->getLastDailyUpdates(), std::vector<int32_t>({ 0, 0 }));
    EXPECT_EQ(manager->getCurrentPlayerId(), 0);
}

TEST(SLPlayersManager, ASavedDayListOfAnotherLengthIsResizedWithTodaysDay)
{
    for (const std::string& days : { std::string("4"), std::string("4 4 4 4 4") }) {
        // A one-entry list is padded and a five-entry list is cut down to the three nations;
        // either way the mismatch is logged.
        auto manager = threeNations(2, days);
        QCC::LogCapture log;
        manager->dailyUpdate(5);
        EXPECT_TRUE(log.contains("\"LastDailyUpdates\" holds")) << days;
        ASSERT_EQ(manager->getLastDailyUpdates().size(), 3u) << days;
        // Nation 2 was either new (already today) or behind and ran now.
        EXPECT_EQ(manager->getLastDailyUpdates()[2], 5) << days;
    }
}

TEST(SLPlayersManager, AnEmptySavedDayListKeepsTheRunningOne)
{
    auto manager = threeNations(0, "");
    // Starting from an empty saved list, day 1 runs nation 0 and the other nations stay at 0.
    manager->dailyUpdate(1);
    Attr::AttributeHandle module = Attr::createAttribute("StrategLevelModule", Attr::TYPE_OBJECT);
    Attr::AttributeHandle node = Attr::createChild(module, Attr::TYPE_OBJECT, "SLPlayersManager");
    // A node with none of the saved values restores successfully and keeps the running list.
    EXPECT_TRUE(manager->restore(module));
    EXPECT_EQ(manager->getLastDailyUpdates(), std::vector<int32_t>({ 1, 0, 0 }));
    // A module without the SLPlayersManager child fails to restore.
    EXPECT_FALSE(manager->restore(Attr::createAttribute("Empty", Attr::TYPE_OBJECT)));
}

TEST_F(NationsTest, MyPlayerIdOnlyInRangeAndTheOtherCitiesBuildByThemselves)
{
    SLCityManager cities;
    SLCity* paris = cities.addCity("Paris", kFrance, Vector3());
    SLCity* berlin = cities.addCity("Berlin", kGermany, Vector3());
    // Choosing the human nation stops auto-building in its cities and turns it on in the other
    // nations' cities.
    EXPECT_TRUE(players->setMyPlayerId(kFrance));
    EXPECT_FALSE(paris->IsAutoBuilding);
    EXPECT_TRUE(berlin->IsAutoBuilding);
    // Ids outside the nations, and -1, are refused, and the human nation stays France.
    EXPECT_FALSE(players->setMyPlayerId(5));
    EXPECT_FALSE(players->setMyPlayerId(-1));
    EXPECT_EQ(players->getMyPlayerId(), kFrance);
    EXPECT_EQ(players->getPlayerAt(kFrance)->getCityIds(), std::vector<std::string>({ "Paris" }));
}

TEST_F(NationsTest, ScriptFunctionsFindNations)
{
    players->setMyPlayerId(kGermany);
    struct Case {
        const char* lua;
        const char* expected; // the nation, or "nil"
    };
    // sl_get_players keys nations by id from 0. sl_get_players_by_nation splits on '|', skips
    // empty names and keys each found nation by its place among the non-empty names, so an unknown
    // name leaves a gap.
    const Case cases[] = {
        { "result = sl_get_player(1)", "Germany" },
        { "result = sl_get_player(-1)", "nil" },
        { "result = sl_get_player(5)", "nil" },
        { "result = sl_get_player_by_nation('Russia')", "Russia" },
        { "result = sl_get_player_by_nation('Prussia')", "nil" },
        { "result = sl_get_players()[4]", "Russia" },
        { "result = sl_get_players()[0]", "France" },
        { "result = sl_get_players_by_nation('Prussia||France')[1]", "France" },
        { "result = sl_get_players_by_nation('|Rebel|')[0]", "Rebel" },
    };
    for (const Case& c : cases) {
        LuaPlus::LuaObject nation = run(c.lua);
        if (std::string(c.expected) == "nil") {
            EXPECT_TRUE(nation.isNil()) << c.lua;
            continue;
        }
        SLPlayer* player = static_cast<SLPlayer*>(ScriptMgr::getObjectPtr(nation));
        ASSERT_NE(player, nullptr) << c.lua;
        EXPECT_EQ(player->getNation(), c.expected) << c.lua;
    }
    // Prussia is not found, so the table holds France alone.
    EXPECT_EQ(
        run("result = 0 for k in pairs(sl_get_players_by_nation('Prussia||France')) do result = result + 1 "
            "end")
            .getNumber(),
        1.0);
    // An empty string yields an empty table.
    EXPECT_EQ(run("result = next(sl_get_players_by_nation(''))").isNil(), true);
    EXPECT_EQ(run("result = sl_get_my_player_id()").getNumber(), kGermany);
    EXPECT_EQ(run("result = sl_get_player_id('Rebel')").getNumber(), kRebel);
    // A number matches no nation name and gives -1.
    EXPECT_EQ(run("result = sl_get_player_id(12)").getNumber(), -1);
    EXPECT_FALSE(run("result = sl_is_my_player_ai_enabled()").getBoolean());
    // Enabling AI for the human nation, here Germany, makes that nation AI-driven.
    run("sl_set_my_player_ai_enabled(true) result = sl_is_my_player_ai_enabled()");
    EXPECT_TRUE(players->isMyPlayerAIEnabled());
    EXPECT_TRUE(players->getPlayerAt(kGermany)->isAIDriven());
    // A number argument takes only a number, a boolean only a boolean.
    for (const char* bad :
        { "sl_get_player('1')", "sl_set_my_player_ai_enabled(1)", "sl_get_player_id({})" }) {
        std::string error;
        // Each call must fail with Lua's bad argument error instead of converting the value.
        EXPECT_NE(scripts->doBuffer(bad, "test", &error), 0) << bad;
        EXPECT_NE(error.find("bad argument"), std::string::npos) << bad << ": " << error;
    }
}

TEST_F(NationsTest, TheConsoleReadsANationsIndustry)
{
    // With the built-in percentages income to the total is counted six times.
    EXPECT_EQ(run("result = sl_get_player(0):get_resources().Industry").getNumber(), 7200.0);
    EXPECT_NEAR(run("result = sl_get_player(0):get_resources().Science").getNumber(), 500.0, 0.001);
    // The negative Industry amount goes to budget item 0, which then reads 7200 - 200 = 7000.
    run("sl_get_player(0):add_resources({ Industry = -200, Science = 'x' })");
    EXPECT_EQ(players->getPlayerAt(kFrance)->getBudget()->getResource(0, 0), 7000.0f);
}

TEST_F(NationsTest, MakeAllPlayersDeadSparesTheHumanNationWhenAsked)
{
    players->setMyPlayerId(kRussia);
    players->getPlayerAt(kFrance)->personIds = { 3, 4 };
    // With true, the human nation Russia survives, while every other nation dies and loses its
    // persons.
    run("sl_make_all_players_dead(true)");
    for (int32_t id = 0; id < 5; ++id) {
        EXPECT_EQ(players->getPlayerAt(id)->IsAlive, id == kRussia) << id;
    }
    EXPECT_TRUE(players->getPlayerAt(kFrance)->personIds.empty());
    // A second call changes nothing for the spared human nation; false kills it too.
    run("sl_make_all_players_dead(true)");
    EXPECT_TRUE(players->getPlayerAt(kRussia)->IsAlive);
    players->makeAllPlayersDead(false);
    EXPECT_FALSE(players->getPlayerAt(kRussia)->IsAlive);
}

TEST_F(NationsTest, InitPlayersStartsEachNationOnceWithItsPoliticalBonus)
{
    run("bonus = 0 function sl_set_political_bonus_Anarchism(nation) bonus = bonus + 1 end");
    // This call triggers no bonus function, so the counter stays 0.
    players->initPlayers(true);
    EXPECT_EQ(scripts->getGlobal("bonus").getNumber(), 0.0);
    players->addPlayer("Late");
    // Only Late, added after the first start, starts now, and it calls the bonus function once.
    players->initPlayers(false);
    EXPECT_EQ(scripts->getGlobal("bonus").getNumber(), 1.0); // only the one not started yet
    // All six nations, the five campaign nations and Late, end up started with a rating of 1.
    for (int32_t id = 0; id < 6; ++id) {
        EXPECT_TRUE(players->getPlayerAt(id)->started);
        EXPECT_EQ(players->getPlayerAt(id)->getRating(), 1);
    }
}
