// Agents and timers in a city's daily processes.
#include "CitiesTestSupport.h"

#include "StrategicLevel/cities/SLCityCmds.h"
#include "foundation/log/Log.h"

#include <gtest/gtest.h>

using namespace cities_test;

namespace {

// The fixture's Lua helpers append each timer call's params.tag (or '-') to calls, and each agent
// weekly action's day to agent_days.
class CityCommandsTest : public CitiesTest {
protected:
    void SetUp() override
    {
        CitiesTest::SetUp();
        makeCities();
        run("calls = {}\n"
            "function on_timer(city, params) calls[#calls + 1] = (params and params.tag or '-') end\n"
            "agent_days = {}\n"
            "function sl_skills_agent_weekly_action(city, nation) agent_days[#agent_days + 1] = day end");
        paris = city(kParis);
    }

    // The city's day as the manager runs it; the script sees the day.
    void day(int32_t count)
    {
        // The script's global day is set before Paris's daily update, so agent_days records that
        // day.
        scripts->doString("day = " + std::to_string(count));
        paris->dailyUpdate(count);
    }

    // Reads the length of the Lua calls table.
    int calls() { return run("result = #calls").getInteger(); }

    SLCity* paris = nullptr;
};

} // namespace

TEST_F(CityCommandsTest, ATimerOfThreeDaysCallsOnTheThirdDayAndIsGone)
{
    // This adds a 3-day timer by author 1. A second timer with the same name and author is
    // refused, while the same name by author 4 is accepted.
    run("t = { tag = 'three' } c = sl_get_city('Paris') ok = c.add_timer(c, 'Sabotage_x', 1, 3, 'on_timer', "
        "t)");
    EXPECT_TRUE(scripts->getGlobal("ok").getBoolean());
    EXPECT_FALSE(run("result = c.add_timer(c, 'Sabotage_x', 1, 5, 'on_timer', t)").getBoolean());
    EXPECT_TRUE(
        run("result = c.add_timer(c, 'Sabotage_x', 4, 5, 'on_timer', t)").getBoolean()); // another author
    EXPECT_TRUE(run("result = c.has_timer(c, 'Sabotage_x', 1)").getBoolean());
    // Days 1 and 2 pass without a call. Day 3 calls on_timer with t, whose tag is 'three'.
    day(1);
    day(2);
    EXPECT_EQ(calls(), 0);
    day(3);
    EXPECT_EQ(calls(), 1);
    EXPECT_EQ(run("result = calls[1]").getString(), "three");
    EXPECT_EQ(paris->findTimer("Sabotage_x", 1), nullptr);
    // Author 1's timer is gone, while findTimer with -1 still finds author 4's, so -1 matches any
    // author.
    EXPECT_NE(paris->findTimer("Sabotage_x", -1), nullptr);
}

TEST_F(CityCommandsTest, TimersOfZeroOrOneDayCallOnTheFirstRun)
{
    // Timers of 0 and 1 days both fire on day 1, after which no timers remain.
    paris->addTimer("Sabotage_a", kGermany, 0, "on_timer", LuaPlus::LuaObject());
    paris->addTimer("Sabotage_b", kGermany, 1, "on_timer", LuaPlus::LuaObject());
    day(1);
    EXPECT_EQ(calls(), 2);
    std::vector<SLCityTimerCmd*> timers;
    paris->getTimers(timers);
    EXPECT_TRUE(timers.empty());
}

TEST_F(CityCommandsTest, ADeadAuthorsTimerAndAgentEndSilently)
{
    paris->addTimer("Sabotage_a", kGermany, 2, "on_timer", LuaPlus::LuaObject());
    paris->addAgent(kGermany);
    paris->addTimer("Plain", -1, 100, "on_timer", LuaPlus::LuaObject()); // no author: never ends by itself
    // Once Germany is dead, its timer and agent are removed on the next day without any call or
    // weekly action, while the author-less timer stays.
    nation(kGermany)->IsAlive = false;
    day(7);
    EXPECT_EQ(calls(), 0);
    EXPECT_EQ(paris->findTimer("Sabotage_a", -1), nullptr);
    EXPECT_FALSE(paris->hasAgent(kGermany));
    EXPECT_EQ(run("result = #agent_days").getInteger(), 0);
    EXPECT_NE(paris->findTimer("Plain", -1), nullptr);
}

