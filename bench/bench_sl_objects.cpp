// The strategic objects on the small test map:
// - steps of 1,000 walking persons, per person-step, against the bare
//   vector arithmetic of the same steps (goal: no allocation while walking);
// - the per-frame pick of the person under the mouse over 500 persons, per
//   frame, against a bare loop over their positions (goal: under 20 us).
#include "CountedAllocations.h"
#include "PairRatios.h"
#include "SmallMapFolder.h"

#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/control/CSLSelectHelper.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

constexpr int kWalkers = 1000;
constexpr int kPickPersons = 500;
constexpr int kSteps = 2000;

// The small map in a game folder of its own, with two nations.
struct SmallMap {
    SmallMap()
    {
        players = std::make_unique<SLPlayersManager>();
        players->addPlayer("Arland");
        players->addPlayer("Borsk");
        relations = std::make_unique<CRelationsManager>();
        map = std::make_unique<CStrategicMap>(
            nullptr, Attr::loadFromXmlFile("Data/StrategicMap/GameParams.xml"));
        map->load();
        persons = std::make_unique<SLPersonManager>();
    }
    ~SmallMap()
    {
        persons.reset();
        map.reset();
    }

    SmallMapFolder folder;
    std::unique_ptr<SLPlayersManager> players;
    std::unique_ptr<CRelationsManager> relations;
    std::unique_ptr<CStrategicMap> map;
    std::unique_ptr<SLPersonManager> persons;
};

SmallMap& smallMap()
{
    return bench_support::sharedWorld<SmallMap>();
}

// Walkers spread over the land, each on a long round of four corners
// walked slowly enough to last the whole run.
std::vector<SLPerson*> makeWalkers()
{
    SmallMap& m = smallMap();
    std::vector<SLPerson*> walkers;
    for (int i = 0; i < kWalkers; ++i) {
        const float x = 140.0f + static_cast<float>(i % 30) * 12.0f;
        const float z = -20.0f - static_cast<float>(i / 30) * 14.0f;
        // On their own nation's land: a step into a foreign one would stop them.
        SLPerson* person = m.persons->addPerson(0);
        person->setPos(Vector3(x, 0.0f, z));
        person->speedFactor = 0.05f;
        person->setPath({ Vector3(x + 40.0f, 0.0f, z), Vector3(x + 40.0f, 0.0f, z - 40.0f),
            Vector3(x, 0.0f, z - 40.0f), Vector3(x, 0.0f, z) });
        walkers.push_back(person);
    }
    return walkers;
}

void BM_PersonSteps(benchmark::State& state)
{
    static const std::vector<SLPerson*> walkers = makeWalkers();
    for (SLPerson* person : walkers) { // warm-up: figures made, animations set
        person->update();
    }
    const uint64_t before = allocationCount();
    for (auto _ : state) {
        for (SLPerson* person : walkers) {
            person->update();
        }
    }
    state.counters["allocations"] = static_cast<double>(allocationCount() - before);
    state.SetItemsProcessed(state.iterations() * kWalkers);
    state.counters["ns/person-step"] = benchmark::Counter(static_cast<double>(state.iterations() * kWalkers),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_PersonSteps)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

// The same steps as bare arithmetic: toward the next point, one step along.
void BM_PersonStepsBare(benchmark::State& state)
{
    std::vector<Vector3> positions(kWalkers);
    std::vector<Vector3> targets(kWalkers);
    for (int i = 0; i < kWalkers; ++i) {
        positions[i] = Vector3(static_cast<float>(i), 0.0f, 0.0f);
        targets[i] = Vector3(static_cast<float>(i) + 40.0f, 0.0f, -40.0f);
    }
    for (auto _ : state) {
        for (int i = 0; i < kWalkers; ++i) {
            Vector3 d(targets[i].x - positions[i].x, 0.0f, targets[i].z - positions[i].z);
            d.normalize();
            positions[i] = positions[i] + d * 0.05f;
        }
        benchmark::DoNotOptimize(positions.data());
    }
    state.SetItemsProcessed(state.iterations() * kWalkers);
}
BENCHMARK(BM_PersonStepsBare)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

// 500 persons of two nations; the mouse over empty ground, so every figure is tried.
void BM_PersonPickPerFrame(benchmark::State& state)
{
    SmallMap& m = smallMap();
    static bool made = false;
    if (!made) {
        for (int i = 0; i < kPickPersons; ++i) {
            SLPerson* person = m.persons->addPerson(i % 2);
            person->SLMovableGameObject::setPos(Vector3(140.0f + static_cast<float>(i % 25) * 14.0f, 0.0f,
                -300.0f - static_cast<float>(i / 25) * 10.0f));
            m.players->getPlayer(i % 2)->personIds.push_back(person->getId());
        }
        made = true;
    }
    g_lastPickedMapPoint = Vector3(5000.0f, 0.0f, 5000.0f);
    const uint64_t before = allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CSLSelectHelper::getPersonUnderCursor(nullptr, true));
    }
    state.counters["allocations"] = static_cast<double>(allocationCount() - before);
}
BENCHMARK(BM_PersonPickPerFrame)->Unit(benchmark::kMicrosecond);

void BM_PersonPickBare(benchmark::State& state)
{
    std::vector<Vector3> figures(kPickPersons);
    for (int i = 0; i < kPickPersons; ++i) {
        figures[i] = Vector3(static_cast<float>(i), 0.0f, -300.0f);
    }
    const Vector3 probe(5000.0f, 0.0f, 5000.0f);
    for (auto _ : state) {
        const Vector3* found = nullptr;
        for (const Vector3& figure : figures) {
            if ((figure - probe).lengthSquared() < 100.0f * 100.0f) {
                found = &figure;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PersonPickBare)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithRatios(argc, argv,
        { { "BM_PersonSteps", "BM_PersonStepsBare" }, { "BM_PersonPickPerFrame", "BM_PersonPickBare" } });
}
