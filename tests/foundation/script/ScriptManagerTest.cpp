/*
 * Tests ScriptManager. The manager publishes itself through getInstance while it lives. It runs
 * text and files, returning 0 on success, 1 on a runtime error, 2 when a file cannot be read and 3
 * on a syntax error, and each error also reaches the "alerts" table through the alert collector.
 * set_timeout calls are queued with the earliest due time first, getGlobalFunction limits which
 * globals data may name, and restricted text runs apart from the globals under instruction and
 * memory limits. ScriptManagerFiles moves the working directory into a temporary folder for file
 * tests and moves it back afterwards.
 */
#include "foundation/script/ScriptManager.h"

#include "foundation/log/Log.h"

#include "platform/lua/LuaState.h"
#include "support/LuaTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using LuaPlus::LuaObject;
using ScriptMgr::ScriptManager;
using testing_support::TempDir;
using testing_support::writeFileBytes;

namespace {

class ScriptManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        manager = std::make_unique<ScriptManager>();
        ASSERT_TRUE(manager->getState());
        ASSERT_EQ(manager->doString(testing_support::kCollectAlerts), 0);
    }

    // Counts entries in the collector's table; each error reported during a chunk adds one.
    int alertCount() { return static_cast<int>(manager->getGlobal("alerts").getCount()); }
    std::string lastAlert() { return testing_support::lastAlert(manager->getGlobal("alerts")); }

    std::unique_ptr<ScriptManager> manager;
};

// getInstance tracks the manager's lifetime. A handle kept past that becomes unbound, and indexing
// it yields nil rather than touching the closed state.
TEST_F(ScriptManagerTest, PublishesItselfForItsLifetime)
{
    EXPECT_EQ(ScriptManager::getInstance(), manager.get());
    LuaObject globals = manager->getGlobals();
    EXPECT_TRUE(globals.isTable());
    manager.reset();
    EXPECT_EQ(ScriptManager::getInstance(), nullptr);
    // A handle kept past the manager is harmless.
    EXPECT_FALSE(globals.isBound());
    EXPECT_TRUE(globals["print"].isNil());
}

// An empty chunk returns 0, leaves the C stack at its old height and raises no alert.
TEST_F(ScriptManagerTest, EmptyTextRunsNothing)
{
    lua_State* L = manager->getState()->getCState();
    int top = lua_gettop(L);
    EXPECT_EQ(manager->doString(""), 0);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(alertCount(), 0);
}

// A syntax error stops the whole chunk before it runs, so before stays nil. A runtime error keeps
// assignments made before it. The alert starts with the chunk name cut short with "...", and rfind
// at position 0 is a starts-with test.
TEST_F(ScriptManagerTest, FailuresKeepEarlierGlobalsAndTheStateUsable)
{
    EXPECT_EQ(manager->doString("before = 1 local x = (\n"), 3);
    EXPECT_EQ(lastAlert().rfind("[string \"before = 1 local x = (...\"]:", 0), 0u);
    EXPECT_TRUE(manager->getGlobal("before").isNil()); // a syntax error runs nothing
    EXPECT_EQ(manager->doString("before = 1 error('late')"), 1);
    EXPECT_EQ(manager->getGlobal("before").getNumber(), 1);
    EXPECT_EQ(manager->doString("after = 2"), 0);
    EXPECT_EQ(manager->getGlobal("after").getNumber(), 2);
}

TEST_F(ScriptManagerTest, SetTimeoutQueuesValidCallsOnly)
{
    struct Case {
        const char* call;
        int status;
        const char* alert;
    } cases[] = {
        { "set_timeout(5, 1.5)", 0, nullptr },
        { "set_timeout('later', 0.5)", 0, nullptr },
        { "set_timeout(wstring.new('wide'), 3)", 0, nullptr },
        { "set_timeout('x', '2')", 1,
            "[string \"set_timeout('x', '2')\"]:1: bad argument #2 to `set_timeout' (bad argument)" },
        { "set_timeout('x')", 1,
            "[string \"set_timeout('x')\"]:1: bad argument #2 to `set_timeout' (bad argument)" },
        { "set_timeout({}, 1)", 1,
            "[string \"set_timeout({}, 1)\"]:1: bad argument #1 to `set_timeout' (bad argument)" },
        { "set_timeout(nil, 'x')", 1,
            "[string \"set_timeout(nil, 'x')\"]:1: bad argument #1 to `set_timeout' (bad argument)" },
    };
    size_t queued = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(manager->doString(c.call), c.status) << c.call;
        if (c.alert) {
            EXPECT_EQ(lastAlert(), c.alert);
        } else {
            ++queued;
        }
        EXPECT_EQ(manager->getTimeoutCount(), queued) << c.call;
    }
    // The earliest due time is on top.
    const ScriptMgr::ScriptTimeout* next = manager->getNextTimeout();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->functionName, "later");
    EXPECT_EQ(next->delay, 0.5);
    EXPECT_EQ(next->dueTime, 0.5);
}

