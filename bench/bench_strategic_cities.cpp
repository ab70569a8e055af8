// The cities' day and the figures' flashing. 200 cities of ten nations, each
// with an agent and a running timer, live 1000 days; reported: the day's
// cost per city ("us/city-day"), the whole pass against a 33 ms tick ("of a
// tick", the goal: well inside it) and against a baseline of the same cities
// without owners ("x ownerless"). The flashing of 200 blinking figures is
// timed per frame ("us/frame") against the same figures at rest.
#include "StrategicLevel/actors/SLBudget.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "foundation/math/CRandom.h"
#include "foundation/script/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr int32_t kCities = 200;
constexpr int32_t kNations = 10;
constexpr int32_t kDays = 1000;
constexpr double kTickSeconds = 0.033;

struct World {
    explicit World(bool owned)
    {
        crtSrand(1914);
        for (int32_t i = 0; i < kNations; ++i) {
            players.addPlayer("Nation" + std::to_string(i));
        }
        players.setMyPlayerId(0);
        for (int32_t i = 0; i < kCities; ++i) {
            SLCity* city = cities.addCity("City" + std::to_string(i), owned ? i % kNations : -1,
                Vector3(static_cast<float>(i % 20) * 40.0f, 0.0f, static_cast<float>(i / 20) * 40.0f));
            city->getFactors()->population = 500.0f + static_cast<float>(i * 10);
            city->addAgent((i + 1) % kNations);
            city->addTimer("Bench_" + std::to_string(i), i % kNations, 1000000, "", LuaPlus::LuaObject());
        }
    }

    // Seconds of the whole run of days.
    double runDays()
    {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t day = 1; day <= kDays; ++day) {
            cities.dailyUpdate(day);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    ScriptMgr::ScriptManager scripts;
    CRelationsManager relations;
    SLPlayersManager players { "CampaignDefault", Attr::createAttribute("GameParams", Attr::TYPE_OBJECT) };
    SLCityManager cities;
};

void BM_ThousandDaysOfTwoHundredCities(benchmark::State& state)
{
    double owned = 0.0;
    double ownerless = 0.0;
    for (auto _ : state) {
        World baseline(false);
        ownerless = baseline.runDays();
        World world(true);
        owned = world.runDays();
    }
    const double perDay = owned / kDays;
    state.counters["us/city-day"] = perDay / kCities * 1e6;
    state.counters["of a tick"] = perDay / kTickSeconds;
    state.counters["x ownerless"] = owned / ownerless;
}
BENCHMARK(BM_ThousandDaysOfTwoHundredCities)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FlashingPerFrame(benchmark::State& state)
{
    constexpr int kFrames = 10000;
    World world(true);
    const auto frames = [&world](uint32_t firstTick) {
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < kFrames; ++frame) {
            // 30 frames a second.
            world.cities.updateFlashing(firstTick + static_cast<uint32_t>(frame) * 33u);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kFrames;
    };
    double resting = 0.0;
    double blinking = 0.0;
    for (auto _ : state) {
        resting = frames(0);
        for (const auto& city : world.cities.getCities()) {
            city->setFlashing(true, 0);
        }
        blinking = frames(0);
    }
    state.counters["us/frame"] = blinking * 1e6;
    state.counters["x resting"] = blinking / resting;
    state.counters["of a tick"] = blinking / kTickSeconds;
}
BENCHMARK(BM_FlashingPerFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
