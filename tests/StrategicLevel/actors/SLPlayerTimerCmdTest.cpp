/*
 * Checks the timer commands held in each nation's daily queue: when a timer fires, how the queue
 * keeps its block, lookup and removal by name, which script functions a timer may call, and how
 * timers survive a save. Timers enter through addTimer, the script add_timer or addProcess. Each
 * call of the queue's update counts one day. A timer that runs out calls its Lua function with its
 * parameter table and then leaves the queue.
 */
#include "NationsTestSupport.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"

#include <gtest/gtest.h>

using namespace nations_test;

namespace {

// The day on which a timer of that duration called its function (0: never
// within ten days), and whether it was gone afterwards.
int fireDay(SLPlayer& nation, ScriptMgr::ScriptManager& scripts, int duration)
{
    // fired stays 0 until on_timer copies the day from its table. The loop starts at day 1, so a
    // firing is never mistaken for no firing.
    EXPECT_EQ(scripts.doString("fired = 0 function on_timer(p) fired = p.day end"), 0);
    // The timer holds this same Lua table, so setting day before each update tells on_timer which
    // day it ran on.
    LuaPlus::LuaObject params = scripts.newTable();
    params.setNumber("day", 0);
    nation.addTimer("T", duration, "on_timer", params);
    for (int day = 1; day <= 10; ++day) {
        params.setNumber("day", day);
        nation.getDailyQueue()->update();
        if (scripts.getGlobal("fired").getNumber() != 0) {
            // A timer that has fired must already be gone from the queue.
            EXPECT_EQ(nation.findTimer("T"), nullptr);
            return day;
        }
    }
    return 0;
}

} // namespace

TEST_F(NationsTest, TimerFiresWhenItsDaysRunOut)
{
    // Durations below 1, down to INT32_MIN, fire on the first day, like a duration of 1. Longer
    // ones fire on the day equal to their duration.
    const std::pair<int, int> cases[]
        = { { 3, 3 }, { 1, 1 }, { 0, 1 }, { -1, 1 }, { 10, 10 }, { INT32_MIN, 1 } };
    for (const auto& [duration, day] : cases) {
        // A fresh nation per case stops the earlier case's timer named T from blocking the new
        // one.
        SLPlayer nation(9, "Test");
        EXPECT_EQ(fireDay(nation, *scripts, duration), day) << "duration " << duration;
    }
}

TEST_F(NationsTest, TheDailyQueueNeverEmpties)
{
    SLPlayer* france = players->getPlayerAt(kFrance);
    auto* queue = france->getDailyQueue();
    for (int day = 0; day < 3; ++day) {
        queue->update();
    }
    // After three days the queue still holds exactly one command, the block, and the block holds
    // no timer.
    EXPECT_EQ(queue->getCommandCount(), 1u);
    ASSERT_NE(queue->getBlock(), nullptr);
    std::vector<SLPlayerCommand*> found;
    queue->findCommands("SLPlayerTimerCmd", found);
    EXPECT_TRUE(found.empty());
}

TEST_F(NationsTest, TimersByNameFirstOneWins)
{
    SLPlayer* france = players->getPlayerAt(kFrance);
    EXPECT_TRUE(run("result = sl_get_player(0):add_timer('Block', 5, '', nil)").getBoolean());
    // A second timer with a name already in use is refused.
    EXPECT_FALSE(run("result = sl_get_player(0):add_timer('Block', 9, '', nil)").getBoolean());
    // Two of a name can still join the block (a save may hold them).
    france->getDailyQueue()->addProcess(new SLPlayerTimerCmd("Block", 9, "", LuaPlus::LuaObject()));
    ASSERT_NE(france->findTimer("Block"), nullptr);
    EXPECT_EQ(france->findTimer("Block")->getDuration(), 5);
    EXPECT_TRUE(run("result = sl_get_player(0):has_timer('Block')").getBoolean());
    // Removal takes the first timer of the name, so the 9-day timer is found next. Lookup is
    // case-sensitive.
    EXPECT_TRUE(run("result = sl_get_player(0):remove_timer('Block')").getBoolean());
    EXPECT_EQ(france->findTimer("Block")->getDuration(), 9);
    EXPECT_FALSE(run("result = sl_get_player(0):has_timer('Other')").getBoolean());
    EXPECT_EQ(france->findTimer("block"), nullptr);
}

