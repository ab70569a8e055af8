// The five-city fixture of the city tests (tests/fixtures/cities): nations
// France 0, Germany 1, Neutral 2, Rebel 3 and Russia 4 (France at war with
// Germany, allied to Russia), cities Amiens 0, Berlin 1, Danzig 2 (no
// owner), Paris 3 and Warsaw 4 (no figure), with a script manager, the
// relations, the players and the city manager made from it.
#pragma once

#include "StrategicLevel/actors/SLBudget.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/math/CRandom.h"
#include "foundation/script/ScriptManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace cities_test {

enum Nation : int32_t { kFrance = 0, kGermany = 1, kNeutral = 2, kRebel = 3, kRussia = 4 };
enum City : int32_t { kAmiens = 0, kBerlin = 1, kDanzig = 2, kParis = 3, kWarsaw = 4 };

inline std::string fixturePath(const std::string& name)
{
    return std::string(KELMO_FIXTURES_DIR) + "/cities/" + name;
}

class CitiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        crtSrand(1);
        gameParams = Attr::loadFromXmlFile(fixturePath("GameParams.xml"));
        ASSERT_TRUE(gameParams);
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        relations = std::make_unique<CRelationsManager>();
        players = std::make_unique<SLPlayersManager>("CampaignDefault", gameParams);
        ASSERT_EQ(players->getPlayersCount(), 5);
        players->setMyPlayerId(kFrance);
        // Shares that sum to the whole, so the totals grow by what is paid.
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            for (int32_t resource : { 0, 1 }) {
                nation(id)->getBudget()->setPercentages(
                    resource, "Science 10, Buildings 30, Squads 30, Persons 10, Skills 10, Fort 10");
            }
        }
    }
    void TearDown() override
    {
        cities.reset();
        players.reset();
        relations.reset();
        scripts.reset();
    }

    // The manager from the fixture's rows and objects, owners applied.
    void makeCities(bool start = true)
    {
        cities = std::make_unique<SLCityManager>(gameParams, fixturePath("StrategicCities.xml"));
        if (start) {
            cities->applyStartParams();
        }
    }

    SLCity* city(int32_t index) const { return cities->getCityByIndex(index); }
    SLPlayer* nation(int32_t id) const { return players->getPlayer(id); }
    float industry(int32_t id) const { return nation(id)->getBudget()->getResource(0, 0); }
    float science(int32_t id) const { return nation(id)->getBudget()->getResource(0, 1); }

    // Runs Lua text and gives the global "result".
    LuaPlus::LuaObject run(const std::string& text)
    {
        EXPECT_EQ(scripts->doString(text), 0) << text;
        return scripts->getGlobal("result");
    }

    Attr::AttributeHandle gameParams;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<CRelationsManager> relations;
    std::unique_ptr<SLPlayersManager> players;
    std::unique_ptr<SLCityManager> cities;
};

} // namespace cities_test
