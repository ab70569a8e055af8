// Persons over the 1914 campaign on the map of Europe: every commander of
// the person table loads with sound dates; a general hired at Paris walks
// to Lyon, is asked before he leads his army into Switzerland, and sails
// from Marseille to Ajaccio.
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPersonSeaRoute.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/control/SLConfirmations.h"
#include "StrategicLevel/core/SLPathRO.h"
#include "StrategicLevel/core/StrategicMapFixture.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/cvars/ConfigFiles.h"
#include "foundation/script/ScriptManager.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace persons_run_test {

class PersonsCampaignRun : public testing_support::StrategicMapFixture {
protected:
    void SetUp() override
    {
        maxProfessions.emplace(cv_ai_slPersonMaxProfessions);
        cv_ai_slPersonMaxProfessions->setFromString("3");
        useEurope();
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        relations = std::make_unique<CRelationsManager>();
        players = std::make_unique<SLPlayersManager>("CampaignDefault", params);
        map = std::make_unique<CStrategicMap>(nullptr, params);
        map->getCityManager()->applyStartParams();
        ASSERT_TRUE(map->load());
        makeRoutes();
        france = players->getPlayerIdByNation("France");
        ASSERT_TRUE(players->setMyPlayerId(france));
        SLPersonAbilities::setGameParams(params);
        squads = std::make_unique<SLSquadManager>(params, "OptionsDifficulty_Normal");
        squads->loadSquadTypes();
        persons = std::make_unique<SLPersonManager>(params);
        clearControlBoxes();
    }

    void TearDown() override
    {
        persons.reset();
        squads.reset();
        SLPersonAbilities::setGameParams(Attr::nullAttribute());
        scripts.reset();
        testing_support::StrategicMapFixture::TearDown();
    }

    // Steps the persons until the person stands or the steps run out.
    void runWhileMoving(SLPerson* person, int32_t most)
    {
        // A question pauses the game: no step runs until it is answered.
        const int32_t boxes = getControlBoxCount();
        for (int32_t step = 1; step <= most && getControlBoxCount() == boxes
             && (person->isMoving() || person->isAtSea() || !person->getActionQueue()->isEmpty());
             ++step) {
            SLPersonManager::setStepCounter(step);
            persons->update();
        }
        SLPersonManager::setStepCounter(0);
    }

    std::optional<testing_support::SavedCVar> maxProfessions;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<SLSquadManager> squads;
    std::unique_ptr<SLPersonManager> persons;
    int32_t france = -1;
};

TEST_F(PersonsCampaignRun, GeneralHiredAtParisWalksAsksAndSails)
{
    // Every commander with dates that are dates, born before he dies.
    int32_t commanders = 0;
    for (const auto& person : persons->getAll()) {
        if (!person->getAbilities()->hasProfession("General")) {
            continue;
        }
        ++commanders;
        EXPECT_TRUE(person->hasBirthDate()) << person->getName();
        EXPECT_TRUE(person->hasDeathDate()) << person->getName();
        EXPECT_LT(person->getBirthDate().wYear, person->getDeathDate().wYear) << person->getName();
        EXPECT_GT(person->getBirthDate().wYear, 1800) << person->getName();
        EXPECT_NE(person->getArmy(), nullptr) << person->getName();
    }
    EXPECT_GT(commanders, 20);

    // Hired at Paris with an army.
    SLPerson* joffre = persons->getPersonByName("Joffre");
    ASSERT_NE(joffre, nullptr);
    joffre->setPlayer(players->getPlayer(france));
    players->getPlayer(france)->personIds.push_back(joffre->getId());
    joffre->SLMovableGameObject::setPos(city("Paris")->getFishPos());
    joffre->getFish();
    ASSERT_TRUE(joffre->getArmy()->addSquads("Infantry_France|4"));
    EXPECT_EQ(joffre->getZoneCity(), city("Paris"));

    // To Lyon.
    ASSERT_TRUE(joffre->findPath(city("Lyon")->getFishPos(), false));
    // The land grid's route goes cell by cell, every step shorter than the
    // dot spacing; a step that short gets no dot, so a grid route shows
    // none.
    ASSERT_FALSE(joffre->getPath().empty());
    Vector3 previous = joffre->getPos();
    for (const Vector3& point : joffre->getPath()) {
        EXPECT_LT((point - previous).length(), SLMovableGameObject::kPathDotSpacing);
        previous = point;
    }
    EXPECT_TRUE(joffre->getPathRender()->getDots().empty());
    runWhileMoving(joffre, 20000);
    EXPECT_EQ(joffre->getZoneCity(), city("Lyon"));
    EXPECT_EQ(getControlBoxCount(), 0);

    // Towards Bern: asked at the Swiss border, and he waits there in France.
    ASSERT_TRUE(joffre->findPath(city("Bern")->getFishPos(), false));
    runWhileMoving(joffre, 20000);
    ASSERT_EQ(getControlBoxCount(), 1);
    EXPECT_EQ(getLastControlBox().kind, 1);
    EXPECT_NE(
        getLastControlBox().actions.find("sl_add_relation_value_with_all(\"France\""), std::string::npos);
    EXPECT_EQ(map->getPlayerOfTerritory(joffre->getPos()), players->getPlayer(france));
    EXPECT_TRUE(joffre->hasFlag(SLPERSON_NEUTRAL_CROSSING));
    joffre->stop();

    // From Marseille to Ajaccio by sea.
    joffre->teleportToCity(city("Marseille"));
    EXPECT_EQ(joffre->getZoneCity(), city("Marseille"));
    ASSERT_TRUE(joffre->moveToCityBySea(city("Ajaccio")));
    runWhileMoving(joffre, 40000);
    EXPECT_FALSE(joffre->isAtSea());
    EXPECT_EQ(joffre->getZoneCity(), city("Ajaccio"));
    EXPECT_EQ(joffre->getArmy()->getCount(), 4);
}

} // namespace persons_run_test