// A number given as the name is stored as its text, so 5 becomes "5".
TEST_F(ScriptManagerTest, NumberNameBecomesItsText)
{
    EXPECT_EQ(manager->doString("set_timeout(5, 1.5)"), 0);
    ASSERT_NE(manager->getNextTimeout(), nullptr);
    EXPECT_EQ(manager->getNextTimeout()->functionName, "5");
    EXPECT_EQ(manager->getNextTimeout()->dueTime, 1.5);
}

// Delays arrive out of order and 0.5 is inserted eighth, yet it must end up next.
TEST_F(ScriptManagerTest, TimeoutQueueKeepsTheEarliestOnTop)
{
    const double delays[] = { 5, 3, 8, 1, 9, 2, 7, 0.5, 4 };
    for (double delay : delays) {
        manager->setTimeout("f" + std::to_string(delay), delay);
    }
    EXPECT_EQ(manager->getTimeoutCount(), 9u);
    EXPECT_EQ(manager->getNextTimeout()->delay, 0.5);
}

// Queuing a timeout does not advance time; the clock reads 0 before and after.
TEST_F(ScriptManagerTest, CurrentTimeStaysZero)
{
    EXPECT_EQ(manager->doString("t1 = get_current_time() set_timeout('f', 10) t2 = get_current_time()"), 0);
    EXPECT_EQ(manager->getGlobal("t1").getNumber(), 0);
    EXPECT_EQ(manager->getGlobal("t2").getNumber(), 0);
    EXPECT_EQ(manager->getCurrentTime(), 0);
}

// Null names and null text give nil, and an embedded NUL survives, so #s2 is 3. newNil returns a
// bound handle holding nil, unlike a default LuaObject.
TEST_F(ScriptManagerTest, GlobalsAndValueFactories)
{
    EXPECT_TRUE(manager->getGlobal("undefined_hook").isNil());
    EXPECT_TRUE(manager->getGlobal(static_cast<const char*>(nullptr)).isNil());
    manager->setGlobal("n", manager->newNumber(2.5));
    manager->setGlobal("b", manager->newBoolean(true));
    manager->setGlobal("s", manager->newString("text"));
    manager->setGlobal("s2", manager->newString(std::string("a\0b", 3)));
    manager->setGlobal("w", manager->newWString(u"\u0416"));
    manager->setGlobal("w2", manager->newWString(WString(u"x")));
    LuaObject table = manager->newTable();
    table.setNumber("k", 1);
    manager->setGlobal("t", table);
    EXPECT_EQ(manager->doString("assert(n == 2.5 and b == true and s == 'text' and #s2 == 3) "
                                "assert(type(w) == 'wstring' and w == wstring.char(0x416) and t.k == 1)"),
        0)
        << lastAlert();
    EXPECT_TRUE(manager->newString(static_cast<const char*>(nullptr)).isNil());
    EXPECT_TRUE(manager->newWString(static_cast<const WChar*>(nullptr)).isNil());
    EXPECT_TRUE(manager->newNil().isBound());
    EXPECT_TRUE(manager->newTable().isTable());
}

