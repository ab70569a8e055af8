// The cities' construction. 200 cities of ten nations live 1000 days with
// full queues (three buildings and seven squads each, all long to build);
// reported: the day's cost ("ms/day"), against a 33 ms tick ("of a tick")
// and against the same cities with empty queues ("x empty"). One pass over
// a waiting queue of 100 squad orders that all start is timed per query
// ("us/query") against a pass over the same queue blocked at its front
// ("x blocked").
#include "StrategicLevel/actors/SLBudget.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/construction/SLConstructionStacks.h"
#include "StrategicLevel/construction/SLLocalConstructionStack.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/log/Log.h"
#include "foundation/math/CRandom.h"
#include "foundation/script/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

// With 200 cities and 10 nations, city i is given to nation i % 10, so each nation owns 20 cities.
constexpr int32_t kCities = 200;
constexpr int32_t kNations = 10;
constexpr int32_t kDays = 1000;
constexpr int32_t kWaiting = 100;
constexpr double kTickSeconds = 0.033;

// Builds the attribute XML that World parses. It defines the nations and the cities with
// population 5000 and production speed 100. It adds three buildings with buildTime 200 and one
// Infantry type costing 1 of each resource, with ProductionTime 5000.
std::string gameParamsText()
{
    std::string text = "<root><object name=\"GameParams\"><object name=\"PlayersCampaignDefault\">";
    for (int32_t i = 0; i < kNations; ++i) {
        text += "<object name=\"Nation" + std::to_string(i) + "\"/>";
    }
    text += "</object><object name=\"StrategicCitiesStartParams\">";
    for (int32_t i = 0; i < kCities; ++i) {
        // City13 gets "Nation3": the nation name is taken from i % kNations.
        text += "<object name=\"City" + std::to_string(i) + "\"><string name=\"Nation\" value=\"Nation"
            + std::to_string(i % kNations)
            + "\"/><integer name=\"Population\" value=\"5000\"/><integer name=\"ProductionSpeed\" "
              "value=\"100\"/></object>";
    }
    text += "</object><object name=\"StrategicCityBuildings\">";
    for (int32_t b = 0; b < 3; ++b) {
        text += "<object name=\"Building" + std::to_string(b)
            + "\"><integer name=\"industry\" value=\"1\"/><integer name=\"buildTime\" "
              "value=\"200\"/></object>";
    }
    text += "</object><object name=\"Units\"><object name=\"Infantry\"><integer name=\"IndustryCost\" "
            "value=\"1\"/>"
            "<integer name=\"PopulationCost\" value=\"1\"/><integer name=\"ProductionTime\" value=\"5000\"/>"
            "<integer name=\"SquadSize\" value=\"1\"/></object></object></object></root>";
    return text;
}

