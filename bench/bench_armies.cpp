// Armies at campaign scale: 300 armies of 20 squads of 12 units. Measured
// per squad: a day's upkeep (healing, growth, the limit), and a store plus
// restore of every army with binary units (a save game's round trip),
// against a baseline walk that only reads every unit's health.
#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/math/CRandom.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Each benchmark's figure is divided by kSquads, 300 × 20 = 6,000 squads, so a pass over all
// armies taking 3 ms shows as 0.5 µs per squad.
constexpr int kArmies = 300;
constexpr int kSquadsPerArmy = 20;
constexpr int kSquads = kArmies * kSquadsPerArmy;

constexpr const char* kTypes = R"(<?xml version="1.0" standalone="yes" ?>
<root><object name="GameParams"><object name="PlayersCampaignDefault"><object name="France" /></object>
<object name="Units"><object name="Infantry_France"><string name="Nation" value="France" />
<string name="SLType" value="soldier" /><string name="TableType" value="infantry" />
<integer name="SquadSize" value="12" /><integer name="IndustryCost" value="10" />
<integer name="ProductionTime" value="20" /><float name="Health" value="1" /></object></object></object></root>)";

// The types, one nation and the armies, wounded so that upkeep has work.
class ArmyWorld {
public:
    // Members are built in declaration order, so gameParams exists before players and squads read
    // it; keep it declared first.
    ArmyWorld()
        : gameParams(Attr::parseAttributeXml(kTypes))
        , players("CampaignDefault", gameParams)
        , squads(gameParams, "OptionsDifficulty_Easy")
    {
        // A fixed seed, so every benchmark builds the same wounded armies.
        crtSrand(1);
        // The types must be loaded before addSquads names "Infantry_France".
        squads.loadSquadTypes();
        for (int a = 0; a < kArmies; ++a) {
            auto army = std::make_unique<SLArmy>();
            army->setPlayer(0);
            // The count after the bar matches kSquadsPerArmy; change both together or the
            // per-squad figure no longer matches the work.
            army->addSquads("Infantry_France|20");
            for (SLSquad* squad : army->getSquads()) {
                for (const auto& unit : squad->getUnits()) {
                    // A health of 0.00 to 0.99: a draw of 157 gives 57 × 0.01 = 0.57.
                    unit->Health = static_cast<float>(crtRand() % 100) * 0.01f;
                }
            }
            armies.push_back(std::move(army));
        }
    }

    Attr::AttributeHandle gameParams;
    CRelationsManager relations;
    SLPlayersManager players;
    SLSquadManager squads;
    std::vector<std::unique_ptr<SLArmy>> armies;
};

// The rate counter multiplies 6,000 by the iterations and divides by the elapsed time, giving
// squads per second; kInvert turns that into seconds per squad.
void perSquad(benchmark::State& state)
{
    // Shown as the time one squad takes.
    state.counters["per squad"] = benchmark::Counter(static_cast<double>(kSquads),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BaselineUnitWalk(benchmark::State& state)
{
    // Built before the loop, so the construction is not timed.
    ArmyWorld world;
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto& army : world.armies) {
            for (const SLSquad* squad : army->getSquads()) {
                for (const auto& unit : squad->getUnits()) {
                    sum += unit->Health;
                }
            }
        }
        // Keeps the sum alive so the walk is not optimised away.
        benchmark::DoNotOptimize(sum);
    }
    perSquad(state);
}
BENCHMARK(BM_BaselineUnitWalk);

void BM_ArmyDailyUpkeep(benchmark::State& state)
{
    ArmyWorld world;
    // The world is never rebuilt, so each pass starts from the state the previous pass left.
    for (auto _ : state) {
        for (const auto& army : world.armies) {
            army->dailyUpdate();
        }
    }
    perSquad(state);
}
BENCHMARK(BM_ArmyDailyUpkeep);

void BM_ArmyStoreRestore(benchmark::State& state)
{
    ArmyWorld world;
    // One army reused as the target of every restore, each restore overwriting the last.
    SLArmy copy;
    for (auto _ : state) {
        for (const auto& army : world.armies) {
            // A fresh node per army, so stored data does not pile up across armies or iterations.
            const Attr::AttributeHandle node = Attr::createAttribute("Person", Attr::TYPE_OBJECT);
            army->store(true, node);
            copy.restore(node, true);
        }
        // Reads the last restored army so the round trip cannot be dropped.
        benchmark::DoNotOptimize(copy.getCount());
    }
    perSquad(state);
}
BENCHMARK(BM_ArmyStoreRestore);

} // namespace

BENCHMARK_MAIN();
