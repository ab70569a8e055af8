// The strategic clock's hot paths: adding a step's milliseconds to the game
// date, and a whole level step without a day change with the stand-in
// managers. Both against a baseline of the same run (a plain copy of the
// date), with the allocations counted after warm-up; the goal for both is
// none ("allocs/call" 0), the Lua step "sl_main" aside, which is not defined
// here.
#include "CountedAllocations.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/GameDate.h"
#include "foundation/script/ScriptManager.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

void BM_CopyDate(benchmark::State& state)
{
    SYSTEMTIME date = makeDate(1914, 8, 4);
    SYSTEMTIME copy {};
    for (auto _ : state) {
        copy = date;
        benchmark::DoNotOptimize(copy);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyDate);

void BM_AddMillisecondsToDate(benchmark::State& state)
{
    SYSTEMTIME date = makeDate(1914, 8, 4);
    addMillisecondsToDate(date, 180000);
    const uint64_t before = allocationCount();
    for (auto _ : state) {
        addMillisecondsToDate(date, 180000);
        benchmark::DoNotOptimize(date);
    }
    state.counters["allocs/call"]
        = static_cast<double>(allocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AddMillisecondsToDate);

// Steps inside one game day: the date starts at midnight and is put back
// before the day ends, so no daily chain runs in the measured steps.
void BM_LevelStepWithoutDayChange(benchmark::State& state)
{
    auto scripts = std::make_unique<ScriptMgr::ScriptManager>();
    CStrategicLevel level;
    level.createManagers();
    level.createWindows();
    for (const char* nation : { "Germany", "France", "Russia", "Britain" }) {
        level.getPlayersManager()->addPlayer(nation);
    }
    const SYSTEMTIME midnight = makeDate(1914, 8, 4);
    level.setDate(midnight);
    for (int i = 0; i < 100; ++i) {
        level.update(1.0f / 30.0f); // warm-up, the first day's chain included
    }
    const uint64_t before = allocationCount();
    int stepsToday = 100;
    for (auto _ : state) {
        if (stepsToday == 470) {
            state.PauseTiming();
            level.setDate(midnight);
            stepsToday = 1;
            state.ResumeTiming();
        }
        level.update(1.0f / 30.0f);
        ++stepsToday;
    }
    state.counters["allocs/call"]
        = static_cast<double>(allocationCount() - before) / static_cast<double>(state.iterations());
    state.counters["days"] = level.getDayCounter();
}
BENCHMARK(BM_LevelStepWithoutDayChange);

} // namespace

BENCHMARK_MAIN();