struct World {
    World()
    {
        // The seed is a constant, so the idle World and the busy World start from the same random
        // sequence.
        crtSrand(1914);
        QCC::LogCapture quiet; // the cities have no figures here
        squads.loadSquadTypes();
        players.setMyPlayerId(0);
        cities = std::make_unique<SLCityManager>(params, "no-figures.xml");
        cities->applyStartParams();
        for (int32_t id = 0; id < kNations; ++id) {
            // Every nation gets 1e9 of resources 0 and 1, far above the costs of 1 per unit, so
            // budgets play no part in what the queues can start.
            players.getPlayer(id)->getBudget()->addResource(0, 1e9f, 0);
            players.getPlayer(id)->getBudget()->addResource(1, 1e9f, 0);
        }
    }
    void fillQueues()
    {
        for (const auto& city : cities->getCities()) {
            SLLocalConstructionStack* stack = city->getConstructionStack();
            for (int32_t b = 0; b < 3; ++b) {
                stack->orderBuilding("Building" + std::to_string(b));
            }
            // The loop ends only because orderSquad adds to squadQueries. An order that was
            // refused would leave this loop spinning.
            while (stack->squadQueries.size() < SLLocalConstructionStack::kMaxSquadQueries) {
                stack->orderSquad(stack, "Infantry", false);
            }
        }
    }
    double runDays()
    {
        const auto start = std::chrono::steady_clock::now();
        // Days count from 1. Each nation's waiting queue is processed before the cities' daily
        // update of the same day.
        for (int32_t day = 1; day <= kDays; ++day) {
            for (int32_t id = 0; id < kNations; ++id) {
                players.getPlayer(id)->getConstructionStack()->processWaitingQueue();
            }
            cities->dailyUpdate(day);
        }
        // Returns the wall-clock seconds for all kDays days, not a per-day figure.
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // Members initialise in declaration order. That puts params first, before squads and players,
    // which take it. The constructor body runs after all members exist and creates the cities only
    // after the squad types are loaded.
    Attr::AttributeHandle params = Attr::parseAttributeXml(gameParamsText().c_str());
    ScriptMgr::ScriptManager scripts;
    CRelationsManager relations;
    SLSquadManager squads { params, "OptionsDifficulty_Easy" };
    SLPlayersManager players { "CampaignDefault", params };
    std::unique_ptr<SLCityManager> cities;
};

void BM_ThousandDaysOfFullQueues(benchmark::State& state)
{
    double full = 0.0;
    double empty = 0.0;
    // Iterations(1) runs this body once. Each World is built fresh, so the empty run and the full
    // run don't share queue state.
    for (auto _ : state) {
        World idle;
        empty = idle.runDays();
        World busy;
        busy.fillQueues();
        full = busy.runDays();
    }
    // If full is 5 s, perDay is 5 ms. That gives "ms/day" 5 and "of a tick" 5 / 33 ≈ 0.15.
    const double perDay = full / kDays;
    state.counters["ms/day"] = perDay * 1e3;
    state.counters["of a tick"] = perDay / kTickSeconds;
    state.counters["x empty"] = full / empty;
}
BENCHMARK(BM_ThousandDaysOfFullQueues)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WaitingQueuePass(benchmark::State& state)
{
    World world;
    SLPlayer* nation = world.players.getPlayer(1);
    GlobalConstructionStack* waiting = nation->getConstructionStack();
    std::vector<SLCity*> cities;
    nation->getCities(cities);
    // Each call empties the nation's waiting stack and every city's local stack first. Leftovers
    // from the previous pass would otherwise change what processWaitingQueue finds.
    const auto queue = [&](bool blocked) {
        waiting->clear();
        for (const auto& city : cities) {
            city->getConstructionStack()->clear();
        }
        for (int32_t i = 0; i < kWaiting; ++i) {
            // Queries go to the cities in turn: with 20 cities, query 25 lands in city 5. The
            // modulo needs nation 1 to own at least one city.
            SLCity* city = cities[static_cast<size_t>(i) % cities.size()];
            auto* query = static_cast<CSLSquadQuery*>(
                waiting->addQuery("union", city->getConstructionStack(), city, 1.0f, 0.0f));
            // In the blocked case only query 0 names an unknown type. The other 99 are identical
            // to the started case.
            query->Type = blocked && i == 0 ? "NoSuchSquad" : "Infantry";
        }
    };
    const auto pass = [&](bool blocked) {
        double seconds = 0.0;
        constexpr int kPasses = 200;
        // Only processWaitingQueue is inside the clock; the refill by queue() is not timed. The
        // mean is taken over 200 passes.
        for (int i = 0; i < kPasses; ++i) {
            queue(blocked);
            const auto start = std::chrono::steady_clock::now();
            waiting->processWaitingQueue();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        return seconds / kPasses;
    };
    double started = 0.0;
    double blocked = 0.0;
    for (auto _ : state) {
        blocked = pass(true);
        started = pass(false);
    }
    // A started pass of 50 µs over 100 queries gives 0.5 µs per query. "x blocked" divides the
    // started pass by the blocked one.
    state.counters["us/query"] = started / kWaiting * 1e6;
    state.counters["x blocked"] = started / blocked;
}
BENCHMARK(BM_WaitingQueuePass)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
