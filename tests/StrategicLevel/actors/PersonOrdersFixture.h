// Persons with orders on the small map (Arland the human nation with Alba,
// Bria and the island port Fira; Borsk with the port Cora and Dova; the
// neutral Esta; a rebel nation without land), squads of the fixture types
// and the battle manager that resolves at once.
#pragma once

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/control/SLConfirmations.h"
#include "StrategicLevel/dialogs/SLBattleGUI.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "StrategicLevel/map/StrategicMapFixture.h"
#include "battle/CBattleManager.h"
#include "foundation/script/ScriptManager.h"

#include <memory>

namespace person_orders_test {

constexpr int32_t kArland = 0;
constexpr int32_t kBorsk = 1;
constexpr int32_t kNeutral = 2;
constexpr int32_t kRebel = 3;

inline const char* kOrderProfessions
    = "<root><object name=\"GameParams\">"
      "<object name=\"PersonProfessions\">"
      "<object name=\"General\"><boolean name=\"IsArmy\" value=\"true\" /></object>"
      "<object name=\"Leader\"><boolean name=\"IsArmy\" value=\"false\" /></object>"
      "</object></object></root>";

class PersonOrdersFixture : public testing_support::StrategicMapFixture {
protected:
    void SetUp() override
    {
        cv_ai_slPersonMaxProfessions->setFromString("3");
        useSmallMap();
        nations.push_back("Rebel");
        makeMap();
        makeRoutes();
        players->setMyPlayerId(kArland);
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            relations->addPlayer(id);
        }
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        abilityParams = Attr::parseAttributeXml(kOrderProfessions);
        SLPersonAbilities::setGameParams(abilityParams);
        squadParams = Attr::loadFromXmlFile(std::string(KELMO_FIXTURES_DIR) + "/squads/GameParams.xml");
        squads = std::make_unique<SLSquadManager>(squadParams, "OptionsDifficulty_Easy");
        squads->loadSquadTypes();
        persons = std::make_unique<SLPersonManager>(Attr::nullAttribute());
        clearControlBoxes();
        SLStandInCalls::clear();
        SLBattleGUI::setShown(false);
        battles = CBattleManager::current();
        battles->lastCity = nullptr;
        battles->lastAttacker = nullptr;
        battles->lastTarget = nullptr;
    }

    void TearDown() override
    {
        SLPersonManager::setStepCounter(0);
        SLBattleGUI::setShown(false);
        persons.reset();
        squads.reset();
        SLPersonAbilities::setGameParams(Attr::nullAttribute());
        scripts.reset();
        testing_support::StrategicMapFixture::TearDown();
    }

    // A commander of the nation at the point with `count` squads and an
    // army radius of `radius`.
    SLPerson* commander(int32_t playerId, const Vector3& at, int32_t count, float radius = 40.0f)
    {
        SLPerson* person = persons->addPerson(playerId);
        person->SLMovableGameObject::setPos(at);
        players->getPlayer(playerId)->personIds.push_back(person->getId());
        SLArmy* army = person->createArmy();
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_NE(army->addNewSquad("Infantry_France"), nullptr);
        }
        person->setArmyPresence(true, count, true, radius);
        return person;
    }

    void setRelation(int32_t a, int32_t b, int32_t type)
    {
        relations->setRelationType(a, b, type);
        relations->setRelationType(b, a, type);
    }

    // Steps the persons until the first has no orders left (at most `most`
    // steps); the steps taken.
    int32_t runUntilIdle(SLPerson* person, int32_t most, const std::vector<SLPerson*>& others = {})
    {
        int32_t step = 1;
        for (; step <= most && !person->getActionQueue()->isEmpty(); ++step) {
            SLPersonManager::setStepCounter(step);
            person->update();
            for (SLPerson* other : others) {
                other->update();
            }
        }
        return step;
    }

    Vector3 pos(const std::string& name) const { return city(name)->getFishPos(); }

    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    Attr::AttributeHandle abilityParams;
    Attr::AttributeHandle squadParams;
    std::unique_ptr<SLSquadManager> squads;
    std::unique_ptr<SLPersonManager> persons;
    CBattleManager* battles = nullptr;
    testing_support::SavedCVar maxProfessions { cv_ai_slPersonMaxProfessions };
};

} // namespace person_orders_test
