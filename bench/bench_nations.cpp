// The nations' daily work over 1000 game days: the 1914 campaign's 14 nations
// with 150 cities and a weekly script timer each, against a baseline of the
// same 1000 days with no nation. Reported: the time per simulated day
// ("ms/day", and "x baseline" against the empty game), and the slowest step
// against the mean step ("slowest/mean"): the round robin is meant to keep a
// day's work spread over its steps.
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/construction/SLCityBuildings.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/GameDate.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/math/CRandom.h"
#include "foundation/script/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kDays = 1000;
constexpr int32_t kCities = 150;
// Half an hour of game time a step: 48 steps a day.
constexpr float kStep = 1.0f / 300.0f;

constexpr const char* kTimerScript = R"(
function bench_income(p)
    local nation = sl_get_player(tonumber(p.id))
    nation:add_industry_ex(12, 'Squads')
    nation:add_resources({ Industry = -4, Science = 3 })
    nation:add_timer('Income' .. sl_bench_day, 7, 'bench_income', p)
end
)";

Attr::AttributeHandle loadCampaign()
{
    // The campaign's includes name their files from the game folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(KELMO_DATA_DIR) / "..");
    Attr::AttributeHandle tree = Attr::loadFromXmlFile("Data/XmlFiles/GameParams.xml");
    std::filesystem::current_path(previous);
    return tree;
}

struct RunFigures {
    double secondsPerDay = 0.0;
    double slowestOverMean = 0.0;
    // The step one in a thousand is slower than, against the mean: the
    // slowest alone is at the mercy of a busy machine.
    double p999OverMean = 0.0;
};

RunFigures runDays(const Attr::AttributeHandle& gameParams, ScriptMgr::ScriptManager& scripts)
{
    crtSrand(1914);
    CStrategicLevel level;
    level.createManagers(gameParams);
    level.createWindows();
    level.setDate(makeDate(1914, 8, 4));
    SLPlayersManager* players = level.getPlayersManager();
    SLCityManager* cities = SLCityManager::getInstance();
    const int32_t nations = players->getPlayersCount();
    if (nations > 0) {
        players->setMyPlayerId(0);
        for (int32_t i = 0; i < kCities; ++i) {
            SLCity* city = cities->addCity("City" + std::to_string(i), i % nations,
                Vector3(static_cast<float>(i % 15) * 40.0f, 0.0f, static_cast<float>(i / 15) * 40.0f));
            city->getFactors()->population = 1000.0f + static_cast<float>(i);
            if (i % 5 == 0) {
                city->getBuildings()->completeBuilding("Shipyard", false);
            }
            if (i < nations) {
                city->getBuildings()->completeBuilding("Residence", false);
            }
        }
        scripts.doString("sl_bench_day = 0 for id, n in pairs(sl_get_players()) do "
                         "n:add_timer('Income', 7, 'bench_income', { id = id }) end");
    }
    // The first day warms up (its first tables and timers); it is not counted.
    while (level.getDayCounter() < 2) {
        level.update(kStep);
    }
    std::vector<double> steps;
    steps.reserve(static_cast<size_t>(kDays) * 50);
    while (level.getDayCounter() < kDays + 2) {
        const auto start = std::chrono::steady_clock::now();
        level.update(kStep);
        steps.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (steps.size() % 48 == 0) {
            scripts.getGlobals().setNumber("sl_bench_day", static_cast<double>(level.getDayCounter()));
        }
    }
    double total = 0.0;
    for (double seconds : steps) {
        total += seconds;
    }
    const double mean = total / static_cast<double>(steps.size());
    std::sort(steps.begin(), steps.end());
    const double p999 = steps[steps.size() * 999 / 1000];
    return { total / kDays, steps.back() / mean, p999 / mean };
}

void BM_ThousandDaysOfNations(benchmark::State& state)
{
    const Attr::AttributeHandle campaign = loadCampaign();
    const Attr::AttributeHandle empty = Attr::createAttribute("GameParams", Attr::TYPE_OBJECT);
    auto scripts = std::make_unique<ScriptMgr::ScriptManager>();
    scripts->doString(kTimerScript);
    RunFigures nations;
    RunFigures baseline;
    for (auto _ : state) {
        baseline = runDays(empty, *scripts);
        nations = runDays(campaign, *scripts);
    }
    state.counters["ms/day"] = nations.secondsPerDay * 1000.0;
    state.counters["baseline ms/day"] = baseline.secondsPerDay * 1000.0;
    state.counters["x baseline"] = nations.secondsPerDay / baseline.secondsPerDay;
    state.counters["slowest/mean"] = nations.slowestOverMean;
    state.counters["p99.9/mean"] = nations.p999OverMean;
}
BENCHMARK(BM_ThousandDaysOfNations)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
