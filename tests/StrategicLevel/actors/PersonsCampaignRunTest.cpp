// Persons over the 1914 campaign on the map of Europe: every commander of
// the person table loads with sound dates; a general hired at Paris walks
// to Lyon along the dots of his route, is asked before he leads his army into Switzerland, and sails
// from Marseille to Ajaccio; a British army sails from Portsmouth to Gibraltar.
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPersonSeaRoute.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/control/SLConfirmations.h"
#include "StrategicLevel/map/StrategicMapFixture.h"
#include "StrategicLevel/visuals/SLGroundQuad.h"
#include "StrategicLevel/visuals/SLPathRO.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/cvars/ConfigFiles.h"
#include "foundation/script/ScriptManager.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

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

    // To Lyon, selected so that his route shows. The route keeps the
    // corners of the way with straight legs between them; the dots lie on
    // the legs every spacing, counted back from each leg's end.
    joffre->select();
    ASSERT_TRUE(joffre->findPath(city("Lyon")->getFishPos(), false));
    ASSERT_FALSE(joffre->getPath().empty());
    const float spacing = SLMovableGameObject::kPathDotSpacing;
    std::vector<Vector3> route { joffre->getPos() };
    route.insert(route.end(), joffre->getPath().begin(), joffre->getPath().end());
    float length = 0.0f;
    float longest = 0.0f;
    for (size_t i = 1; i < route.size(); ++i) {
        length += (route[i] - route[i - 1]).length();
        longest = std::max(longest, (route[i] - route[i - 1]).length());
    }
    EXPECT_GT(longest, 4.0f * spacing);
    SLPathRO* display = joffre->getPathRender();
    EXPECT_TRUE(display->isShown());
    const std::vector<SLGroundQuad> dots = display->getDots();
    // Each leg loses less than one spacing to its rest.
    EXPECT_LE(static_cast<float>(dots.size()), length / spacing);
    EXPECT_GT(static_cast<float>(dots.size()), length / spacing - static_cast<float>(route.size()));
    for (const SLGroundQuad& dot : dots) {
        float x = 0.0f;
        float z = 0.0f;
        groundQuadCentre(dot, x, z);
        bool onALeg = false;
        for (size_t i = 1; i < route.size() && !onALeg; ++i) {
            const Vector3& end = route[i];
            const Vector3 leg = route[i - 1] - end;
            const float flat = leg.x * leg.x + leg.z * leg.z;
            if (flat <= 0.0f) {
                continue;
            }
            const float t = ((x - end.x) * leg.x + (z - end.z) * leg.z) / flat;
            const float off = std::hypot(end.x + leg.x * t - x, end.z + leg.z * t - z);
            const float back = t * leg.length() / spacing;
            onALeg = t >= 0.0f && t < 1.0f && off < 0.05f && std::fabs(back - std::round(back)) < 0.01f;
        }
        EXPECT_TRUE(onALeg) << x << " " << z;
    }
    // Halfway the dots behind him are passed and no longer drawn.
    const float away = (joffre->getPos() - city("Lyon")->getFishPos()).length();
    for (int32_t step = 1;
         step <= 20000 && (joffre->getPos() - city("Lyon")->getFishPos()).length() > away * 0.5f; ++step) {
        SLPersonManager::setStepCounter(step);
        persons->update();
    }
    SLPersonManager::setStepCounter(0);
    size_t first = 0;
    size_t drawn = 0;
    display->getDrawRange(first, drawn);
    EXPECT_GT(display->getPassedCount(), 0);
    EXPECT_GT(drawn, 0u);
    EXPECT_EQ(drawn + static_cast<size_t>(display->getPassedCount()), dots.size());
    runWhileMoving(joffre, 20000);
    EXPECT_TRUE(display->getDots().empty());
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

// A British army sails from Portsmouth round Brittany and Spain to
// Gibraltar, a voyage longer than the game's own grid search reaches.
TEST_F(PersonsCampaignRun, ABritishArmySailsFromPortsmouthToGibraltar)
{
    const int32_t britain = players->getPlayerIdByNation("England");
    ASSERT_TRUE(players->setMyPlayerId(britain));
    ASSERT_NE(map->getSeaRoute(city("Portsmouth")->getId(), city("Gibraltar")->getId()), nullptr);
    SLPerson* haig = persons->getPersonByName("Haig");
    ASSERT_NE(haig, nullptr);
    haig->setPlayer(players->getPlayer(britain));
    players->getPlayer(britain)->personIds.push_back(haig->getId());
    haig->teleportToCity(city("Portsmouth"));
    haig->getFish();
    ASSERT_TRUE(haig->getArmy()->addSquads("Infantry_England|4"));
    ASSERT_EQ(haig->getZoneCity(), city("Portsmouth"));
    ASSERT_TRUE(haig->moveToCityBySea(city("Gibraltar")));
    EXPECT_TRUE(haig->isAtSea());
    runWhileMoving(haig, 200000);
    EXPECT_FALSE(haig->isAtSea());
    EXPECT_EQ(haig->getZoneCity(), city("Gibraltar"));
    EXPECT_EQ(haig->getArmy()->getCount(), 4);
}

} // namespace persons_run_test