// Only a global that is a function, named by a plain identifier, comes back. Expressions,
// keywords, empty text, non-functions, and loader or environment functions are refused. An alias
// such as my_loader is refused by its value and logged as a warning, and an undefined name is just
// nil.
TEST_F(ScriptManagerTest, GlobalsNamedByDataMustBePlainFunctionNames)
{
    ASSERT_EQ(manager->doString("function on_event() end not_a_function = 5 my_loader = loadstring"), 0);
    EXPECT_TRUE(manager->getGlobalFunction("on_event").isFunction());
    EXPECT_TRUE(manager->getGlobalFunction("print").isFunction());
    const char* refused[] = { "not_a_function", "os.exit", "on_event()", "x;os.exit()", "", "1abc", "end",
        "a b", "dofile", "loadstring", "loadfile", "require", "load", "loadlib", "module", "setfenv",
        "getfenv", "collectgarbage", "newproxy", "my_loader" };
    QCC::LogCapture log;
    for (const char* name : refused) {
        EXPECT_TRUE(manager->getGlobalFunction(name).isNil()) << name;
    }
    EXPECT_TRUE(log.contains("refused to call \"my_loader\": data may not call it", "WARNING"));
    EXPECT_TRUE(manager->getGlobalFunction("never_defined").isNil());
}

// Restricted text gets its own environment, so x never reaches the globals, and io, os and require
// are out of reach, giving status 1.
TEST_F(ScriptManagerTest, RestrictedTextCannotReachTheSystem)
{
    EXPECT_EQ(manager->doStringRestricted("x = 1 + 1 assert(x == 2)", "a test"), 0);
    EXPECT_TRUE(manager->getGlobal("x").isNil());
    EXPECT_EQ(manager->doStringRestricted("io.open('file', 'w')", "a test"), 1);
    EXPECT_EQ(manager->doStringRestricted("os.execute('true')", "a test"), 1);
    EXPECT_EQ(manager->doStringRestricted("require('os')", "a test"), 1);
}

// With a limit of 100000 instructions, an endless loop is stopped with status 1. The warning
// quotes the description of the text's source, and a syntax failure is logged with its status. The
// state runs restricted text normally afterwards.
TEST_F(ScriptManagerTest, FailedRestrictedTextIsLoggedWithWhereItCameFrom)
{
    LuaPlus::RestrictedLimits limits;
    limits.instructions = 100000;
    manager->getState()->setRestrictedLimits(limits);
    QCC::LogCapture log;
    EXPECT_EQ(manager->doStringRestricted("while true do end", "save \"Quick save\", message 3"), 1);
    EXPECT_TRUE(log.contains(
        "ScriptManager: stopped Lua text from save \"Quick save\", message 3 after 100000 instructions",
        "WARNING"))
        << log.records().size();
    EXPECT_NE(lastAlert().find("script stopped: more than 100000 instructions"), std::string::npos);
    EXPECT_EQ(manager->doStringRestricted("x = (", "map \"Verdun\" action 2"), 3);
    EXPECT_TRUE(
        log.contains("ScriptManager: Lua text from map \"Verdun\" action 2 failed (status 3)", "WARNING"));
    EXPECT_EQ(manager->doStringRestricted("x = 1", "a test"), 0);
}

// A limit of 64 MiB with a 16 MiB name: the string itself plus three queued names already reach 64
// MiB, so between 1 and 3 timeouts queue before set_timeout fails. Memory in use must stay at
// least queued × 16 MiB. The second part runs collection passes to settle usage, then leaves only
// 4 MiB of room. Queuing the 8 MiB name fails and changes nothing, while a short name still fits.
TEST_F(ScriptManagerTest, TimeoutNamesCountTowardTheScriptMemory)
{
    LuaPlus::LuaState* state = manager->getState();
    state->setMemoryLimit(64u << 20);
    EXPECT_EQ(
        manager->doString("local s = string.rep('x', 16 * 2^20) for i = 1, 6 do set_timeout(s, i) end"), 1);
    EXPECT_NE(lastAlert().find("set_timeout: no script memory left for the timeout"), std::string::npos)
        << lastAlert();
    const size_t queued = manager->getTimeoutCount();
    EXPECT_GE(queued, 1u);
    EXPECT_LT(queued, 4u);
    EXPECT_GE(state->getMemoryUsed(), queued * (16u << 20));

    // Text from data, naming a big string of the game's.
    ASSERT_EQ(manager->doString("big = string.rep('y', 8 * 2^20) for i = 1, 20 do collectgarbage() end"), 0);
    state->setMemoryLimit(state->getMemoryUsed() + (4u << 20));
    EXPECT_EQ(manager->doStringRestricted("set_timeout(big, 1)", "a test"), 1);
    EXPECT_NE(lastAlert().find("set_timeout: no script memory left for the timeout"), std::string::npos);
    EXPECT_EQ(manager->getTimeoutCount(), queued);
    EXPECT_EQ(manager->doString("set_timeout('small', 1)"), 0);
    EXPECT_EQ(manager->getTimeoutCount(), queued + 1);
}