TEST_F(CityCommandsTest, AgentsActOnDaysDivisibleBySeven)
{
    paris->addAgent(kRussia);
    // Over days 1 to 21 the agent acts only on days 7, 14 and 21.
    for (int32_t d = 1; d <= 21; ++d) {
        day(d);
    }
    EXPECT_EQ(run("result = table.concat(agent_days, ',')").getString(), "7,14,21");
}

TEST_F(CityCommandsTest, EveryAgentIsExamined)
{
    paris->addAgent(kGermany);
    paris->addAgent(kRussia);
    EXPECT_TRUE(paris->hasAgent(kRussia)); // behind the first one
    // An id of -1 asks whether any agent is present. The second add for Russia changes nothing, so
    // two SLCityAgent commands remain.
    EXPECT_TRUE(paris->hasAgent(-1));
    EXPECT_FALSE(paris->hasAgent(kNeutral));
    paris->addAgent(kRussia); // already there
    std::vector<SLCityCommand*> agents;
    paris->getDailyQueue()->findCommands("SLCityAgent", agents);
    EXPECT_EQ(agents.size(), 2u);
    paris->removeAgent(kGermany);
    EXPECT_FALSE(paris->hasAgent(kGermany));
    EXPECT_TRUE(paris->hasAgent(kRussia));
    paris->removeAllAgents();
    EXPECT_FALSE(paris->hasAgent(-1));
}

TEST_F(CityCommandsTest, PurgeRefusesAgents)
{
    // A Purge timer held by France blocks new agents from any nation, including France itself.
    paris->addTimer("Purge", kFrance, 10, "", LuaPlus::LuaObject());
    paris->addAgent(kRussia); // a computer nation: no message box either
    paris->addAgent(kFrance);
    EXPECT_FALSE(paris->hasAgent(-1));
}

TEST_F(CityCommandsTest, CaptureFollowsThePersonSkillsRules)
{
    // Sabotage ends on capture for its author, Propaganda for the others.
    const struct {
        const char* name;
        int32_t author;
        bool removed;
    } timers[] = { { "Sabotage_1", kRussia, true }, { "Sabotage_2", kGermany, false },
        { "Propaganda_1", kRussia, false }, { "Propaganda_2", kGermany, true },
        { "Unknown_1", kGermany, false }, { "Sabotage", kGermany, false } };
    for (const auto& t : timers) {
        paris->addTimer(t.name, t.author, 50, "on_timer", LuaPlus::LuaObject());
    }
    paris->addAgent(kRussia);
    paris->addAgent(kGermany);
    paris->setPlayer(kRussia, 1);
    for (const auto& t : timers) {
        EXPECT_EQ(paris->findTimer(t.name, t.author) == nullptr, t.removed) << t.name;
    }
    // The removed timers ran their function first.
    EXPECT_EQ(calls(), 2);
    EXPECT_FALSE(paris->hasAgent(kRussia));
    EXPECT_TRUE(paris->hasAgent(kGermany));
}

TEST_F(CityCommandsTest, SavedTimersAndAgentsComeBackAndSavedNamesCannotRunLua)
{
    // evil.run is a field path, not a plain global name, which shows how saved function names are
    // resolved after loading.
    run("t = { tag = 'saved' } evil = { run = on_timer }");
    paris->addTimer("Sabotage_s", kGermany, 2, "on_timer", scripts->getGlobal("t"));
    paris->addTimer("Evil", kGermany, 1, "evil.run", LuaPlus::LuaObject());
    paris->addAgent(kRussia);
    // The daily queue is saved and then loaded into a separate city with id 9.
    const Attr::AttributeHandle node = Attr::createAttribute("3", Attr::TYPE_OBJECT);
    paris->getDailyQueue()->save(node);

    SLCity copy(9, "Copy", Vector3());
    ASSERT_TRUE(copy.getDailyQueue()->load(node));
    EXPECT_TRUE(copy.hasAgent(kRussia));
    SLCityTimerCmd* timer = copy.findCityTimer("Sabotage_s", kGermany);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getDuration(), 2);
    QCC::LogCapture log;
    // Day 1 ends the one-day Evil timer with a log line and no call. Day 2 fires Sabotage_s with
    // its saved params.
    copy.dailyUpdate(1);
    copy.dailyUpdate(2);
    EXPECT_EQ(run("result = calls[1]").getString(), "saved");
    // A saved name that is no plain global ended the timer without a call.
    EXPECT_EQ(calls(), 1);
    EXPECT_TRUE(log.contains("refused to call \"evil.run\""));
    EXPECT_EQ(copy.findTimer("Evil", -1), nullptr);
}
