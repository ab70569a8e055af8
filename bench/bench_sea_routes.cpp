// The maker of the shipped sea-route table on the map of Europe: every
// ordered pair of the campaign's cities against the baseline of one
// breadth-first walk over the ship grid per port (goal: at most 10 times it).
#include "PairRatios.h"
#include "SeaRouteMaker.h"
#include "ShippedMapFolder.h"

#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "foundation/attr/AttributeXml.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

namespace {

// The shipped map in a game folder of its own, loaded once as the table's
// tool loads it.
struct ShippedMap {
    ShippedMap()
    {
        map = std::make_unique<CStrategicMap>(
            nullptr, Attr::loadFromXmlFile("Data\\XmlFiles\\GameParams.xml"));
        map->load();
        map->getPassabilityMap()->resetPlayersPassability();
    }
    ShippedMapFolder folder;
    std::unique_ptr<CStrategicMap> map;
};

ShippedMap& shipped()
{
    return bench_support::sharedWorld<ShippedMap>();
}

void BM_MakeSeaRouteTable(benchmark::State& state)
{
    CStrategicMap& map = *shipped().map;
    size_t routes = 0;
    for (auto _ : state) {
        const SLSeaRouteTable table = SeaRouteMaker::makeRoutes(map);
        routes = 0;
        for (const auto& row : table) {
            for (const auto& route : row) {
                routes += route != nullptr ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(routes);
    }
    state.counters["routes"] = static_cast<double>(routes);
}
BENCHMARK(BM_MakeSeaRouteTable)->Unit(benchmark::kMillisecond);

// One plain breadth-first walk (eight neighbours) over the open cells from
// the cell of every city whose cell is open: the ports.
void BM_BreadthFirstPerPort(benchmark::State& state)
{
    CStrategicMap& map = *shipped().map;
    AI::Path::CPathFindMap& grid = map.getPassabilityMap()->getShipGrid().getSearchMap();
    const int32_t width = grid.getWidth();
    const int32_t height = grid.getHeight();
    std::vector<uint8_t> open(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            open[static_cast<size_t>(c + r * width)] = grid.isNodePassable(c, r) ? 1 : 0;
        }
    }
    std::vector<int32_t> starts;
    for (const Vector3& at : map.getCityPositions()) {
        int32_t c = 0;
        int32_t r = 0;
        if (grid.nodeAt(at, c, r) && open[static_cast<size_t>(c + r * width)] != 0) {
            starts.push_back(c + r * width);
        }
    }
    std::vector<int32_t> depth(open.size());
    std::deque<int32_t> todo;
    for (auto _ : state) {
        for (const int32_t start : starts) {
            std::fill(depth.begin(), depth.end(), -1);
            depth[static_cast<size_t>(start)] = 0;
            todo.assign(1, start);
            while (!todo.empty()) {
                const int32_t node = todo.front();
                todo.pop_front();
                const int32_t c = node % width;
                const int32_t r = node / width;
                for (int32_t dr = -1; dr <= 1; ++dr) {
                    for (int32_t dc = -1; dc <= 1; ++dc) {
                        const int32_t nc = c + dc;
                        const int32_t nr = r + dr;
                        if (nc < 0 || nr < 0 || nc >= width || nr >= height) {
                            continue;
                        }
                        const size_t next = static_cast<size_t>(nc + nr * width);
                        if (open[next] != 0 && depth[next] < 0) {
                            depth[next] = depth[static_cast<size_t>(node)] + 1;
                            todo.push_back(static_cast<int32_t>(next));
                        }
                    }
                }
            }
        }
        benchmark::DoNotOptimize(depth.data());
    }
    state.counters["ports"] = static_cast<double>(starts.size());
}
BENCHMARK(BM_BreadthFirstPerPort)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithRatios(argc, argv, { { "BM_MakeSeaRouteTable", "BM_BreadthFirstPerPort" } });
}