// The hostile texts of tests/fixtures/script/hostile (also the fuzz
// target's seeds) each end, and leave the game's scripts as they were.
TEST_F(ScriptManagerTest, HostileTextsLeaveTheGameAsItWas)
{
    // A 256 MiB memory cap plus limits on instructions, seconds and memory growth keep each text
    // finite. The game globals defined next are what each text must leave intact.
    LuaPlus::LuaState* state = manager->getState();
    state->setMemoryLimit(size_t(256) << 20);
    LuaPlus::RestrictedLimits limits;
    limits.instructions = 200000;
    limits.seconds = 5;
    limits.memoryGrowth = size_t(16) << 20;
    state->setRestrictedLimits(limits);
    ASSERT_EQ(
        manager->doString("function game_action() return 'game' end function record(v) recorded = v end "
                          "config = {speed = 1}"),
        0);
    // Checks the base functions, the game globals, the string metatable and string functions, the
    // table library, a cleared debug hook, io still present for unrestricted code, and the _ALERT
    // hook.
    const char* stillTheGames = "assert(type(pairs) == 'function' and type(type) == 'function' "
                                "and game_action() == 'game' and config.speed == 1 and ('abc'):len() == 3 "
                                "and getmetatable('').__index == string and string.find('abc', 'b') == 2 "
                                "and type(table.insert) == 'function' and debug.gethook() == nil "
                                "and type(io.open) == 'function' and type(_ALERT) == 'function')";
    int texts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KELMO_FIXTURES_DIR "/script/hostile")) {
        ++texts;
        std::string name = entry.path().filename().string();
        manager->doStringRestricted(testing_support::readFileBytes(entry.path()), "fixture " + name);
        EXPECT_EQ(manager->doString(stillTheGames), 0) << name << ": " << lastAlert();
    }
    // Guards against an empty or missing fixture folder passing without running anything.
    EXPECT_GT(texts, 20);
}

class ScriptManagerFiles : public ScriptManagerTest {
protected:
    // Runs the base SetUp first, then enters the temporary folder; TearDown restores the previous
    // folder.
    void SetUp() override
    {
        ScriptManagerTest::SetUp();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override { std::filesystem::current_path(previous); }

    TempDir dir;
    std::filesystem::path previous;
};

// The path is written with backslashes and different letter case from the file on disk, and it
// still resolves. The chunk's return value does not affect the 0 status.
TEST_F(ScriptManagerFiles, RunsFilesRelativeToTheCurrentFolderInAnySpelling)
{
    writeFileBytes(dir.path() / "Data" / "LuaScripts" / "init_common.lua", "started = 'yes'\nreturn 1");
    EXPECT_EQ(manager->doFile("data\\LuaScripts\\Init_Common.lua"), 0);
    EXPECT_EQ(manager->getGlobal("started").getString(), "yes");
}

// Errors are reported with the path as the caller spelled it, followed by the line number: status
// 1 for the runtime error and 3 for the syntax error.
TEST_F(ScriptManagerFiles, ErrorsCarryThePath)
{
    writeFileBytes(dir.path() / "Data" / "Missions" / "map1.lua", "x = 1\nerror('mission failed')\n");
    writeFileBytes(dir.path() / "Data" / "Missions" / "map2.lua", "x = = 1\n");
    EXPECT_EQ(manager->doFile("Data\\Missions\\map1.lua"), 1);
    EXPECT_EQ(lastAlert(), "Data\\Missions\\map1.lua:2: mission failed");
    EXPECT_EQ(manager->doFile("Data\\Missions\\map2.lua"), 3);
    EXPECT_EQ(lastAlert(), "Data\\Missions\\map2.lua:1: unexpected symbol near '='");
}

// An unreadable file gives status 2 and a "cannot read" alert with the given path.
TEST_F(ScriptManagerFiles, MissingFileIsAFileError)
{
    EXPECT_EQ(manager->doFile("Data\\Missions\\absent.lua"), 2);
    EXPECT_EQ(lastAlert(), "cannot read Data\\Missions\\absent.lua");
}

} // namespace
