// Persons' orders on the small test map, 300 persons each with an approach
// block (a walk to a city watched for a change of owner, then an attack on
// it) renewed when it ends:
// - one step of every person's action queue, over 1000 days of steps (the
//   counter runs on, so the gated steps come as in a game), per person;
// - save plus load of one person with its orders;
// - as the baseline, 300 queues each starting and ending one order a step.
#include "SmallMapFolder.h"
#include "StrategicLevel/actors/SLPersonActionCmds.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPersonOrders.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "StrategicLevel/map/SLFastPathFinder.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/script/ScriptManager.h"
#include "top/catalogue/Catalogue.h"

#include "PairRatios.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kPersons = 300;
// Steps of one game day at the normal speed.
constexpr int kStepsPerDay = 40;
constexpr int kDays = 1000;

struct OrdersWorld {
    OrdersWorld()
    {
        runRegistrationCatalogue();
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        relations = std::make_unique<CRelationsManager>();
        players = std::make_unique<SLPlayersManager>();
        players->addPlayer("Arland");
        players->addPlayer("Borsk");
        players->addPlayer("Neutral");
        relations->addPlayer(2);
        players->setMyPlayerId(0);
        relations->setRelationType(0, 1, rtOpponents);
        relations->setRelationType(1, 0, rtOpponents);
        map = SmallMapFolder::loadMap();
        map->loadSeaPathTable();
        finder = std::make_unique<SLFastPathFinder>();
        finder->setPlayersPassability(&map->getPassabilityMap()->getPlayersPassability());
        finder->buildGraph();
        persons = std::make_unique<SLPersonManager>(Attr::nullAttribute());
        start = map->getCityManager()->getCity("Alba")->getFishPos();
        for (int i = 0; i < kPersons; ++i) {
            SLPerson* person = persons->addPerson(0);
            players->getPlayer(0)->personIds.push_back(person->getId());
            person->setArmyPresence(true, 1, true, 20.0f);
            person->SLMovableGameObject::setPos(start + Vector3(static_cast<float>(i % 10), 0.0f, 0.0f));
            order(person);
        }
    }
    ~OrdersWorld()
    {
        persons.reset();
        finder.reset();
        map.reset();
    }

    // A march to Bria or back to Alba, watched, then an attack.
    void order(SLPerson* person)
    {
        SLCity* target = map->getCityManager()->getCity(person->getId() % 2 == 0 ? "Bria" : "Dova");
        SLPersonOrders::appendApproach(person->getActionQueue(),
            new SLGoToPointActionCmd(target->getFishPos(), person, 20, "bench"), target,
            target->getPlayerId(), new SLAttackCityActionCmd(person, target));
    }

    SmallMapFolder folder;
    Vector3 start;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<CRelationsManager> relations;
    std::unique_ptr<SLPlayersManager> players;
    std::unique_ptr<CStrategicMap> map;
    std::unique_ptr<SLFastPathFinder> finder;
    std::unique_ptr<SLPersonManager> persons;
};

OrdersWorld& world()
{
    return bench_support::sharedWorld<OrdersWorld>();
}

void BM_ActionQueueStep(benchmark::State& state)
{
    OrdersWorld& w = world();
    int32_t step = 0;
    for (auto _ : state) {
        SLPersonManager::setStepCounter(step);
        for (const auto& person : w.persons->getAll()) {
            person->getActionQueue()->update();
            if (person->getActionQueue()->isEmpty()) {
                person->SLMovableGameObject::setPos(w.start);
                w.order(person.get());
            }
        }
        step = (step + 3) % (kDays * kStepsPerDay);
    }
    SLPersonManager::setStepCounter(0);
    state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_ActionQueueStep)->Iterations(kDays* kStepsPerDay / 3)->Unit(benchmark::kMicrosecond);

// The baseline: the same 300 queues holding one finished order each.
void BM_FinishedOrderStep(benchmark::State& state)
{
    std::vector<std::unique_ptr<ObjectCmdQueue<SLPerson>>> queues;
    for (int i = 0; i < kPersons; ++i) {
        queues.push_back(std::make_unique<ObjectCmdQueue<SLPerson>>());
    }
    for (auto _ : state) {
        for (const auto& queue : queues) {
            queue->insertCommand(new SLTargetActionCmd());
            queue->update();
        }
    }
    state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_FinishedOrderStep)->Unit(benchmark::kMicrosecond);

void BM_PersonSaveAndLoad(benchmark::State& state)
{
    OrdersWorld& w = world();
    SLPerson* person = w.persons->getPerson(0);
    for (auto _ : state) {
        const Attr::AttributeHandle parent = Attr::createAttribute("SLPersonManager", Attr::TYPE_OBJECT);
        person->store(parent);
        benchmark::DoNotOptimize(person->restorePerson(Attr::findChild(parent, "Person_0")));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PersonSaveAndLoad)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runWithRatios(argc, argv, {});
}
