// Scripts: a method of a script class called from Lua against a bare
// lua_CFunction doing the same work (the goal is at most 2 times), and
// ScriptManager::doString of a short action text against calling the same
// function through a handle.
#include "foundation/script/ScriptClass.h"
#include "foundation/script/ScriptManager.h"
#include "platform/lua/LuaState.h"

#include "PairRatios.h"
#include <algorithm>

#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

// Gives the fastest repetition as the "min" statistic, which a noisy shared machine disturbs
// least; an empty set yields 0 instead of dereferencing end().
double minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

// The native object behind the script table; because the fixture is shared, total keeps growing
// across every bound and raw call of every benchmark.
struct Gauge : ScriptMgr::ScriptBound {
    double total = 0;
};

class GaugeSC : public ScriptMgr::ScriptClass<Gauge> {
public:
    GaugeSC() { registerMethod("add", this, &GaugeSC::add); }

private:
    // Recovers the Gauge from the Lua self through getObjectPtr, adds, and returns the running
    // total to Lua as the call's result.
    double add(LuaPlus::LuaObject self, double amount)
    {
        Gauge* gauge = static_cast<Gauge*>(ScriptMgr::getObjectPtr(self));
        gauge->total += amount;
        return gauge->total;
    }
};

// The same work with nothing of ours in between.
int rawAdd(lua_State* L)
{
    // Expects self at stack index 1 with the Gauge pointer in its "_ptr" field; popping it leaves
    // only the arguments before the result is pushed.
    lua_getfield(L, 1, "_ptr");
    auto* gauge = static_cast<Gauge*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    gauge->total += luaL_checknumber(L, 2);
    lua_pushnumber(L, gauge->total);
    return 1;
}

struct Fixture {
    ScriptMgr::ScriptManager manager;
    GaugeSC scriptClass;
    Gauge gauge;
    LuaPlus::LuaObject boundLoop;
    LuaPlus::LuaObject rawLoop;
    LuaPlus::LuaObject action;

    // Adding raw_add to the same table lets both loops call through one self, so only the dispatch
    // path differs between them.
    Fixture()
    {
        LuaPlus::LuaObject table = scriptClass.createScriptObject(&gauge);
        table.registerFunction("raw_add", rawAdd);
        manager.setGlobal("gauge", table);
        // Each loop caches gauge in a local and makes n calls inside Lua, so one C++ call times
        // 10,000 method calls and the C++-to-Lua crossing is spread over them.
        manager.doString("function bound_loop(n) local g = gauge for i = 1, n do g:add(1) end end "
                         "function raw_loop(n) local g = gauge for i = 1, n do g:raw_add(1) end end "
                         "function on_button(id, name) last_click = id .. name end");
        // Handles are fetched once here so the timed loops do no global look-ups.
        boundLoop = manager.getGlobal("bound_loop");
        rawLoop = manager.getGlobal("raw_loop");
        action = manager.getGlobal("on_button");
    }
};

// One fixture serves every benchmark in the run.
Fixture& fixture()
{
    return bench_support::sharedWorld<Fixture>();
}

constexpr int kCallsPerRun = 10000;

void BM_BoundMethodCall(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.boundLoop.call(0, kCallsPerRun);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(BM_BoundMethodCall)->ComputeStatistics("min", minimum);

void BM_RawCFunctionCall(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.rawLoop.call(0, kCallsPerRun);
    }
    state.SetItemsProcessed(state.iterations() * kCallsPerRun);
}
BENCHMARK(BM_RawCFunctionCall)->ComputeStatistics("min", minimum);

// Both in turns within one iteration, so a busy machine slows both alike;
// "ratio" is the bound time over the raw time.
void BM_BoundOverRaw(benchmark::State& state)
{
    Fixture& f = fixture();
    double boundSeconds = 0;
    double rawSeconds = 0;
    // Times accumulate over all iterations before dividing: with 300 iterations, raw 0.3 s and
    // bound 0.5 s give a ratio of about 1.67, inside the goal of 2.
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        f.rawLoop.call(0, kCallsPerRun);
        auto middle = std::chrono::steady_clock::now();
        f.boundLoop.call(0, kCallsPerRun);
        auto end = std::chrono::steady_clock::now();
        rawSeconds += std::chrono::duration<double>(middle - start).count();
        boundSeconds += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["ratio"] = boundSeconds / rawSeconds;
}
BENCHMARK(BM_BoundOverRaw)->Iterations(300);

void BM_DoStringAction(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // The action text is handed over anew on every iteration, while the handle benchmark below
        // calls the already-defined on_button with the same arguments.
        f.manager.doString("on_button(12, 'sl_main_bar_btn')");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DoStringAction)->ComputeStatistics("min", minimum);

void BM_CallActionThroughHandle(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.action.call(0, 12, "sl_main_bar_btn");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CallActionThroughHandle)->ComputeStatistics("min", minimum);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithRatios(argc, argv, {});
}
