// Orders over the 1914 campaign on the map of Europe: a general sent from
// Paris against Metz at war marches there and the battle comes; a march to
// Corsica goes through a port; the orders of every person of the table
// of 300 persons come back unchanged from a save.
#include "StrategicLevel/actors/SLAIActionCmds.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPersonOrders.h"
#include "StrategicLevel/actors/SLPersonSeaRoute.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/control/SLConfirmations.h"
#include "StrategicLevel/map/StrategicMapFixture.h"
#include "battle/CBattleManager.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/script/ScriptManager.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace orders_run_test {

// Fixture for the Europe campaign with France as the human player. SetUp keeps a fixed order: the
// map loads after the cities take their start parameters, routes are made only from the loaded
// map, and the person manager is built after the ability parameters and squad types are in place.
class OrdersCampaignRun : public testing_support::StrategicMapFixture {
protected:
    void SetUp() override
    {
        // Emplaced before the limit is set to 3, so the value it holds is the one in force before
        // this test.
        maxProfessions.emplace(cv_ai_slPersonMaxProfessions);
        cv_ai_slPersonMaxProfessions->setFromString("3");
        useEurope();
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        relations = std::make_unique<CRelationsManager>();
        players = std::make_unique<SLPlayersManager>("CampaignDefault", params);
        map = std::make_unique<CStrategicMap>(nullptr, params);
        map->getCityManager()->applyStartParams();
        // An assertion here ends SetUp, so routes, players and persons are never built over a map
        // that failed to load.
        ASSERT_TRUE(map->load());
        makeRoutes();
        france = players->getPlayerIdByNation("France");
        germany = players->getPlayerIdByNation("Germany");
        ASSERT_TRUE(players->setMyPlayerId(france));
        // The ability parameters are static, which is why TearDown sets them back to the null
        // attribute for later tests.
        SLPersonAbilities::setGameParams(params);
        squads = std::make_unique<SLSquadManager>(params, "OptionsDifficulty_Normal");
        squads->loadSquadTypes();
        persons = std::make_unique<SLPersonManager>(params);
        // Questions asked to the player are counted from zero in each test.
        clearControlBoxes();
        // The battle manager is shared, so the last city and attacker are cleared here; otherwise
        // a battle from an earlier test could satisfy the Metz checks.
        battles = CBattleManager::current();
        battles->lastCity = nullptr;
        battles->lastAttacker = nullptr;
    }

    void TearDown() override
    {
        // The step counter is static; setting it back to 0 keeps a later test from starting
        // mid-game.
        SLPersonManager::setStepCounter(0);
        persons.reset();
        squads.reset();
        SLPersonAbilities::setGameParams(Attr::nullAttribute());
        scripts.reset();
        testing_support::StrategicMapFixture::TearDown();
    }

    // Takes a person of the table by name and ties him to the nation both ways: the person's
    // player and the player's list of person ids. A missing name fails the expectation and returns
    // null, so callers assert on the result.
    SLPerson* hire(const std::string& name, int32_t nation, const std::string& at)
    {
        SLPerson* person = persons->getPersonByName(name);
        EXPECT_NE(person, nullptr) << name;
        if (person == nullptr) {
            return nullptr;
        }
        person->setPlayer(players->getPlayer(nation));
        players->getPlayer(nation)->personIds.push_back(person->getId());
        // The qualified call runs the base class version of setPos, not any override in SLPerson.
        person->SLMovableGameObject::setPos(city(at)->getFishPos());
        person->getFish();
        return person;
    }

    // Steps the persons until the person has no orders left.
    void runOrders(SLPerson* person, int32_t most)
    {
        // Steps are numbered from 1, so each update sees a new step. The loop stops at the first
        // empty queue or after `most` updates, for example 60000.
        for (int32_t step = 1; step <= most && !person->getActionQueue()->isEmpty(); ++step) {
            SLPersonManager::setStepCounter(step);
            persons->update();
        }
        SLPersonManager::setStepCounter(0);
    }

    std::optional<testing_support::SavedCVar> maxProfessions;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<SLSquadManager> squads;
    std::unique_ptr<SLPersonManager> persons;
    CBattleManager* battles = nullptr;
    int32_t france = -1;
    int32_t germany = -1;
};

TEST_F(OrdersCampaignRun, AGeneralSentAgainstMetzAtWarMarchesAndTheBattleComes)
{
    // The attack order needs France and Germany at war; the relation is set in both directions at
    // -100.
    relations->setRelationTypeMutual(france, germany, rtOpponents, -100.0f);
    SLPerson* joffre = hire("Joffre", france, "Paris");
    ASSERT_NE(joffre, nullptr);
    ASSERT_TRUE(joffre->getArmy()->addSquads("Infantry_France|6"));
    ASSERT_GE(joffre->getMaxArmyRadius(), 0);
    ASSERT_TRUE(joffre->addAttackCityAction(city("Metz")));
    runOrders(joffre, 60000);
    EXPECT_TRUE(joffre->getActionQueue()->isEmpty());
    EXPECT_EQ(battles->lastCity, city("Metz"));
    EXPECT_EQ(battles->lastAttacker, joffre);
    // He ends within his army radius of Metz, plus one unit of slack.
    EXPECT_LT((joffre->getPos() - city("Metz")->getFishPos()).length(),
        static_cast<float>(joffre->getMaxArmyRadius()) + 1.0f);
}