TEST_F(NationsTest, OnlyAPlainGlobalFunctionIsCalled)
{
    run("called = 0 function on_timer() called = called + 1 end not_a_function = 3 "
        "lib = { f = on_timer }");
    SLPlayer* france = players->getPlayerAt(kFrance);
    for (const char* name : { "os.exit", "lib.f", "not_a_function", "missing", "on_timer()", "on_timer" }) {
        // Each timer is named after the function string it tries, and all are due on the first
        // update.
        france->addTimer(name, 1, name, LuaPlus::LuaObject());
    }
    QCC::LogCapture log;
    france->getDailyQueue()->update();
    // Of the six, only on_timer is called, once. The others, including the dotted and call-shaped
    // names, are refused with a log line naming them, and every timer leaves the block either way.
    EXPECT_EQ(scripts->getGlobal("called").getNumber(), 1.0);
    EXPECT_EQ(france->getDailyQueue()->getBlock()->getProcesses().size(), 1u);
    EXPECT_TRUE(log.contains("os.exit"));
}

TEST_F(NationsTest, TimersComeBackFromASaveWithTheirDaysAndTables)
{
    run("sl_get_player(1):add_timer('War', 4, 'on_war', { target = 'Paris', count = 2 }) "
        "sl_get_player(1):add_timer('Peace', 9, 'on_peace', nil)");
    SLPlayer* germany = players->getPlayerAt(kGermany);
    // One day passes before saving, so War is stored with 3 days left and Peace with 8.
    germany->getDailyQueue()->update();
    Attr::AttributeHandle nation = Attr::createAttribute("Player_1", Attr::TYPE_OBJECT);
    germany->getDailyQueue()->save(nation);

    SLPlayer fresh(1, "Germany");
    EXPECT_TRUE(fresh.getDailyQueue()->load(nation));
    const SLPlayerTimerCmd* war = fresh.findTimer("War");
    const SLPlayerTimerCmd* peace = fresh.findTimer("Peace");
    ASSERT_NE(war, nullptr);
    ASSERT_NE(peace, nullptr);
    EXPECT_EQ(war->getDuration(), 3);
    EXPECT_EQ(war->getScriptFunction(), "on_war");
    EXPECT_EQ(war->getScriptParams()["target"].getString(), "Paris");
    EXPECT_EQ(peace->getDuration(), 8);
    EXPECT_TRUE(peace->getScriptParams().isNil());
    // Loading puts the two timers back inside the block, so the queue still counts one command.
    EXPECT_EQ(fresh.getDailyQueue()->getCommandCount(), 1u);
    // Loaded timers run on: 'War' fires after three more days.
    run("fired = nil function on_war(p) fired = p.target end");
    for (int day = 0; day < 3; ++day) {
        fresh.getDailyQueue()->update();
    }
    EXPECT_EQ(scripts->getGlobal("fired").getString(), "Paris");
    EXPECT_EQ(fresh.findTimer("War"), nullptr);
    // Loading a node with no queue fails and leaves the timers already loaded in place.
    EXPECT_FALSE(fresh.getDailyQueue()->load(Attr::createAttribute("Player_1", Attr::TYPE_OBJECT)));
    EXPECT_NE(fresh.findTimer("Peace"), nullptr);
}

TEST_F(NationsTest, UnknownCommandKindsInASaveAreSkipped)
{
    SLPlayer* germany = players->getPlayerAt(kGermany);
    germany->addTimer("Keep", 4, "", LuaPlus::LuaObject());
    Attr::AttributeHandle nation = Attr::createAttribute("Player_1", Attr::TYPE_OBJECT);
    germany->getDailyQueue()->save(nation);
    // The block's queue holds the never-ending command and the timer; the
    // timer becomes a kind nobody knows, the never-ending one is dropped.
    Attr::AttributeHandle queue
        = Attr::getChildByPath(nation, "SLDailyProcessesQueue.CmdQueue.AbstractCmdQueue.Commands");
    ASSERT_TRUE(queue);
    for (auto child = Attr::childrenBegin(queue); child != Attr::childrenEnd(queue); ++child) {
        const Attr::AttributeHandle& type = Attr::findChild(child->second, "CmdType");
        if (type && Attr::getStringValue(type, "") == "SLPlayerTimerCmd") {
            type->setValueString("SLNoSuchCmd");
        } else if (type) {
            type->setValueString("SLNoSuchCmdEither");
        }
    }
    SLPlayer fresh(1, "Germany");
    QCC::LogCapture log;
    // The load still succeeds: the unknown kind is logged and skipped, so the timer Keep is lost.
    EXPECT_TRUE(fresh.getDailyQueue()->load(nation));
    EXPECT_TRUE(log.contains("SLNoSuchCmd"));
    EXPECT_EQ(fresh.findTimer("Keep"), nullptr);
    // The block stays open all the same.
    ASSERT_NE(fresh.getDailyQueue()->getBlock(), nullptr);
    fresh.getDailyQueue()->update();
    EXPECT_EQ(fresh.getDailyQueue()->getCommandCount(), 1u);
}
