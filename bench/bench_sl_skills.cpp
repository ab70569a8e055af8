// A skill used on a city the person cannot walk to, on the small test map:
// - SLPersonAbilities::createApplySkillBonusActionForCity at its worst (the
//   city and every substitute point unreachable: 12 points on each ring of
//   a radius of 400, eight rings), per call,
// - against one path query of the same person (SLPerson::hasFastPath).
#include "PairRatios.h"
#include "SmallMapFolder.h"

#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "StrategicLevel/map/SLFastPathFinder.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/script/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds one small-map world shared by both benchmarks, with a single person who has the Leader
// profession and its Rally skill. The skill benchmark times a skill-bonus action aimed at a city
// added far out at sea; the other times one fast-path query from the person to another city. The
// constructor loads the cvars and game params before the profession and skill are added. The
// destructor drops the persons before it clears the params, and clears them before it frees the
// finder and map. main runs the two benchmarks as a ratio pair.
const char* kSkills
    = "<root><object name=\"GameParams\"><object name=\"PersonProfessions\">"
      "<object name=\"Leader\" /></object><object name=\"PersonSkills\"><object name=\"Rally\">"
      "<string name=\"Profession\" value=\"Leader\" /></object></object></object></root>";

struct SkillWorld {
    SkillWorld()
    {
        cv_ai_slPersonMaxProfessions->setFromString("3");
        cv_ai_slPersonSkillMax->setFromString("3");
        // Same 400 as the substituteRings call that fills the rings counter at the end of the
        // skill benchmark; change both together.
        cv_ai_slPersonProfessionZeroRad->setFromString("400");
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        relations = std::make_unique<CRelationsManager>();
        players = std::make_unique<SLPlayersManager>();
        players->addPlayer("Arland");
        players->addPlayer("Borsk");
        relations->addPlayer(1);
        map = SmallMapFolder::loadMap();
        finder = std::make_unique<SLFastPathFinder>();
        finder->setPlayersPassability(&map->getPassabilityMap()->getPlayersPassability());
        finder->buildGraph();
        params = Attr::parseAttributeXml(kSkills);
        // Must come before addProfession and addSkill, because "Leader" and "Rally" are defined
        // only by the kSkills tree.
        SLPersonAbilities::setGameParams(params);
        persons = std::make_unique<SLPersonManager>(Attr::nullAttribute());
        person = persons->addPerson(0);
        person->getAbilities()->addProfession("Leader");
        person->getAbilities()->addSkill("Leader", "Rally");
        const Vector3 home = map->getCityManager()->getCity("Alba")->getFishPos();
        // The qualified call runs the base-class setPos, even if SLPerson hides or overrides it.
        person->SLMovableGameObject::setPos(home);
        reachable = map->getCityManager()->getCity("Bria")->getFishPos();
        // Far out in the sea, where no ring reaches land.
        target = map->getCityManager()->addCity("Deep", 1, Vector3(-4000.0f, 0.0f, 4000.0f));
    }
    ~SkillWorld()
    {
        // Persons go first, while the game params and map they were built against still exist.
        persons.reset();
        SLPersonAbilities::setGameParams(Attr::nullAttribute());
        finder.reset();
        map.reset();
    }

    // Declared first, so it is constructed before the map loads and destroyed after every other
    // member.
    SmallMapFolder folder;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<CRelationsManager> relations;
    std::unique_ptr<SLPlayersManager> players;
    std::unique_ptr<CStrategicMap> map;
    std::unique_ptr<SLFastPathFinder> finder;
    Attr::AttributeHandle params;
    std::unique_ptr<SLPersonManager> persons;
    SLPerson* person = nullptr;
    SLCity* target = nullptr;
    Vector3 reachable;
};

SkillWorld& world()
{
    return bench_support::sharedWorld<SkillWorld>();
}

void BM_SkillApproachUnreachableCity(benchmark::State& state)
{
    SkillWorld& w = world();
    // An untimed check: a non-null action means the far city was reachable, so the loop would not
    // time the worst case.
    if (w.person->getAbilities()->createApplySkillBonusActionForCity(w.target, "Rally", "f")) {
        state.SkipWithError("the city was reachable: no worst case");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            w.person->getAbilities()->createApplySkillBonusActionForCity(w.target, "Rally", "f"));
    }
    // Reports how many rings a radius of 400 yields, so the time per call can be read per ring.
    state.counters["rings"] = static_cast<double>(SLPersonAbilities::substituteRings(400).size());
}
BENCHMARK(BM_SkillApproachUnreachableCity)->Unit(benchmark::kMicrosecond);

void BM_OnePathQuery(benchmark::State& state)
{
    SkillWorld& w = world();
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.person->hasFastPath(w.person->getPos(), w.reachable, 2));
    }
}
BENCHMARK(BM_OnePathQuery)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithRatios(
        argc, argv, { { "BM_SkillApproachUnreachableCity", "BM_OnePathQuery" } });
}
