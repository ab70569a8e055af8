#include "platform/lua/LuaState.h"

#include "support/LuaTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using LuaPlus::LuaObject;
using LuaPlus::LuaState;
using testing_support::TempDir;
using testing_support::writeFileBytes;

namespace {

class LuaStateTest : public testing::Test {
protected:
    void SetUp() override
    {
        state = LuaState::create();
        ASSERT_TRUE(state);
        L = state->getCState();
        ASSERT_EQ(state->doString(testing_support::kCollectAlerts), 0);
    }

    int alertCount() { return static_cast<int>(state->getGlobal("alerts").getCount()); }
    std::string lastAlert() { return testing_support::lastAlert(state->getGlobal("alerts")); }
    bool truth(const std::string& expression)
    {
        EXPECT_EQ(state->doString("r = " + expression), 0) << lastAlert();
        return state->getGlobal("r").getBoolean();
    }

    std::unique_ptr<LuaState> state;
    lua_State* L = nullptr;
};

TEST(LuaStatus, InterpreterCodesMapToLua50s)
{
    EXPECT_EQ(LuaPlus::toLua50Status(0), 0);
    EXPECT_EQ(LuaPlus::toLua50Status(LUA_ERRRUN), 1);
    EXPECT_EQ(LuaPlus::toLua50Status(LUA_ERRERR + 1), 2); // file
    EXPECT_EQ(LuaPlus::toLua50Status(LUA_ERRSYNTAX), 3);
    EXPECT_EQ(LuaPlus::toLua50Status(LUA_ERRMEM), 4);
    EXPECT_EQ(LuaPlus::toLua50Status(LUA_ERRERR), 5);
}

TEST_F(LuaStateTest, RunsReportFailuresThroughTheAlertWithLua50Status)
{
    struct Case {
        const char* chunk;
        int status;
        const char* alert;
    } cases[] = {
        { "x = 1", 0, nullptr },
        { "x = (", 3, "[string \"x = (\"]:1: unexpected symbol near '<eof>'" },
        { "error('boom')", 1, "[string \"error('boom')\"]:1: boom" },
        { "local t = nil\nlocal y = t.x", 1,
            "[string \"local t = nil...\"]:2: attempt to index local 't' (a nil value)" },
    };
    for (const Case& c : cases) {
        int top = lua_gettop(L);
        int before = alertCount();
        EXPECT_EQ(state->doString(c.chunk), c.status) << c.chunk;
        EXPECT_EQ(lua_gettop(L), top);
        if (c.alert) {
            EXPECT_EQ(alertCount(), before + 1);
            EXPECT_EQ(lastAlert(), c.alert);
        } else {
            EXPECT_EQ(alertCount(), before);
        }
    }
}

TEST_F(LuaStateTest, ResultsOfRunsDoNotPileUpOnTheStack)
{
    int top = lua_gettop(L);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(state->doString("return 1, 2, 3"), 0);
    }
    EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(LuaStateTest, WithoutAnAlertFunctionTheMessageGoesToStandardError)
{
    ASSERT_EQ(state->doString("_ALERT = 5"), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(state->doString("error('plain')"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[string \"error('plain')\"]:1: plain\n");
}

TEST_F(LuaStateTest, AFailingAlertStillReportsBothMessagesAndTheStateGoesOn)
{
    ASSERT_EQ(state->doString("_ALERT = function(m) error('alert broke') end"), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(state->doString("error('first')"), 1);
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("first"), std::string::npos);
    EXPECT_NE(output.find("alert broke"), std::string::npos);
    EXPECT_EQ(state->doString("x = 2"), 0);
}

std::string g_debugOutput;

TEST_F(LuaStateTest, DefaultAlertAndLogWriteTabSeparatedLinesToTheDebugOutput)
{
    std::unique_ptr<LuaState> fresh = LuaState::create();
    g_debugOutput.clear();
    fresh->setDebugOutput([](const std::string& text) { g_debugOutput += text; });
    EXPECT_EQ(fresh->doString("LOG('a', 1.5, true, nil, 1e20)"), 0);
    EXPECT_EQ(g_debugOutput, "a\t1.5\ttrue\tnil\t1e+020\n");
    g_debugOutput.clear();
    EXPECT_EQ(fresh->doString("error('e', 0)"), 1);
    EXPECT_EQ(g_debugOutput, "e\n");
}

TEST_F(LuaStateTest, ChunkIdsAreTheInterpreters)
{
    const std::string names[] = {
        "x",
        "short text",
        "two\nlines",
        "\tstarts with a control character",
        std::string(47, 'a'),
        std::string(48, 'a'),
        std::string(49, 'a'),
        std::string(200, 'b'),
        "=custom name",
        "=" + std::string(80, 'c'),
        "@Data\\LuaScripts\\init_common.lua",
        "@" + std::string(59, 'd'),
        "@" + std::string(60, 'd'),
        "@" + std::string(90, 'e'),
        "\xC0\xE1\xE2 cyrillic",
    };
    for (const std::string& name : names) {
        // The interpreter's own message for a syntax error at line 1.
        ASSERT_NE(luaL_loadbuffer(L, "x = (", 5, name.c_str()), 0);
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        EXPECT_EQ(message.substr(0, message.rfind(":1: ")), LuaPlus::luaChunkId(name)) << name;
    }
}

TEST_F(LuaStateTest, LoopStatementErrorsAreSyntaxErrorsWithTheChunkId)
{
    EXPECT_EQ(state->doString("for i = 1, 2 do break 0 end"), 3);
    EXPECT_EQ(lastAlert(),
        "[string \"for i = 1, 2 do break 0 end\"]:1: 'break' needs a loop count from 1 to 100 near '0'");
}

TEST_F(LuaStateTest, EveryLoaderKnowsTheLoopStatements)
{
    TempDir dir;
    writeFileBytes(dir.path() / "Mods" / "LoopMod.lua",
        "local r = '' for i = 1, 3 do for j = 1, 3 do if j == 2 then continue 2 end r = r .. j end end "
        "return r");
    writeFileBytes(dir.path() / "plain.lua", "for i = 1, 2 do for j = 1, 2 do break 2 end end return 'file'");
    const std::string root = dir.path().string();
    ASSERT_EQ(state->doString("package.path = '" + root + "/mods/?.lua'"), 0);

    EXPECT_TRUE(truth("loadstring('for i = 1, 2 do continue end return 7')() == 7"));
    EXPECT_EQ(state->doString("chunkPiece = 'for i = 1, 2 do continue end return 8'"), 0);
    EXPECT_TRUE(truth("load(function() local s = chunkPiece chunkPiece = nil return s end)() == 8"));
    EXPECT_TRUE(truth("dofile('" + root + "/plain.lua') == 'file'"));
    EXPECT_TRUE(truth("loadfile('" + root + "/PLAIN.lua')() == 'file'"));
    EXPECT_TRUE(truth("require('LoopMod') == '111'"));
    EXPECT_TRUE(
        truth("select(2, loadstring('continue')) == [[[string \"continue\"]:1: no loop to continue near "
              "'continue']]"));
}

TEST_F(LuaStateTest, PrecompiledCodeOnlyFromFiles)
{
    TempDir dir;
    ASSERT_EQ(state->doString("bytes = string.dump(function() compiled = 42 end)"), 0);
    std::string bytes = state->getGlobal("bytes").getString();
    ASSERT_FALSE(bytes.empty());

    EXPECT_EQ(state->doString(bytes), 3);
    EXPECT_EQ(state->doStringRestricted(bytes), 3);
    EXPECT_TRUE(truth("loadstring(bytes) == nil"));

    writeFileBytes(dir.path() / "compiled.luac", bytes);
    EXPECT_EQ(state->doFile((dir.path() / "compiled.luac").string()), 0);
    EXPECT_EQ(state->getGlobal("compiled").getNumber(), 42);
}

TEST_F(LuaStateTest, MissingFileIsAFileError)
{
    TempDir dir;
    std::string path = (dir.path() / "no" / "such.lua").string();
    EXPECT_EQ(state->doFile(path), 2);
    EXPECT_EQ(lastAlert(), "cannot read " + path);
    EXPECT_EQ(state->doFile(dir.path().string()), 2);
    EXPECT_TRUE(truth("select(2, loadfile('" + path + "')) == 'cannot read " + path + "'"));
}

TEST_F(LuaStateTest, RunawayScriptsEndInErrorsAndTheStateGoesOn)
{
    state->setMemoryLimit(32u << 20);
    struct Case {
        const char* chunk;
        int status;
    } cases[] = {
        { "local s = string.rep('x', 64 * 1024 * 1024)", 4 },
        { "local t = {} for i = 1, 1e9 do t[i] = string.rep('y', 1000) .. i end", 4 },
        { "local s = 'x' while true do s = s .. s end", 4 },
        { "local w = wstring.new('abc') while true do w = w .. w end", 4 },
        { "local w = wstring.rep(wstring.new('ab'), 4e8)", 4 },
        { "local function f() return 1 + f() end f()", 1 },
        { "local t = setmetatable({}, {__index = function(t, k) return t[k] end}) local x = t.a", 1 },
        { "local function f() return coroutine.wrap(f)() end f()", 1 },
    };
    for (const Case& c : cases) {
        int top = lua_gettop(L);
        EXPECT_EQ(state->doString(c.chunk), c.status) << c.chunk << ": " << lastAlert();
        EXPECT_EQ(lua_gettop(L), top);
        EXPECT_EQ(state->doString("ok = 1"), 0) << c.chunk;
    }
    EXPECT_LE(state->getMemoryUsed(), 32u << 20);
}

TEST_F(LuaStateTest, ScriptsSeeTheLanguageOfOurLua)
{
    EXPECT_TRUE(truth("math.mod(7, 3) == 1"));
    EXPECT_TRUE(truth("type(string.gfind) == 'function'"));
    EXPECT_TRUE(truth("table.getn({1, 2, 3}) == 3"));
    EXPECT_TRUE(truth("type(loadlib) == 'function'"));
    EXPECT_TRUE(truth("type(coroutine.create) == 'function' and type(os.time) == 'function'"));
    EXPECT_TRUE(truth("type(io.open) == 'function' and type(debug.traceback) == 'function'"));
    EXPECT_TRUE(truth("jit == nil and ffi == nil and bit == nil"));
    EXPECT_TRUE(truth("type(wstring.new) == 'function'"));
}

TEST_F(LuaStateTest, SetGlobalRunsMetamethodsProtected)
{
    ASSERT_EQ(
        state->doString("setmetatable(_G, {__newindex = function(t, k, v) if k == 'bad' then error('no') end "
                        "rawset(t, k, v) end})"),
        0);
    EXPECT_TRUE(state->setGlobal("good", LuaObject(state.get())));
    lua_pushnumber(L, 5);
    LuaObject number(state.get(), L, -1);
    lua_pop(L, 1);
    EXPECT_TRUE(state->setGlobal("good", number));
    EXPECT_EQ(state->getGlobal("good").getNumber(), 5);
    int before = alertCount();
    EXPECT_FALSE(state->setGlobal("bad", number));
    EXPECT_EQ(alertCount(), before + 1);
    EXPECT_TRUE(state->getGlobal("bad").isNil());
}

class RestrictedText : public LuaStateTest { };

TEST_F(RestrictedText, CannotReachTheSystemOrLoadCode)
{
    const char* blocked[] = { "io", "os", "debug", "loadlib", "dofile", "loadfile", "require", "load",
        "loadstring", "module", "package", "getfenv", "setfenv" };
    for (const char* name : blocked) {
        EXPECT_EQ(state->doStringRestricted(std::string("assert(") + name + " == nil)"), 0) << name;
        EXPECT_EQ(state->doStringRestricted(std::string("assert(_G.") + name + " == nil)"), 0) << name;
        EXPECT_EQ(state->doStringRestricted(std::string("assert(rawget(_G, '") + name + "') == nil)"), 0)
            << name;
    }
    EXPECT_EQ(state->doStringRestricted("assert(getmetatable(_G) == false)"), 0);
    EXPECT_EQ(state->doStringRestricted("setmetatable(_G, {})"), 1);
    EXPECT_EQ(state->doStringRestricted("os.exit(3)"), 1);
}

TEST_F(RestrictedText, SeesAndSetsTheGamesGlobals)
{
    ASSERT_EQ(state->doString("x = 5 function double(v) return v * 2 end"), 0);
    EXPECT_EQ(state->doStringRestricted("y = double(x) + 1"), 0);
    EXPECT_EQ(state->getGlobal("y").getNumber(), 11);
    // A blocked name assigned by the text stays inside its environment.
    EXPECT_EQ(state->doStringRestricted("io = 1 assert(io == 1)"), 0);
    EXPECT_TRUE(truth("type(io) == 'table'"));
    // Functions it defines keep its environment when the game calls them.
    EXPECT_EQ(state->doStringRestricted("function probe() return io, os end"), 0);
    EXPECT_TRUE(truth("select('#', probe()) == 2 and probe() == 1 and select(2, probe()) == nil"));
    EXPECT_EQ(state->doStringRestricted("for i = 1, 2 do for j = 1, 2 do break 2 end end z = 1"), 0);
}

} // namespace
