/*
 * Tests how LuaState runs text and files and reports failures. Failures come back as Lua 5.0
 * status numbers, and their messages go through _ALERT, standard error or the debug output. It
 * checks the interpreter's chunk names, the loop statements break n and continue n in every
 * loader, and that precompiled code is accepted only from files. It also checks memory limits,
 * bounded nesting and finalizer errors. The LuaStateTest fixture gives each test a fresh state
 * that collects alerts in the global alerts table. RestrictedText adds a game function record()
 * for restricted runs to report through. RestrictedRunLimits sets instruction, time and memory
 * limits and checks why a restricted run stopped.
 */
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
    // ASSERT here ends the test if the state cannot be made or the alert collector cannot be
    // installed. All later alert checks read the alerts table that kCollectAlerts keeps.
    void SetUp() override
    {
        state = LuaState::create();
        ASSERT_TRUE(state);
        L = state->getCState();
        ASSERT_EQ(state->doString(testing_support::kCollectAlerts), 0);
    }

    int alertCount() { return static_cast<int>(state->getGlobal("alerts").getCount()); }
    std::string lastAlert() { return testing_support::lastAlert(state->getGlobal("alerts")); }
    // Assigns the expression to the global r and reads it back. If the run fails, the last alert
    // is attached to the failure so the cause shows.
    bool truth(const std::string& expression)
    {
        EXPECT_EQ(state->doString("r = " + expression), 0) << lastAlert();
        return state->getGlobal("r").getBoolean();
    }

    std::unique_ptr<LuaState> state;
    // The raw state of the same LuaState, used to check that runs leave the stack as they found
    // it.
    lua_State* L = nullptr;
};

// 0 stays 0; a run error becomes 1; the code after LUA_ERRERR, marked here as file, becomes 2;
// syntax becomes 3; memory becomes 4; an error in the error handler becomes 5.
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

// Each run returns three values. If results were kept, 100 runs would leave 300 values on the
// stack.
TEST_F(LuaStateTest, ResultsOfRunsDoNotPileUpOnTheStack)
{
    int top = lua_gettop(L);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(state->doString("return 1, 2, 3"), 0);
    }
    EXPECT_EQ(lua_gettop(L), top);
}

