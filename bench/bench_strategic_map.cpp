// The strategic map's route searches on the map of Europe:
// - the grid search on the ship grid, per expanded node, with the per-player
//   node rule against the bare grid (goal: at most twice as slow);
// - A* on the graph of the cities, per search (goal: under 20 us, and no
//   allocation after warm-up).
#include "CountedAllocations.h"
#include "PairRatios.h"
#include "ShippedMapFolder.h"

#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "StrategicLevel/map/SLFastPathFinder.h"
#include "foundation/attr/AttributeXml.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The map of Europe in a game folder of its own, loaded once.
struct Europe {
    Europe()
    {
        const Attr::AttributeHandle params = Attr::loadFromXmlFile("Data\\XmlFiles\\GameParams.xml");
        players = std::make_unique<SLPlayersManager>();
        const Attr::AttributeHandle nations = Attr::getChild(params, "Nations");
        for (auto it = Attr::childrenBegin(nations); it != Attr::childrenEnd(nations); ++it) {
            players->addPlayer(it->second->name);
        }
        relations = std::make_unique<CRelationsManager>();
        map = std::make_unique<CStrategicMap>(nullptr, params);
        map->load();
        map->loadSeaPathTable();
        finder = std::make_unique<SLFastPathFinder>();
        finder->setPlayersPassability(&map->getPassabilityMap()->getPlayersPassability());
        finder->buildGraph();
    }
    ~Europe()
    {
        finder.reset();
        map.reset();
    }

    Vector3 at(const char* city) const { return map->getCityManager()->getCity(city)->getFishPos(); }

    ShippedMapFolder folder;
    std::unique_ptr<SLPlayersManager> players;
    std::unique_ptr<CRelationsManager> relations;
    std::unique_ptr<CStrategicMap> map;
    std::unique_ptr<SLFastPathFinder> finder;
};

Europe& europe()
{
    return bench_support::sharedWorld<Europe>();
}

// One ship search from London's harbour to Amsterdam's, per expanded node.
void runShipSearch(benchmark::State& state, AI::Path::CPathFindMap& search)
{
    const Vector3 from = europe().at("London");
    const Vector3 to = europe().at("Amsterdam");
    std::vector<Vector3> path;
    int64_t nodes = 0;
    for (auto _ : state) {
        path.clear();
        benchmark::DoNotOptimize(search.find(from, to, path, true));
        nodes += search.getLastExpanded();
    }
    state.SetItemsProcessed(nodes);
    state.counters["nodes"] = static_cast<double>(search.getLastExpanded());
    state.counters["ns/node"] = benchmark::Counter(static_cast<double>(nodes),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_ShipGridSearchWithNodeRule(benchmark::State& state)
{
    CStrategicPassabilityMap* pass = europe().map->getPassabilityMap();
    pass->resetPlayersPassability();
    runShipSearch(state, pass->getShipGrid().getSearchMap());
}
BENCHMARK(BM_ShipGridSearchWithNodeRule)->Unit(benchmark::kMicrosecond);

void BM_ShipGridSearchBare(benchmark::State& state)
{
    CPassabilityMap& ship = europe().map->getPassabilityMap()->getShipGrid();
    const AI::Path::CPathFindMap& ruled = ship.getSearchMap();
    AI::Path::CPathFindMap& bare = bench_support::sharedWorld<AI::Path::CPathFindMap>();
    bare.init(ship.getCells().data(), ruled.getNodeWidth(), ruled.getNodeDepth(), ruled.getNodeLimit(),
        ship.getWidth(), ship.getHeight(), 1);
    runShipSearch(state, bare);
}
BENCHMARK(BM_ShipGridSearchBare)->Unit(benchmark::kMicrosecond);

// Capital to capital over land and sea, with the per-player table as a
// movement order leaves it.
void BM_CityGraphSearch(benchmark::State& state)
{
    Europe& e = europe();
    SLCityManager* cities = e.map->getCityManager();
    const std::pair<const char*, const char*> trips[] = { { "Paris", "Berlin" }, { "London", "Vienna" },
        { "Madrid", "Petrograd" }, { "Rome", "Constantinople" } };
    std::vector<int32_t> ids;
    ids.reserve(cities->getCitiesCount());
    for (const auto& [from, to] : trips) { // warm-up
        e.finder->findPath(cities->getCity(to), cities->getCity(from), &ids, SLFastPathFinder::LandAndSea);
        ids.clear();
    }
    const uint64_t before = allocationCount();
    size_t trip = 0;
    for (auto _ : state) {
        const auto& [from, to] = trips[trip++ % 4];
        ids.clear();
        benchmark::DoNotOptimize(e.finder->findPath(
            cities->getCity(to), cities->getCity(from), &ids, SLFastPathFinder::LandAndSea));
    }
    state.counters["allocations"] = static_cast<double>(allocationCount() - before);
}
BENCHMARK(BM_CityGraphSearch)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithRatios(
        argc, argv, { { "BM_ShipGridSearchWithNodeRule", "BM_ShipGridSearchBare" } });
}
