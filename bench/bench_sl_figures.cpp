// Placing a map figure among 200 others that take every one of the 216
// points of the spiral search around its true position, per placement,
// against a bare loop over the same 216 x 200 distance tests (goal: under
// 100 us a placement, no allocation).
#include "CountedAllocations.h"
#include "PairRatios.h"

#include "StrategicLevel/visuals/SLFishManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kCrowd = 200;
constexpr float kCrowdRadius = 40.0f;
constexpr float kPlacedRadius = 10.0f;
const Vector3 kCentre(2000.0f, 0.0f, -2000.0f);

// 200 figures on the rings of the spiral (50 to 450), so that every candidate
// lies within reach of one of them.
std::vector<Vector3> crowdPositions()
{
    std::vector<Vector3> positions;
    for (int ring = 1; ring <= 9 && static_cast<int>(positions.size()) < kCrowd; ++ring) {
        const float radius = 50.0f * static_cast<float>(ring);
        const int count = std::min(kCrowd - static_cast<int>(positions.size()), 4 + ring * 3);
        for (int k = 0; k < count; ++k) {
            const float angle = 6.2831853f * static_cast<float>(k) / static_cast<float>(count);
            positions.emplace_back(
                kCentre.x + radius * std::sin(angle), 0.0f, kCentre.z - radius * std::cos(angle));
        }
    }
    while (static_cast<int>(positions.size()) < kCrowd) {
        positions.push_back(kCentre);
    }
    return positions;
}

struct Crowd {
    Crowd()
    {
        for (const Vector3& at : crowdPositions()) {
            auto figure = std::make_unique<SLMovableFish>();
            figure->radius = kCrowdRadius + 20.0f;
            figure->pos = at;
            figures.push_back(std::move(figure));
        }
    }
    SLFishManager manager;
    std::vector<std::unique_ptr<SLMovableFish>> figures;
};

void BM_FigurePlacement(benchmark::State& state)
{
    // The crowd stands in the figure manager the placement asks.
    bench_support::sharedWorld<Crowd>();
    SLMovableFish placed;
    placed.radius = kPlacedRadius;
    placed.pos = Vector3(1.0f, 0.0f, 1.0f);
    placed.setPos(kCentre);
    if ((placed.getPos() - placed.getWantedPos()).lengthSquared() > 0.0f
        && placed.getPos() != Vector3(1, 0, 1)) {
        state.SkipWithError("a spiral candidate was free: the crowd does not cover the rings");
        return;
    }
    const uint64_t before = allocationCount();
    for (auto _ : state) {
        placed.setPos(kCentre);
        benchmark::DoNotOptimize(placed.getPos());
    }
    state.counters["allocations"] = static_cast<double>(allocationCount() - before);
    state.counters["us/placement"] = benchmark::Counter(static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_FigurePlacement)->Unit(benchmark::kMicrosecond);

// The same tests as a bare loop: every candidate against every figure.
void BM_FigurePlacementBare(benchmark::State& state)
{
    const std::vector<Vector3> crowd = crowdPositions();
    for (auto _ : state) {
        int taken = 0;
        for (int ring = 1; ring <= 9; ++ring) {
            for (int k = 0; k < 24; ++k) {
                const float angle = 0.2617994f * static_cast<float>(k);
                const Vector3 candidate(kCentre.x - 50.0f * ring * std::sin(angle), 0.0f,
                    kCentre.z - 50.0f * ring * std::cos(angle));
                for (const Vector3& other : crowd) {
                    if ((other - candidate).length() < kCrowdRadius + 20.0f + kPlacedRadius) {
                        ++taken;
                        break;
                    }
                }
            }
        }
        benchmark::DoNotOptimize(taken);
    }
}
BENCHMARK(BM_FigurePlacementBare)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithRatios(argc, argv, { { "BM_FigurePlacement", "BM_FigurePlacementBare" } });
}