// _ALERT holds a number, not a function, so the message goes to standard error with a newline
// added.
TEST_F(LuaStateTest, WithoutAnAlertFunctionTheMessageGoesToStandardError)
{
    ASSERT_EQ(state->doString("_ALERT = 5"), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(state->doString("error('plain')"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[string \"error('plain')\"]:1: plain\n");
}

// The alert's own error does not hide the first message. Both reach standard error, and the next
// run still succeeds.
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

// Filled by the debug output callbacks below; each test clears it before use.
std::string g_debugOutput;

// LOG joins its arguments with tabs and ends the line with a newline. 1e20 prints with a
// three-digit exponent, as "1e+020". With level 0, error('e', 0) has no position, so the default
// alert writes just "e".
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

// The expected id is the interpreter's own message for a syntax error, cut before its last ":1: ".
// Lengths 47 to 49 and 59 to 60 test both sides of where names start to be shortened. Names
// beginning with "=" or "@" are also covered.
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

// A break count must be 1 to 100, so "break 0" fails at load time with status 3 and the chunk's
// id.
TEST_F(LuaStateTest, LoopStatementErrorsAreSyntaxErrorsWithTheChunkId)
{
    EXPECT_EQ(state->doString("for i = 1, 2 do break 0 end"), 3);
    EXPECT_EQ(lastAlert(),
        "[string \"for i = 1, 2 do break 0 end\"]:1: 'break' needs a loop count from 1 to 100 near '0'");
}

// The module is saved under "Mods" and the path names "mods", and loadfile asks for PLAIN.lua.
// These lookups find the files whatever the case. In LoopMod, "continue 2" at j == 2 moves on to
// the outer loop, so each i appends only "1", giving "111".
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
    // The reader returns the text once, then nil, which ends the chunk.
    EXPECT_TRUE(truth("load(function() local s = chunkPiece chunkPiece = nil return s end)() == 8"));
    EXPECT_TRUE(truth("dofile('" + root + "/plain.lua') == 'file'"));
    EXPECT_TRUE(truth("loadfile('" + root + "/PLAIN.lua')() == 'file'"));
    EXPECT_TRUE(truth("require('LoopMod') == '111'"));
    // A continue outside any loop makes loadstring return nil and a message with the chunk id.
    EXPECT_TRUE(
        truth("select(2, loadstring('continue')) == [[[string \"continue\"]:1: no loop to continue near "
              "'continue']]"));
}

// string.dump's bytes are refused as text: both run kinds report a syntax status, 3, and
// loadstring gives nil. The same bytes written to a file run through doFile and set compiled to
// 42.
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

// A missing file and a directory both give file status 2. The alert and loadfile's second result
// both read "cannot read <path>".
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
    // 32u << 20 is 32 MiB. The first case asks for a 64 MiB string, so it fails with memory status
    // 4.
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

// Scripts keep the Lua 5.0 names math.mod, string.gfind, table.getn and loadlib, the full standard
// libraries and wstring. The globals jit, ffi and bit are absent.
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

// __newindex raises only for 'bad'. setGlobal('good') succeeds and stores 5. setGlobal('bad')
// returns false, alerts once, and leaves the global nil.
TEST_F(LuaStateTest, SetGlobalRunsMetamethodsProtected)
{
    ASSERT_EQ(
        state->doString("setmetatable(_G, {__newindex = function(t, k, v) if k == 'bad' then error('no') end "
                        "rawset(t, k, v) end})"),
        0);
    EXPECT_TRUE(state->setGlobal("good", LuaObject(state.get())));
    lua_pushnumber(L, 5);
    // The object is made from the value at the top of the stack. It is still used after the pop,
    // since setGlobal stores 5 from it below.
    LuaObject number(state.get(), L, -1);
    lua_pop(L, 1);
    EXPECT_TRUE(state->setGlobal("good", number));
    EXPECT_EQ(state->getGlobal("good").getNumber(), 5);
    int before = alertCount();
    EXPECT_FALSE(state->setGlobal("bad", number));
    EXPECT_EQ(alertCount(), before + 1);
    EXPECT_TRUE(state->getGlobal("bad").isNil());
}

// Nesting through coroutines and library callbacks ends in a script error
// long before the machine's stack does, for the game's scripts and for
// text from data alike.
TEST_F(LuaStateTest, NestingThroughCoroutinesAndCallbacksIsBounded)
{
    // Cases with status 0 catch the nesting error themselves: resume returns false and the
    // message, and xpcall's handler returns it. Each case must give the same status as restricted
    // text, and a new coroutine must still run after it.
    struct Case {
        const char* chunk;
        int status;
    } cases[] = {
        { "local function f() return coroutine.wrap(f)() end f()", 1 },
        { "local function f() return coroutine.resume(coroutine.create(f)) end local r = {f()} "
          "assert(r[#r - 1] == false and r[#r]:find('nested too deeply'))",
            0 },
        { "local function f(s) return (string.gsub(s, '.', f)) end f('ab')", 1 },
        { "local t t = setmetatable({}, {__index = function(_, k) return ('x'):gsub('x', t) end}) local y = "
          "t.y",
            1 },
        { "local function f() return xpcall(f, function(m) return m end) end f()", 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(state->doString(c.chunk), c.status) << c.chunk << ": " << lastAlert();
        if (c.status != 0) {
            EXPECT_NE(lastAlert().find("nested too deeply"), std::string::npos) << lastAlert();
        }
        EXPECT_EQ(state->doStringRestricted(c.chunk), c.status) << c.chunk;
        EXPECT_TRUE(truth("coroutine.resume(coroutine.create(function() end))"));
    }
}

// resume returns true plus every value, nils included: true, 1, nil, 3 makes 4. co yields 1 + 1 =
// 2, then returns 4 * 2 = 8, and is dead after that. Calling a wrapped dead coroutine raises with
// the chunk id. A wrapped function returns only its first yield, "1".
TEST_F(LuaStateTest, CoroutinesResumeAsTheInterpretersDo)
{
    EXPECT_TRUE(
        truth("select('#', coroutine.resume(coroutine.create(function(...) return ... end), 1, nil, 3)) "
              "== 4"));
    EXPECT_TRUE(
        truth("select(2, coroutine.resume(coroutine.create(function() coroutine.yield(5) end))) == 5"));
    EXPECT_EQ(state->doString(
                  "co = coroutine.create(function(a) local b = coroutine.yield(a + 1) return b * 2 end)"),
        0);
    EXPECT_TRUE(truth("select(2, coroutine.resume(co, 1)) == 2 and select(2, coroutine.resume(co, 4)) == 8"));
    EXPECT_TRUE(truth("select(2, coroutine.resume(co)) == 'cannot resume dead coroutine'"));
    EXPECT_TRUE(truth("coroutine.status(co) == 'dead'"));
    EXPECT_TRUE(
        truth("select(2, coroutine.resume(coroutine.create(function() error('boom', 0) end))) == 'boom'"));
    EXPECT_TRUE(truth("select(2, pcall(coroutine.wrap(function() error({}) end))) ~= nil"));
    EXPECT_TRUE(truth("select(2, coroutine.resume(coroutine.create(function() "
                      "return coroutine.resume(coroutine.running()) end))) == false"));
    EXPECT_EQ(state->doString("local w = coroutine.wrap(function() end) w() w()"), 1);
    EXPECT_EQ(lastAlert(),
        "[string \"local w = coroutine.wrap(function() end) w() w()\"]:1: cannot resume dead "
        "coroutine");
    EXPECT_EQ(state->doString("coroutine.resume(nil)"), 1);
    EXPECT_NE(lastAlert().find("bad argument #1 to 'resume' (coroutine expected)"), std::string::npos);
    EXPECT_TRUE(
        truth("table.concat({coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end)()}) "
              "== '1'"));
}

// The 2^30-byte string exceeds the 64 MiB limit and fails with status 4. The collection it
// triggers runs the finalizer, whose error is written to the debug output with "error in a
// finalizer (dropped): " and does not end the state.
TEST_F(LuaStateTest, FinalizerErrorsOfOurCollectionsAreDroppedAndTheStateGoesOn)
{
    g_debugOutput.clear();
    state->setDebugOutput([](const std::string& text) { g_debugOutput += text; });
    state->setMemoryLimit(64u << 20);
    EXPECT_EQ(state->doString(
                  "local p = newproxy(true) getmetatable(p).__gc = function() error('finalizer broke') end "
                  "p = nil local s = string.rep('x', 2^30)"),
        4);
    EXPECT_NE(g_debugOutput.find("error in a finalizer (dropped): "), std::string::npos) << g_debugOutput;
    EXPECT_NE(g_debugOutput.find("finalizer broke"), std::string::npos);
    EXPECT_EQ(state->doString("x = 1"), 0) << lastAlert();
}

TEST_F(LuaStateTest, NativeCodeBetweenRunsNeverStartsAFinalizer)
{
    ASSERT_EQ(state->doString(
                  "local p = newproxy(true) getmetatable(p).__gc = function() error('finalizer broke') end"),
        0);
    // Plenty of garbage made from native code, outside any run: no
    // collection, so no finalizer with nothing to catch its error.
    for (int i = 0; i < 200000; ++i) {
        lua_pushstring(L, ("native " + std::to_string(i)).c_str());
        lua_pop(L, 1);
    }
    lua_newtable(L);
    lua_pop(L, 1);
    // The finalizer runs only here, inside the run, so its error comes back as that run's error,
    // status 1.
    EXPECT_EQ(state->doString("collectgarbage() collectgarbage()"), 1);
    EXPECT_NE(lastAlert().find("finalizer broke"), std::string::npos);
    EXPECT_EQ(state->doString("x = 1"), 0);
}

// record is a game function, so restricted text can report values back through it.
class RestrictedText : public LuaStateTest {
protected:
    void SetUp() override
    {
        LuaStateTest::SetUp();
        ASSERT_EQ(state->doString("function record(v) recorded = v end"), 0);
    }

    // Runs restricted text that hands its answer to the game's record().
    LuaObject recordedBy(const std::string& text)
    {
        EXPECT_EQ(state->doString("recorded = nil"), 0);
        EXPECT_EQ(state->doStringRestricted(text), 0) << text << ": " << lastAlert();
        return state->getGlobal("recorded");
    }
};

// Each blocked name is checked by plain name, through _G and with rawget. Copies the game stored
// under other names are gone too. The copy of collectgarbage is the restricted form, which refuses
// "stop" but answers "count".
TEST_F(RestrictedText, CannotReachTheSystemOrLoadCode)
{
    const char* blocked[] = { "io", "os", "debug", "loadlib", "dofile", "loadfile", "require", "load",
        "loadstring", "module", "package", "getfenv", "setfenv", "newproxy", "jit", "ffi" };
    for (const char* name : blocked) {
        EXPECT_EQ(state->doStringRestricted(std::string("assert(") + name + " == nil)"), 0) << name;
        EXPECT_EQ(state->doStringRestricted(std::string("assert(_G.") + name + " == nil)"), 0) << name;
        EXPECT_EQ(state->doStringRestricted(std::string("assert(rawget(_G, '") + name + "') == nil)"), 0)
            << name;
    }
    // Nor under other names the game's scripts gave them.
    ASSERT_EQ(state->doString(
                  "my_loader = loadstring my_exit = os.exit my_hook = debug.sethook my_gc = collectgarbage"),
        0);
    EXPECT_TRUE(recordedBy("record(my_loader == nil and my_exit == nil and my_hook == nil and "
                           "not pcall(my_gc, 'stop') and my_gc('count') > 0)")
                    .getBoolean());
    EXPECT_EQ(state->doStringRestricted("assert(getmetatable(_G) == false)"), 0);
    // _G's metatable reads as false and cannot be replaced, os is absent, and newproxy is absent,
    // so these runs fail with status 1 while the state goes on.
    EXPECT_EQ(state->doStringRestricted("setmetatable(_G, {})"), 1);
    EXPECT_EQ(state->doStringRestricted("os.exit(3)"), 1);
    EXPECT_EQ(
        state->doStringRestricted("local p = newproxy(true) getmetatable(p).__gc = function() error('x') end "
                                  "p = nil local s = string.rep('x', 2^30)"),
        1);
    EXPECT_EQ(state->doString("x = 1"), 0);
}

// Restricted text reads the game's globals such as x, double, name and w, but its own assignments
// stay apart. Here double(5) + 1 = 11, and the game still has no y.
TEST_F(RestrictedText, CallsTheGamesFunctionsWithGlobalsOfItsOwn)
{
    ASSERT_EQ(state->doString("x = 5 name = 'game' function double(v) return v * 2 end config = {speed = 1} "
                              "w = wstring.new('wide')"),
        0);
    EXPECT_EQ(recordedBy("y = double(x) + 1 record(y)").getNumber(), 11);
    EXPECT_TRUE(state->getGlobal("y").isNil());
    EXPECT_TRUE(recordedBy("record(y == nil and name == 'game' and w == wstring.new('wide'))").getBoolean());
    // The game's tables stay out of reach.
    EXPECT_TRUE(recordedBy("record(config == nil and alerts == nil)").getBoolean());
    // Its globals are fresh each run; so are its copies of the libraries.
    EXPECT_EQ(state->doStringRestricted("left = 1 string.left = 1 math.pi = 3"), 0);
    EXPECT_TRUE(recordedBy("record(left == nil and string.left == nil and math.pi > 3.14 and _G._G == _G)")
                    .getBoolean());
    // A blocked name it sets stays its own.
    EXPECT_EQ(state->doStringRestricted("io = 1 assert(io == 1)"), 0);
    EXPECT_TRUE(truth("type(io) == 'table'"));
    // Functions it hands to the game keep its environment.
    ASSERT_EQ(state->doString("function keep(f) kept = f end"), 0);
    // The closure made in a restricted run keeps its own globals, so its io is 1 and its os is nil
    // when the game calls it.
    EXPECT_EQ(state->doStringRestricted("io = 1 keep(function() return io, os end)"), 0);
    EXPECT_TRUE(truth("select('#', kept()) == 2 and kept() == 1 and select(2, kept()) == nil"));
    EXPECT_EQ(state->doStringRestricted("for i = 1, 2 do for j = 1, 2 do break 2 end end record(2)"), 0);
}

// Every change the restricted text tries misses the game: the base functions, game_action, the
// library functions, the string metatable and the collector. The alert still reports the game's
// errors, and a C function confirms the collector still runs.
TEST_F(RestrictedText, CannotChangeWhatTheGamesScriptsSee)
{
    ASSERT_EQ(state->doString("function game_action() return 'game' end"), 0);
    const char* attempt
        = "pairs = function() end type = nil _ALERT = function() end tostring = nil "
          "game_action = function() return 'taken' end "
          "string.len = nil table.insert = nil math.floor = nil coroutine.resume = nil "
          "wstring.len = nil "
          "local mt = getmetatable('') if mt then mt.__index = {len = function() return 0 end} end "
          "pcall(function() getmetatable(wstring.new('a')).__index = {} end) "
          "pcall(collectgarbage, 'stop') pcall(math.randomseed, 1)";
    EXPECT_EQ(state->doStringRestricted(attempt), 0) << lastAlert();
    EXPECT_TRUE(
        truth("type(pairs) == 'function' and type(type) == 'function' and type(tostring) == 'function'"));
    EXPECT_TRUE(truth("game_action() == 'game'"));
    EXPECT_TRUE(truth("('abc'):len() == 3 and string.len('ab') == 2 and type(table.insert) == 'function'"));
    EXPECT_TRUE(truth("math.floor(1.5) == 1 and type(coroutine.resume) == 'function'"));
    EXPECT_TRUE(truth("wstring.new('abc'):len() == 3"));
    int before = alertCount();
    EXPECT_EQ(state->doString("error('still ours')"), 1);
    EXPECT_EQ(alertCount(), before + 1);
    lua_register(L, "collector_running", [](lua_State* L) {
        lua_pushboolean(L, lua_gc(L, LUA_GCISRUNNING, 0));
        return 1;
    });
    EXPECT_TRUE(truth("collector_running()"));
}

// collectgarbage allows only "count" and "step". getmetatable gives nil for strings and numbers,
// honours __metatable, and gives "wstring" for wide strings. xpcall passes extra arguments: true,
// 1, 2, 3 makes 4 values. A handler that itself fails gives "error in error handling", and xpcall
// without a handler fails.
TEST_F(RestrictedText, HasRestrictedFormsOfCollectgarbageGetmetatableAndXpcall)
{
    EXPECT_EQ(state->doStringRestricted("collectgarbage('stop')"), 1);
    EXPECT_NE(lastAlert().find("only \"count\" and \"step\" are allowed here"), std::string::npos)
        << lastAlert();
    EXPECT_EQ(state->doStringRestricted("collectgarbage()"), 1);
    EXPECT_EQ(state->doStringRestricted("collectgarbage('setpause', 1000)"), 1);
    EXPECT_TRUE(
        recordedBy("record(collectgarbage('count') > 0 and type(collectgarbage('step')) == 'boolean')")
            .getBoolean());
    EXPECT_TRUE(
        recordedBy("local t, m = {}, {} setmetatable(t, m) "
                   "record(getmetatable('') == nil and getmetatable(1) == nil and getmetatable(t) == m "
                   "and getmetatable(setmetatable({}, {__metatable = 'mine'})) == 'mine' "
                   "and getmetatable(wstring.new('a')) == 'wstring')")
            .getBoolean());
    EXPECT_EQ(
        recordedBy("record(select('#', xpcall(function(a, b) return a, b, 3 end, print, 1, 2)))").getNumber(),
        4);
    EXPECT_EQ(
        recordedBy("record(select(2, xpcall(function() error('e', 0) end, function(m) return m .. '!' end)))")
            .getString(),
        "e!");
    EXPECT_EQ(recordedBy("record(select(2, xpcall(error, error)))").getString(), "error in error handling");
    EXPECT_EQ(state->doStringRestricted("xpcall(print)"), 1);
}

class RestrictedRunLimits : public RestrictedText {
protected:
    void SetUp() override
    {
        RestrictedText::SetUp();
        LuaPlus::RestrictedLimits limits;
        // One million instructions and 60 seconds per restricted run.
        limits.instructions = 1000000;
        limits.seconds = 60;
        state->setRestrictedLimits(limits);
        // A loop of the game's, compiled by now.
        ASSERT_EQ(state->doString("function spin(n) local x = 0 for i = 1, n do x = x + i end return x end "
                                  "for i = 1, 200 do spin(1000) end"),
            0);
    }

    // A stopped run returns 1, records the reason and alerts with "script stopped: ". The game's
    // spin(10), 1 + ... + 10 = 55, must still finish.
    void expectStopped(const std::string& text, LuaPlus::RestrictedStop reason)
    {
        EXPECT_EQ(state->doStringRestricted(text), 1) << text;
        EXPECT_EQ(state->getLastRestrictedStop(), reason) << text;
        EXPECT_NE(lastAlert().find("script stopped: "), std::string::npos) << text << ": " << lastAlert();
        // The game's scripts run on, without our hook.
        EXPECT_TRUE(truth("debug.gethook() ~= 'external hook' and spin(10) == 55")) << text;
    }
};

// Each text must hit the instruction limit, even when the work hides inside pcall, xpcall
// handlers, coroutines, metamethods, sort comparators or pattern calls. Forty 'a*' against forty
// a's with no 'b' backtracks through very many splits within single library calls.
TEST_F(RestrictedRunLimits, InstructionLimitStopsEndlessWork)
{
    const char* texts[] = {
        "while true do end",
        "repeat until false",
        "for i = 1, 1e15 do end",
        "local function f() return f() end f()",
        "spin(1e15)",
        "pcall(function() while true do end end) while true do end",
        "while true do pcall(function() for i = 1, 1e9 do end end) end",
        "while true do xpcall(function() while true do end end, function() while true do end end) end",
        "local co = coroutine.wrap(function() while true do end end) while true do pcall(co) end",
        ("local co = coroutine.create(function() while true do end end) while true do coroutine.resume(co) "
         "end"),
        "local t = setmetatable({}, {__index = function(t, k) while true do end end}) local x = t.a",
        "table.sort({3, 2, 1}, function(a, b) while true do end end)",
        "string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b')",
        "string.match(string.rep('a', 40), string.rep('a*', 40) .. 'b')",
        "string.gsub(string.rep('a', 40), string.rep('a*', 40) .. 'b', '')",
        "for w in string.gmatch(string.rep('a', 40), string.rep('a*', 40) .. 'b') do end",
        "local s = string.rep('a', 40) s:find(string.rep('a*', 40) .. 'b')",
        "local s = string.rep('a', 1e6) while true do s:find('b', 1, true) end",
    };
    for (const char* text : texts) {
        expectStopped(text, LuaPlus::RestrictedStop::Instructions);
    }
}

TEST_F(RestrictedRunLimits, WallTimeStopsLibraryCallsThatWorkLongPerInstruction)
{
    // 1 << 60 instructions never runs out, so only the 0.2-second limit can stop the run. Each
    // insert at the front of 200000 elements shifts all of them, so a few instructions take long.
    LuaPlus::RestrictedLimits limits;
    limits.instructions = uint64_t(1) << 60;
    limits.seconds = 0.2;
    state->setRestrictedLimits(limits);
    expectStopped("local t = {} for i = 1, 2e5 do t[i] = i end while true do table.insert(t, 1, 0) end",
        LuaPlus::RestrictedStop::Time);
}

TEST_F(RestrictedRunLimits, RunsMayAddOnlySoMuchMemory)
{
    LuaPlus::RestrictedLimits limits;
    // Restricted runs may add 8 MiB. A 16 MiB string and ten million entries both fail with status
    // 4, but the game's own run may still build the 16 MiB string, and 1 MiB stays within the
    // limit.
    limits.memoryGrowth = 8u << 20;
    state->setRestrictedLimits(limits);
    EXPECT_EQ(state->doStringRestricted("local s = string.rep('x', 16 * 2^20)"), 4);
    EXPECT_EQ(state->doStringRestricted("local t = {} for i = 1, 1e7 do t[i] = i end"), 4);
    EXPECT_EQ(state->doString("local s = string.rep('x', 16 * 2^20)"), 0);
    EXPECT_TRUE(recordedBy("record(#string.rep('x', 2^20))").getNumber() == 1 << 20);
}

TEST_F(RestrictedRunLimits, WorkWithinTheLimitsRuns)
{
    // A hook of the game's own is back after the run.
    ASSERT_EQ(state->doString("function game_hook() end debug.sethook(game_hook, '', 100)"), 0);
    expectStopped("while true do end", LuaPlus::RestrictedStop::Instructions);
    EXPECT_TRUE(truth("debug.gethook() == game_hook and select(3, debug.gethook()) == 100")) << lastAlert();
    ASSERT_EQ(state->doString("debug.sethook()"), 0);

    // 1 + ... + 1000 = 500500, and 'ab' repeated 1000 times has 1000 'b's to replace. After these
    // completed runs the last stop is None.
    EXPECT_EQ(recordedBy("local n = 0 for i = 1, 1000 do n = n + i end record(n)").getNumber(), 500500);
    EXPECT_EQ(
        recordedBy("record(select(2, string.gsub(string.rep('ab', 1000), 'b', 'c')))").getNumber(), 1000);
    EXPECT_EQ(state->getLastRestrictedStop(), LuaPlus::RestrictedStop::None);
}

} // namespace
