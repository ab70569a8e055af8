// The fixture of the construction tests (tests/fixtures/construction):
// nations France 0 (the human nation), Germany 1, Neutral 2, Rebel 3,
// Russia 4; cities Amiens 0 and Paris 2 (France), Berlin 1 (Germany); the
// buildings Depot, Foundry, Works (needs Depot and Foundry), Hospital (a
// bonus), Residence, Shipyard, two political houses; the technologies
// Telegraph (cost 12, time 6), Radio, Railways (key of age 1), Tanks (age 2);
// one squad type "Infantry" (100 industry, 10 science, 3 days).
#pragma once

#include "StrategicLevel/actors/SLBudget.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/construction/SLCityBuildings.h"
#include "StrategicLevel/construction/SLConstructionStacks.h"
#include "StrategicLevel/construction/SLLocalConstructionStack.h"
#include "StrategicLevel/construction/SLScience.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVar.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/math/CRandom.h"
#include "foundation/script/ScriptManager.h"
#include "support/MessageStoreSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace construction_test {

enum Nation : int32_t { kFrance = 0, kGermany = 1, kNeutral = 2, kRebel = 3, kRussia = 4 };
enum City : int32_t { kAmiens = 0, kBerlin = 1, kParis = 2 };

inline std::string fixturePath(const std::string& name)
{
    // Joins the fixtures directory macro, a slash and a relative name such as
    // "construction/GameParams.xml".
    return std::string(KELMO_FIXTURES_DIR) + "/" + name;
}

// A persons' stand-in: each person costs 30 science and is hired when asked.
inline int32_t& hiredPerson()
{
    // Shared by every test: -1 means no one has been hired, installHiring resets it, and the
    // installed hirePerson callback writes the id it is given.
    static int32_t id = -1;
    return id;
}

// The installed lambdas capture nothing and read the two statics instead, so each call changes
// what every lambda installed earlier returns; TearDown puts back default services.
inline void installHiring(int32_t politicType, std::string tableKey)
{
    hiredPerson() = -1;
    static int32_t s_politicType = 0;
    static std::string s_tableKey;
    s_politicType = politicType;
    s_tableKey = std::move(tableKey);
    SLHiringServices& services = hiringServices();
    // Hiring is always allowed at a flat cost of 30 and always succeeds; exists accepts any
    // non-negative id.
    services.canHirePerson = [](const SLPlayer*) { return true; };
    services.getHireCost = [](int32_t, const SLPlayer*) { return 30; };
    services.hirePerson = [](SLPlayer*, int32_t id, SLCity*) {
        hiredPerson() = id;
        return true;
    };
    services.exists = [](int32_t id) { return id >= 0; };
    services.getNameText = [](int32_t) { return WString(u"Foch"); };
    services.getPoliticType = [](int32_t) { return s_politicType; };
    services.getTableKey = [](int32_t) { return s_tableKey; };
}

class ConstructionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        crtSrand(1);
        SLStandInCalls::clear();
        testing_support::messageStore().clear();
        // These cvars are global: their values are saved here and restored in TearDown, with six
        // age slots and the research period set for the test.
        savedSlots = cv_ai_slScienceAgeTechAmount->intValue();
        savedPeriod = cv_ai_slScienceDT->intValue();
        cv_ai_slScienceAgeTechAmount->setInt(6);
        cv_ai_slScienceDT->setInt(researchPeriod);
        // Loaded before the managers, which all read gameParams; a failed load stops the test
        // before anything is built.
        gameParams = Attr::loadFromXmlFile(fixturePath("construction/GameParams.xml"));
        ASSERT_TRUE(gameParams);
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        relations = std::make_unique<CRelationsManager>();
        squads = std::make_unique<SLSquadManager>(gameParams, "OptionsDifficulty_Easy");
        squads->loadSquadTypes();
        players = std::make_unique<SLPlayersManager>("CampaignDefault", gameParams);
        // Five players must exist, so the Nation ids used by nation() are valid.
        ASSERT_EQ(players->getPlayersCount(), 5);
        players->setMyPlayerId(kFrance);
        // Every nation splits both resources the same way; for example give(kFrance, 300, 30) puts
        // 30% of each, 90 and 9, into the buildings item.
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            for (int32_t resource : { 0, 1 }) {
                nation(id)->getBudget()->setPercentages(
                    resource, "Science 10, Buildings 30, Squads 30, Persons 10, Skills 10, Fort 10");
            }
        }
        cities = std::make_unique<SLCityManager>(gameParams, fixturePath("cities/StrategicCities.xml"));
        cities->applyStartParams();
    }
    void TearDown() override
    {
        // Owned objects are reset in the reverse order of their creation.
        cities.reset();
        players.reset();
        squads.reset();
        relations.reset();
        scripts.reset();
        cv_ai_slScienceAgeTechAmount->setInt(savedSlots);
        cv_ai_slScienceDT->setInt(savedPeriod);
        // Default services replace the lambdas installHiring put in, so the next test starts with
        // none.
        hiringServices() = SLHiringServices();
    }

    SLCity* city(int32_t index) const { return cities->getCityByIndex(index); }
    SLPlayer* nation(int32_t id) const { return players->getPlayer(id); }
    SLLocalConstructionStack* stack(int32_t index) const { return city(index)->getConstructionStack(); }
    GlobalConstructionStack* waiting(int32_t id) const { return nation(id)->getConstructionStack(); }
    SLScience* science(int32_t id) const { return nation(id)->getScience(); }
    // Into the total, spread over the items by the shares.
    void give(int32_t id, float industry, float science)
    {
        // Resource 0 is industry and resource 1 is science, as give passes them; item 0 of the
        // budget is the total.
        nation(id)->getBudget()->addResource(0, industry, 0);
        nation(id)->getBudget()->addResource(1, science, 0);
    }
    float total(int32_t id, int32_t resource) const
    {
        return nation(id)->getBudget()->getResource(0, resource);
    }
    float item(int32_t id, int32_t index, int32_t resource) const
    {
        return nation(id)->getBudget()->getResource(index, resource);
    }
    // Runs Lua text and gives the global "result".
    LuaPlus::LuaObject global(const std::string& name) { return scripts->getGlobal(name); }

    // The research period the nations are built with.
    int32_t researchPeriod = 1;
    // Values of the two cvars before SetUp, written back in TearDown.
    int32_t savedSlots = 0;
    int32_t savedPeriod = 1;
    Attr::AttributeHandle gameParams;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<CRelationsManager> relations;
    std::unique_ptr<SLSquadManager> squads;
    std::unique_ptr<SLPlayersManager> players;
    std::unique_ptr<SLCityManager> cities;
};

} // namespace construction_test
