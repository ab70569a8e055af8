// Ownership work on the strategic map. The epidemic pass of 200 cities with
// 50 of them sick (they never recover, so every pass tries to spread from
// each) is timed per pass ("us/pass"), against a 33 ms tick ("of a tick")
// and against the same cities all healthy ("x healthy"). A city captured
// back and forth among 300 persons with three professions each, whose
// radius hooks ask for every profession whether the city is in reach, is
// timed per capture ("us/capture") against the same capture without
// persons ("x no persons").
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLPersonHooks.h"
#include "StrategicLevel/dialogs/SLMessageManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/math/CRandom.h"
#include "foundation/script/ScriptManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr int32_t kCities = 200;
constexpr int32_t kSick = 50;
constexpr int32_t kPersons = 300;
constexpr double kTickSeconds = 0.033;

const char* const kProfessions[] = { "General", "Leader", "Spy" };

void benchProfessions(const SLPerson*, std::vector<std::string>& out)
{
    out.assign(std::begin(kProfessions), std::end(kProfessions));
}

bool benchInRadius(const SLPerson* person, const SLCity* city, const std::string& profession)
{
    const Vector3 offset = const_cast<SLPerson*>(person)->getPos() - city->getPos();
    const float reach = profession == "Spy" ? 400.0f : 250.0f;
    return offset.lengthSquared() < reach * reach;
}

struct Map {
    explicit Map(int32_t persons)
    {
        crtSrand(1914);
        for (const char* nation : { "France", "Germany" }) {
            players.addPlayer(nation);
        }
        players.setMyPlayerId(0);
        for (int32_t i = 0; i < kCities; ++i) {
            SLCity* city = cities.addCity("City" + std::to_string(i), i % 2,
                Vector3(static_cast<float>(i % 20) * 60.0f, 0.0f, static_cast<float>(i / 20) * 60.0f));
            city->getFactors()->population = 1000.0f;
            city->getFactors()->bonus_epidemic = 0.0f;
        }
        for (int32_t i = 0; i < persons; ++i) {
            SLPerson* person = this->persons.addPerson(i % 2);
            person->setPos(
                Vector3(static_cast<float>(i % 30) * 40.0f, 0.0f, static_cast<float>(i / 30) * 60.0f));
            players.getPlayer(i % 2)->personIds.push_back(person->getId());
        }
        SLPersonHooks::get().professions = &benchProfessions;
        SLPersonHooks::get().isCityInRadius = &benchInRadius;
        scripts.doString("function sl_skills_on_city_entry_in_radius(p, c, prof) end "
                         "function sl_skills_on_city_going_out_from_radius(p, c, prof) end");
    }
    ~Map() { SLPersonHooks::reset(); }

    ScriptMgr::ScriptManager scripts;
    CRelationsManager relations;
    SLPlayersManager players { "CampaignDefault", Attr::createAttribute("GameParams", Attr::TYPE_OBJECT) };
    SLPersonManager persons;
    SLCityManager cities;
    SLMessageManager messages; // the news a game posts costs as in a game
};

double timePasses(Map& map, int32_t passes)
{
    const auto start = std::chrono::steady_clock::now();
    for (int32_t day = 1; day <= passes; ++day) {
        map.cities.updateEpidemic(day);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / passes;
}

void BM_EpidemicPassTwoHundredCitiesFiftySick(benchmark::State& state)
{
    constexpr int32_t kPasses = 200;
    cv_ai_slEpidemicBase->setFromString("1");
    cv_ai_slEpidemicRecoverChance->setFromString("1");
    double sick = 0.0;
    double healthy = 0.0;
    for (auto _ : state) {
        Map calm(0);
        healthy = timePasses(calm, kPasses);
        Map plague(0);
        for (int32_t i = 0; i < kSick; ++i) {
            SLCity* city = plague.cities.getCityByIndex(i * (kCities / kSick));
            city->getFactors()->life_quality = 0.0f; // never recovers
            city->startEpidemic(0);
        }
        sick = timePasses(plague, kPasses);
    }
    state.counters["us/pass"] = sick * 1e6;
    state.counters["of a tick"] = sick / kTickSeconds;
    state.counters["x healthy"] = sick / healthy;
}
BENCHMARK(BM_EpidemicPassTwoHundredCitiesFiftySick)->Iterations(1)->Unit(benchmark::kMillisecond);

double timeCaptures(Map& map, int32_t captures)
{
    SLCity* city = map.cities.getCityByIndex(kCities / 2);
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < captures; ++i) {
        city->setPlayer(1 - city->getPlayerId(), SLCity::kCapture);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    map.messages.clear();
    return seconds / captures;
}

void BM_CaptureAmongThreeHundredPersons(benchmark::State& state)
{
    constexpr int32_t kCaptures = 200;
    double crowded = 0.0;
    double empty = 0.0;
    for (auto _ : state) {
        Map nobody(0);
        empty = timeCaptures(nobody, kCaptures);
        Map crowd(kPersons);
        crowded = timeCaptures(crowd, kCaptures);
    }
    state.counters["us/capture"] = crowded * 1e6;
    state.counters["of a tick"] = crowded / kTickSeconds;
    state.counters["x no persons"] = crowded / empty;
}
BENCHMARK(BM_CaptureAmongThreeHundredPersons)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
