// What the limits on Lua text from data cost, as ratios measured in turns
// within one iteration (a busy machine slows both sides alike):
// - the game's own scripts in our state against a plain interpreter state
//   (no hook is set for them, so the goal is 1);
// - the same scripts right after each of many restricted runs against the
//   same scripts alone, for text that calls native functions and for text
//   that calls Lua functions of the game's (which drops compiled code);
// - a text run restricted (count hook, no compiler) against the same text
//   run as the game's own;
// - our pattern functions and coroutine resumes against the interpreter's.
#include "platform/lua/LuaObject.h"
#include "platform/lua/LuaState.h"

#include "PairRatios.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <lua.hpp>
#include <memory>

namespace {

constexpr const char* kWork = "function work(n) local t, s = {}, 0 for i = 1, 64 do t[i] = 0 end "
                              "local function twice(x) return x * 2 end "
                              "for i = 1, n do t[i % 64 + 1] = twice(i) s = s + t[(i * 7) % 64 + 1] end "
                              "return s end "
                              "function patterns(n) local line, hits = 'name=value ; other = thing', 0 "
                              "for i = 1, n do if line:find('=', 1, true) then hits = hits + 1 end "
                              "local k, v = line:match('(%w+)%s*=%s*(%w+)') "
                              "hits = hits + #(line:gsub('%s+', ' ')) end return hits end "
                              "function coroutines(n) local co = coroutine.wrap(function() "
                              "while true do coroutine.yield(1) end end) local s = 0 "
                              "for i = 1, n do s = s + co() end return s end";

constexpr int kLoop = 200000;
constexpr int kPatternLoop = 20000;

struct States {
    std::unique_ptr<LuaPlus::LuaState> ours = LuaPlus::LuaState::create();
    lua_State* plain = luaL_newstate();

    States()
    {
        luaL_openlibs(plain);
        luaL_dostring(plain, kWork);
        ours->doString(kWork);
        ours->doString("function record(v) recorded = v end");
        ours->getGlobals().registerFunction("native_record", [](lua_State*) { return 0; });
    }
    ~States() { lua_close(plain); }

    void callPlain(const char* name, int n)
    {
        lua_getglobal(plain, name);
        lua_pushnumber(plain, n);
        lua_pcall(plain, 1, 1, 0);
        lua_pop(plain, 1);
    }
    void callOurs(const char* name, int n) { ours->getGlobal(name).call(1, n); }
};

States& states()
{
    return bench_support::sharedWorld<States>();
}

double seconds(const std::function<void()>& run)
{
    auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// "ratio": the time of `measured` over the time of `baseline`.
void compare(
    benchmark::State& state, const std::function<void()>& measured, const std::function<void()>& baseline)
{
    double measuredSeconds = 0;
    double baselineSeconds = 0;
    for (auto _ : state) {
        baselineSeconds += seconds(baseline);
        measuredSeconds += seconds(measured);
    }
    state.counters["ratio"] = measuredSeconds / baselineSeconds;
}

void BM_GameScriptsOverPlainInterpreter(benchmark::State& state)
{
    States& s = states();
    compare(
        state, [&] { s.callOurs("work", kLoop); }, [&] { s.callPlain("work", kLoop); });
}
BENCHMARK(BM_GameScriptsOverPlainInterpreter)->Iterations(200);

// Restricted text calling a native function of the game's, then the
// game's scripts, against the game's scripts alone.
void BM_GameScriptsAfterNativeCallingTextsOverAlone(benchmark::State& state)
{
    States& s = states();
    compare(
        state,
        [&] {
            s.ours->doStringRestricted("native_record(1)");
            s.callOurs("work", kLoop);
        },
        [&] { s.callOurs("work", kLoop); });
}
BENCHMARK(BM_GameScriptsAfterNativeCallingTextsOverAlone)->Iterations(200);

// The same with text calling a Lua function of the game's: the compiled
// code is dropped and made again.
void BM_GameScriptsAfterLuaCallingTextsOverAlone(benchmark::State& state)
{
    States& s = states();
    compare(
        state,
        [&] {
            s.ours->doStringRestricted("record(1)");
            s.callOurs("work", kLoop);
        },
        [&] { s.callOurs("work", kLoop); });
}
BENCHMARK(BM_GameScriptsAfterLuaCallingTextsOverAlone)->Iterations(200);

void BM_RestrictedTextOverGameText(benchmark::State& state)
{
    States& s = states();
    const std::string text
        = "local t, s = {}, 0 for i = 1, 64 do t[i] = 0 end local function twice(x) return x * 2 end "
          "for i = 1, 200000 do t[i % 64 + 1] = twice(i) s = s + t[(i * 7) % 64 + 1] end "
          "record(s)";
    compare(
        state, [&] { s.ours->doStringRestricted(text); }, [&] { s.ours->doString(text); });
}
BENCHMARK(BM_RestrictedTextOverGameText)->Iterations(50);

void BM_PatternFunctionsOverPlainInterpreter(benchmark::State& state)
{
    States& s = states();
    compare(
        state, [&] { s.callOurs("patterns", kPatternLoop); }, [&] { s.callPlain("patterns", kPatternLoop); });
}
BENCHMARK(BM_PatternFunctionsOverPlainInterpreter)->Iterations(100);

void BM_CoroutineResumesOverPlainInterpreter(benchmark::State& state)
{
    States& s = states();
    compare(
        state, [&] { s.callOurs("coroutines", kLoop); }, [&] { s.callPlain("coroutines", kLoop); });
}
BENCHMARK(BM_CoroutineResumesOverPlainInterpreter)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithRatios(argc, argv, {});
}
