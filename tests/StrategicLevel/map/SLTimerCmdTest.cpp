/*
 * Checks SLTimerCmd, a countdown that onDay lowers by one per call. On the call that reaches zero,
 * onDay returns true and runs a named Lua function with the stored parameter table. store and
 * restore carry the days left, name, function and parameters through an attribute tree, so a
 * restored timer resumes where the saved one stopped. Each test gets a fresh ScriptManager, which
 * the timer's Lua calls and tables rely on.
 */
#include "StrategicLevel/map/SLTimerCmd.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TimerTest : public ::testing::Test {
protected:
    // A new script state per test keeps globals such as calls from leaking between tests; TearDown
    // destroys it.
    void SetUp() override { scripts = std::make_unique<ScriptMgr::ScriptManager>(); }
    void TearDown() override { scripts.reset(); }

    // The call on which the timer ran out (0: not within ten).
    static int runOutCall(SLTimerCmd& timer)
    {
        for (int call = 1; call <= 10; ++call) {
            if (timer.onDay()) {
                return call;
            }
        }
        return 0;
    }

    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
};

} // namespace

TEST_F(TimerTest, DurationThreeCallsItsFunctionOnTheThirdDay)
{
    // on_timer adds p.n to calls, so calls shows whether the function ran and with which
    // parameters.
    ASSERT_EQ(scripts->doString("calls = 0 function on_timer(p) calls = calls + p.n end"), 0);
    LuaPlus::LuaObject params = scripts->newTable();
    params.setNumber("n", 1);
    SLTimerCmd timer("T", 3, "on_timer", params);
    EXPECT_FALSE(timer.onDay());
    EXPECT_FALSE(timer.onDay());
    EXPECT_EQ(scripts->getGlobal("calls").getNumber(), 0.0);
    EXPECT_TRUE(timer.onDay());
    EXPECT_EQ(scripts->getGlobal("calls").getNumber(), 1.0);
}

TEST_F(TimerTest, SavedDaysLeftCarryOn)
{
    LuaPlus::LuaObject params = scripts->newTable();
    params.setString("target", "Paris");
    SLTimerCmd timer("War", 4, "on_war", params);
    EXPECT_FALSE(timer.onDay());
    EXPECT_FALSE(timer.onDay());
    Attr::AttributeHandle node = Attr::createAttribute("Cmd", Attr::TYPE_OBJECT);
    timer.store(node);
    // Four days minus two calls leaves 2 stored under SLTimerCmd.Duration.
    EXPECT_EQ(Attr::getIntegerValue(Attr::getChildByPath(node, "SLTimerCmd.Duration"), 0), 2);
    EXPECT_EQ(Attr::getStringValue(Attr::getChildByPath(node, "SLTimerCmd.Name"), ""), "War");
    EXPECT_EQ(
        Attr::getStringValue(Attr::getChildByPath(node, "SLTimerCmd.OnTimeOutScriptFunc"), ""), "on_war");

    SLTimerCmd fresh;
    ASSERT_TRUE(fresh.restore(node));
    EXPECT_EQ(fresh.getDuration(), 2);
    EXPECT_EQ(fresh.getScriptParams()["target"].getString(), "Paris");
    // The restored timer runs out on its second call, matching the two days left.
    EXPECT_EQ(runOutCall(fresh), 2);
    // Without its node the timer stays as it was.
    EXPECT_FALSE(fresh.restore(Attr::createAttribute("Cmd", Attr::TYPE_OBJECT)));
}

TEST_F(TimerTest, ANegativeSavedDurationRunsOutNextDay)
{
    Attr::AttributeHandle node = Attr::createAttribute("Cmd", Attr::TYPE_OBJECT);
    SLTimerCmd("Late", 5, "", LuaPlus::LuaObject()).store(node);
    Attr::getChildByPath(node, "SLTimerCmd.Duration")->setValueString("-7");
    SLTimerCmd fresh;
    QCC::LogCapture log;
    // A negative saved count is clamped to 0 and logged with the timer's name, so the timer runs
    // out on its first call.
    ASSERT_TRUE(fresh.restore(node));
    EXPECT_TRUE(log.contains("Late"));
    EXPECT_EQ(fresh.getDuration(), 0);
    EXPECT_EQ(runOutCall(fresh), 1);
}

TEST_F(TimerTest, OnlyAPlainFunctionIsCalledAndItsErrorsAreLogged)
{
    ASSERT_EQ(scripts->doString("hit = false function boom() error('bad day') end not_a_function = 5"), 0);
    const struct {
        const char* function;
        const char* logged;
    } cases[] = {
        { "os.exit", "not a plain" },
        { "print(1)", "not a plain" },
        { "not_a_function", "not a function" },
        { "boom", "bad day" },
        { "missing_function", nullptr },
    };
    // onDay reports the run-out in every case; only the log differs. Names that are not a plain
    // identifier, such as os.exit or print(1), are refused, a global that is not a function is
    // reported, a Lua error's message is logged, and an undefined name needs no log line.
    for (const auto& c : cases) {
        SLTimerCmd timer("T", 1, c.function, scripts->newTable());
        QCC::LogCapture log;
        EXPECT_TRUE(timer.onDay()) << c.function;
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.contains(c.logged)) << c.function;
        }
    }
}
