// The person manager on the small test map with 150 cities:
// - SLPersonManager::update with 300 persons in the game, 100 of them
//   walking with a profession radius (each step walks every city), per
//   person, against a bare loop over the same distances;
// - SLPersonManager::getPerson of every id against a linear scan.
#include "PairRatios.h"
#include "SmallMapFolder.h"

#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/script/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kPersons = 300;
constexpr int kWalking = 100;
constexpr int kCities = 150;

const char* kProfessions = "<root><object name=\"GameParams\"><object name=\"PersonProfessions\">"
                           "<object name=\"General\"><boolean name=\"IsArmy\" value=\"true\" /></object>"
                           "</object><object name=\"Radiuses\"><object name=\"General\">"
                           "<integer name=\"MinRadius\" value=\"10\" /></object></object></object></root>";

struct PersonsWorld {
    PersonsWorld()
    {
        // Set first, before any person is made and given a profession below.
        cv_ai_slPersonMaxProfessions->setFromString("3");
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        relations = std::make_unique<CRelationsManager>();
        players = std::make_unique<SLPlayersManager>();
        players->addPlayer("Arland");
        players->addPlayer("Borsk");
        relations->addPlayer(1);
        map = SmallMapFolder::loadMap();
        // Towns are added only from the map's own city count up to 150, so a map that already has
        // 150 or more gets none. They sit on a grid 15 wide with 24 between points: town 20 lands
        // at x = 130 + 5 * 24 = 250, z = -10 - 1 * 24 = -34.
        for (int i = map->getCityManager()->getCitiesCount(); i < kCities; ++i) {
            map->getCityManager()->addCity("Town" + std::to_string(i), 0,
                Vector3(130.0f + static_cast<float>(i % 15) * 24.0f, 20.0f,
                    -10.0f - static_cast<float>(i / 15) * 24.0f));
        }
        // The parsed professions are held in the world as long as SLPersonAbilities uses them, and
        // the destructor clears them again.
        params = Attr::parseAttributeXml(kProfessions);
        SLPersonAbilities::setGameParams(params);
        persons = std::make_unique<SLPersonManager>(Attr::nullAttribute());
        // Persons stand on a grid 30 wide, 12 apart in x and 20 in z: person 45 stands at x = 140
        // + 15 * 12 = 320, z = -20 - 1 * 20 = -40.
        for (int i = 0; i < kPersons; ++i) {
            const float x = 140.0f + static_cast<float>(i % 30) * 12.0f;
            const float z = -20.0f - static_cast<float>(i / 30) * 20.0f;
            SLPerson* person = persons->addPerson(0);
            person->getAbilities()->addProfession("General");
            person->setPos(Vector3(x, 0.0f, z));
            // Only the first 100 persons walk, each slowly round a square of side 40 that starts
            // and ends where it stands. The other 200 stand still.
            if (i < kWalking) {
                person->speedFactor = 0.05f;
                person->setPath({ Vector3(x + 40.0f, 0.0f, z), Vector3(x + 40.0f, 0.0f, z - 40.0f),
                    Vector3(x, 0.0f, z - 40.0f), Vector3(x, 0.0f, z) });
            }
        }
    }
    // Persons go first, then the game params they read are cleared, then the map. The remaining
    // members follow in reverse order of declaration.
    ~PersonsWorld()
    {
        persons.reset();
        SLPersonAbilities::setGameParams(Attr::nullAttribute());
        map.reset();
    }

    // Declared first, so it is destroyed last and outlives everything loaded from it.
    SmallMapFolder folder;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<CRelationsManager> relations;
    std::unique_ptr<SLPlayersManager> players;
    std::unique_ptr<CStrategicMap> map;
    Attr::AttributeHandle params;
    std::unique_ptr<SLPersonManager> persons;
};

PersonsWorld& world()
{
    return bench_support::sharedWorld<PersonsWorld>();
}

void BM_PersonManagerUpdate(benchmark::State& state)
{
    PersonsWorld& w = world();
    int32_t step = 0;
    for (auto _ : state) {
        // The counter rises before each update, from 1 on, so no two iterations see the same step.
        SLPersonManager::setStepCounter(++step);
        w.persons->update();
    }
    // The inverted rate over iterations times 300 gives the time per person rather than per whole
    // update.
    state.counters["ns/person"] = benchmark::Counter(static_cast<double>(state.iterations() * kPersons),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_PersonManagerUpdate)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The distances of every walking person to every city, bare.
void BM_PersonManagerUpdateBare(benchmark::State& state)
{
    std::vector<Vector3> cities(kCities);
    std::vector<Vector3> walkers(kWalking);
    for (int i = 0; i < kCities; ++i) {
        cities[i] = Vector3(static_cast<float>(i), 0.0f, -static_cast<float>(i));
    }
    // Kept across iterations and passed to DoNotOptimize, so the distance loop cannot be dropped.
    int inside = 0;
    for (auto _ : state) {
        // Each walker moves 0.05 in x per step, like the walking persons' speed factor, then is
        // tested against all 150 cities: 100 * 150 = 15,000 distances a step.
        for (Vector3& walker : walkers) {
            walker.x += 0.05f;
            for (const Vector3& city : cities) {
                inside += (city - walker).length() <= 60.0f ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_PersonManagerUpdateBare)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_GetPerson(benchmark::State& state)
{
    PersonsWorld& w = world();
    for (auto _ : state) {
        // Each of the 300 ids is looked up once per iteration, the same set as the linear scan
        // below.
        for (int id = 0; id < kPersons; ++id) {
            benchmark::DoNotOptimize(w.persons->getPerson(id));
        }
    }
}
BENCHMARK(BM_GetPerson);

void BM_GetPersonLinear(benchmark::State& state)
{
    PersonsWorld& w = world();
    for (auto _ : state) {
        for (int id = 0; id < kPersons; ++id) {
            SLPerson* found = nullptr;
            // Stops at the first match, so id k costs as many comparisons as its place in getAll,
            // up to 300.
            for (const auto& person : w.persons->getAll()) {
                if (person->getId() == id) {
                    found = person.get();
                    break;
                }
            }
            benchmark::DoNotOptimize(found);
        }
    }
}
BENCHMARK(BM_GetPersonLinear);

} // namespace

int main(int argc, char** argv)
{
    // Each pair puts the game's code over its bare baseline.
    return bench_support::runWithRatios(argc, argv,
        { { "BM_PersonManagerUpdate", "BM_PersonManagerUpdateBare" },
            { "BM_GetPerson", "BM_GetPersonLinear" } });
}