TEST_F(OrdersCampaignRun, AMarchOverTheSeaGoesThroughAPort)
{
    SLPerson* joffre = hire("Joffre", france, "Marseille");
    ASSERT_NE(joffre, nullptr);
    const Vector3 ajaccio = city("Ajaccio")->getFishPos();
    // No war is set here: this is a plain march, not an attack.
    joffre->getActionQueue()->insertCommand(new SLGoToPointForAIActionCmd(ajaccio, joffre, 30, "test"));
    bool sailed = false;
    for (int32_t step = 1; step <= 60000 && !joffre->getActionQueue()->isEmpty(); ++step) {
        SLPersonManager::setStepCounter(step);
        persons->update();
        // Latched, because he is back ashore by the time the loop ends; it records that he was at
        // sea on at least one step.
        sailed = sailed || joffre->isAtSea();
    }
    EXPECT_TRUE(sailed);
    EXPECT_TRUE(joffre->getActionQueue()->isEmpty());
    EXPECT_EQ(joffre->getZoneCity(), city("Ajaccio"));
}

TEST_F(OrdersCampaignRun, EveryPersonsOrdersComeBackUnchangedFromASave)
{
    relations->setRelationTypeMutual(france, germany, rtOpponents, -100.0f);
    // The table's persons and, up to 300, persons of no row.
    while (persons->getAll().size() < 300) {
        persons->addPerson(-1);
    }
    int32_t ordered = 0;
    for (const auto& person : persons->getAll()) {
        // Even positions go to France and odd ones to Germany, so 300 persons split 150 and 150.
        const int32_t nation = ordered % 2 == 0 ? france : germany;
        SLPerson* hired = person.get();
        hired->setPlayer(players->getPlayer(nation));
        players->getPlayer(nation)->personIds.push_back(hired->getId());
        hired->SLMovableGameObject::setPos(city(nation == france ? "Paris" : "Berlin")->getFishPos());
        hired->getFish();
        // Long marches at home, as persons without squads stay off enemy ground.
        SLCity* target = city(nation == france ? "Bordeaux" : "Hamburg");
        SLPersonOrders::appendApproach(hired->getActionQueue(),
            new SLGoToPointActionCmd(target->getFishPos(), hired, 30, "test"), target, target->getPlayerId(),
            new SLAttackCityActionCmd(hired, target));
        hired->getActionQueue()->insertCommand(new SLRemoveTaskAICmd(hired));
        ++ordered;
    }
    ASSERT_EQ(ordered, 300);
    // The orders of a game some way on: started and under way.
    for (int32_t step = 0; step < 90; ++step) {
        // Steps 8000 to 8089 stand for a game some way on; 90 updates start every march without
        // finishing it.
        SLPersonManager::setStepCounter(200 * 40 + step);
        persons->update();
    }
    int32_t underWay = 0;
    for (const auto& person : persons->getAll()) {
        underWay += person->getActionQueue()->isEmpty() ? 0 : 1;
    }
    // All 300 still hold orders, so the save below contains commands that are under way.
    EXPECT_EQ(underWay, 300);
    // Writes the tree to a file in the working directory and reads the text back, so the
    // comparison is between the XML text of the two saves.
    const auto xmlOf = [](const Attr::AttributeHandle& tree, const char* path) {
        EXPECT_TRUE(Attr::saveToXmlFile(path, tree, false, true));
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const Attr::AttributeHandle first = Attr::createAttribute("Save", Attr::TYPE_OBJECT);
    persons->store(first);
    const std::string before = xmlOf(first, "first.xml");
    for (const auto& person : persons->getAll()) {
        // Stopping every person first means the second save can only reflect what the restore
        // rebuilt, not queues left over from before.
        person->stop();
    }
    ASSERT_TRUE(persons->restore(first));
    const Attr::AttributeHandle second = Attr::createAttribute("Save", Attr::TYPE_OBJECT);
    persons->store(second);
    const std::string after = xmlOf(second, "second.xml");
    // The first position where the two texts differ; it is the end of both when they are equal.
    const auto differ = std::mismatch(before.begin(), before.end(), after.begin(), after.end());
    // The message shows up to 400 characters before the difference and 200 after it in the first
    // save, then 200 characters of the second. The min clamps keep the window inside the string; a
    // difference at offset 100, for example, starts the window at 0.
    EXPECT_TRUE(after == before) << "first difference at\n"
                                 << std::string(differ.first
                                            - std::min<std::ptrdiff_t>(400, differ.first - before.begin()),
                                        differ.first
                                            + std::min<std::ptrdiff_t>(200, before.end() - differ.first))
                                 << "\n---\n"
                                 << std::string(differ.second, after.end()).substr(0, 200);
}

} // namespace orders_run_test
