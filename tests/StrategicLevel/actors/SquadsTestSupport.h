// The fixture of the squad and army tests (tests/fixtures/squads): France,
// Germany and Russia (ids 0, 1, 2; France the human nation, allied with
// Russia, both at war with Germany), a few squad types of each, a script
// manager, an empty city and person manager, and the squad manager with
// its types loaded.
#pragma once

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/math/CRandom.h"
#include "foundation/script/ScriptManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace squads_test {

enum FixtureNation : int32_t { kFrance = 0, kGermany = 1, kRussia = 2 };

inline Attr::AttributeHandle loadSquadsFixture()
{
    return Attr::loadFromXmlFile(std::string(KELMO_FIXTURES_DIR) + "/squads/GameParams.xml");
}

class SquadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        crtSrand(7);
        gameParams = loadSquadsFixture();
        ASSERT_TRUE(gameParams);
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        relations = std::make_unique<CRelationsManager>();
        players = std::make_unique<SLPlayersManager>("CampaignDefault", gameParams);
        ASSERT_EQ(players->getPlayersCount(), 3);
        ASSERT_TRUE(players->setMyPlayerId(kFrance));
        squads = std::make_unique<SLSquadManager>(gameParams, "OptionsDifficulty_Easy");
        squads->loadSquadTypes();
        cities = std::make_unique<SLCityManager>();
        persons = std::make_unique<SLPersonManager>();
    }
    void TearDown() override
    {
        // Armies hold squads whose types the squad manager owns.
        persons.reset();
        cities.reset();
        squads.reset();
        players.reset();
        relations.reset();
        scripts.reset();
    }

    // A full squad of the type, owned by the caller until an army takes it.
    std::unique_ptr<SLSquad> makeSquad(const std::string& type)
    {
        std::unique_ptr<SLSquad> squad(squads->createSquad(type));
        if (squad) {
            squad->fillUnits();
        }
        return squad;
    }

    // A city army of the nation at the point.
    SLCity* addCity(const std::string& name, int32_t playerId, float x)
    {
        return cities->addCity(name, playerId, Vector3(x, 0.0f, 0.0f));
    }

    Attr::AttributeHandle gameParams;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<CRelationsManager> relations;
    std::unique_ptr<SLPlayersManager> players;
    std::unique_ptr<SLSquadManager> squads;
    std::unique_ptr<SLCityManager> cities;
    std::unique_ptr<SLPersonManager> persons;
};

} // namespace squads_test
