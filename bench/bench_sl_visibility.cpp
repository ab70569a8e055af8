// Who sees whom on the small test map, and the spies' daily search:
// - SLPersonManager::updateVisibilityForMyPlayer with 300 persons of 14
//   nations against the same with 100 persons: every foreign person is
//   measured against every person of the human side, so three times the
//   persons may cost up to nine times the time;
// - the daily search of 40 spies, half of each of two nations, standing on
//   neutral ground inside each other's radius.
#include "PairRatios.h"
#include "SmallMapFolder.h"

#include "StrategicLevel/actors/SLEspionage.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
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
#include <string>

namespace {

constexpr int kNations = 14;
constexpr int kSpies = 40;

const char* kProfessions = "<root><object name=\"GameParams\"><object name=\"PersonProfessions\">"
                           "<object name=\"General\"><boolean name=\"IsArmy\" value=\"false\" /></object>"
                           "<object name=\"Spy\"><boolean name=\"IsArmy\" value=\"false\" /></object>"
                           "</object></object></root>";

// The small map with 14 nations (Arland the human one) and a person manager.
struct VisibilityWorld {
    VisibilityWorld()
    {
        cv_ai_slPersonMaxProfessions->setFromString("3");
        cv_ai_slPersonProfessionZeroRad->setFromString("20");
        cv_ai_slPersonProfessionKRad->setFromString("10");
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        relations = std::make_unique<CRelationsManager>();
        players = std::make_unique<SLPlayersManager>();
        for (const char* nation : { "Arland", "Borsk", "Neutral" }) {
            players->addPlayer(nation);
        }
        for (int i = 3; i < kNations; ++i) {
            players->addPlayer("Nation" + std::to_string(i));
        }
        for (int i = 0; i < kNations; ++i) {
            relations->addPlayer(i);
        }
        players->setMyPlayerId(0);
        // Two allies watch for Arland.
        for (int ally : { 3, 4 }) {
            relations->setRelationType(0, ally, rtAllies);
            relations->setRelationType(ally, 0, rtAllies);
        }
        map = SmallMapFolder::loadMap();
        params = Attr::parseAttributeXml(kProfessions);
        SLPersonAbilities::setGameParams(params);
    }
    ~VisibilityWorld()
    {
        persons.reset();
        SLPersonAbilities::setGameParams(Attr::nullAttribute());
        map.reset();
    }

    // `count` persons over the map, nation by turn; every seventh is a
    // general of the human side or its allies.
    void placePersons(int count)
    {
        persons = std::make_unique<SLPersonManager>(Attr::nullAttribute());
        for (int i = 0; i < kNations; ++i) {
            players->getPlayer(i)->personIds.clear();
        }
        for (int i = 0; i < count; ++i) {
            const int nation = i % kNations;
            SLPerson* person = persons->addPerson(nation);
            person->setPos(Vector3(140.0f + static_cast<float>(i % 25) * 14.0f, 0.0f,
                -20.0f - static_cast<float>(i / 25) * 20.0f));
            players->getPlayer(nation)->personIds.push_back(person->getId());
            if (nation == 0 || nation == 3 || nation == 4) {
                person->getAbilities()->addProfession("General");
                person->getAbilities()->setProfessionLevel("General", 2);
            }
        }
    }

    // Spies of Arland and Borsk, in pairs, on Esta's neutral ground.
    void placeSpies()
    {
        persons = std::make_unique<SLPersonManager>(Attr::nullAttribute());
        for (int i = 0; i < kNations; ++i) {
            players->getPlayer(i)->personIds.clear();
        }
        const Vector3 esta = map->getCityManager()->getCity("Esta")->getFishPos();
        for (int i = 0; i < kSpies; ++i) {
            const int nation = i % 2;
            SLPerson* spy = persons->addPerson(nation);
            spy->setPos(
                esta + Vector3(static_cast<float>(i % 5) - 2.0f, 0.0f, static_cast<float>(i / 5) - 4.0f));
            players->getPlayer(nation)->personIds.push_back(spy->getId());
            spy->getAbilities()->addProfession("Spy");
            spy->getAbilities()->setProfessionLevel("Spy", 2);
            spies.push_back(spy);
        }
    }

    SmallMapFolder folder;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<CRelationsManager> relations;
    std::unique_ptr<SLPlayersManager> players;
    std::unique_ptr<CStrategicMap> map;
    Attr::AttributeHandle params;
    std::unique_ptr<SLPersonManager> persons;
    std::vector<SLPerson*> spies;
};

VisibilityWorld& world()
{
    return bench_support::sharedWorld<VisibilityWorld>();
}

void runVisibility(benchmark::State& state, int count)
{
    VisibilityWorld& w = world();
    w.placePersons(count);
    for (auto _ : state) {
        w.persons->updateVisibilityForMyPlayer();
    }
    state.counters["persons"] = count;
}

void BM_VisibilityFor300(benchmark::State& state)
{
    runVisibility(state, 300);
}
BENCHMARK(BM_VisibilityFor300)->Unit(benchmark::kMicrosecond);

void BM_VisibilityFor100(benchmark::State& state)
{
    runVisibility(state, 100);
}
BENCHMARK(BM_VisibilityFor100)->Unit(benchmark::kMicrosecond);

// Every spy's daily search once.
void BM_DailySpySearch(benchmark::State& state)
{
    VisibilityWorld& w = world();
    w.spies.clear();
    w.placeSpies();
    for (auto _ : state) {
        for (SLPerson* spy : w.spies) {
            spy->getAbilities()->getSpyAbility()->searchForSpies();
        }
    }
    state.counters["spies"] = kSpies;
}
BENCHMARK(BM_DailySpySearch)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithRatios(argc, argv, { { "BM_VisibilityFor300", "BM_VisibilityFor100" } });
}
