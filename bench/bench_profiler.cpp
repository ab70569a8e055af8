// Cost of profiler scopes against an empty loop, and of findCVar over the
// whole catalogue against a hash-map look-up of the same names. Compare the
// times within one run: the machines are shared and noisy.
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/profiler/Profiler.h"

#include <benchmark/benchmark.h>

#include <string_view>
#include <unordered_map>

namespace {

void BM_EmptyLoop(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EmptyLoop);

// Parent null: the scope only moves the current sample and compares.
void BM_UnmeasuredScope(benchmark::State& state)
{
    static ProfileSample* sample = Profiler::createSample("bench unmeasured");
    Profiler::setParent(nullptr);
    for (auto _ : state) {
        ProfileScope scope(sample);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UnmeasuredScope);

// Parent "frame" and no scope open: every scope is measured (two counter reads).
void BM_MeasuredScope(benchmark::State& state)
{
    static ProfileSample* sample = Profiler::createSample("bench measured");
    Profiler::setParent(&Profiler::frameSample());
    Profiler::beginFrame();
    for (auto _ : state) {
        ProfileScope scope(sample);
        benchmark::ClobberMemory();
    }
    Profiler::endFrame();
    Profiler::setParent(nullptr);
}
BENCHMARK(BM_MeasuredScope);

void BM_FindCVarWholeCatalogue(benchmark::State& state)
{
    const auto catalogue = cvarCatalogue();
    for (auto _ : state) {
        for (const CVarDefinition& row : catalogue) {
            benchmark::DoNotOptimize(findCVar(row.name));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(catalogue.size()));
}
BENCHMARK(BM_FindCVarWholeCatalogue);

void BM_HashMapWholeCatalogue(benchmark::State& state)
{
    const auto catalogue = cvarCatalogue();
    std::unordered_map<std::string_view, CVar*> map;
    for (const CVarDefinition& row : catalogue) {
        map.emplace(row.name, *row.record);
    }
    for (auto _ : state) {
        for (const CVarDefinition& row : catalogue) {
            benchmark::DoNotOptimize(map.find(row.name));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(catalogue.size()));
}
BENCHMARK(BM_HashMapWholeCatalogue);

} // namespace

BENCHMARK_MAIN();
