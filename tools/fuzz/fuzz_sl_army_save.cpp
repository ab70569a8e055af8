// libFuzzer target for armies in a save and in a battle result: the input is
// a tree's XML whose first node holds an "Army" node. A fixed set of squad types,
// two nations and two cities stand by; a commander's army and a
// fortification's army read the node (squads rebuilt), live a few days,
// save again in both forms, read a battle result in place and disband.
#include "FuzzReach.h"
#include "FuzzSupport.h"
#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/script/ScriptManager.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Fixed campaign: France and Germany, with two French unit types (infantry of squad size 6, a
// bomber with ProductionTime 0) and one German tank with Health 2 and ExperienceCost 4.
constexpr const char* kCampaign = R"(<?xml version="1.0" standalone="yes" ?>
<root><object name="GameParams"><object name="PlayersCampaignDefault">
<object name="France" /><object name="Germany" />
</object><object name="Units">
<object name="Infantry_France"><string name="Nation" value="France" /><string name="SLType" value="soldier" />
<string name="TableType" value="infantry" /><integer name="SquadSize" value="6" /><integer name="IndustryCost" value="10" />
<integer name="PopulationCost" value="100" /><integer name="ProductionTime" value="3" /><float name="Health" value="1" /></object>
<object name="Bomber_France"><string name="Nation" value="France" /><string name="SLType" value="air_bomber" />
<string name="TableType" value="plane" /><integer name="SquadSize" value="2" /><integer name="ProductionTime" value="0" />
<float name="Health" value="1" /></object>
<object name="Tank_Germany"><string name="Nation" value="Germany" /><string name="SLType" value="tank" />
<string name="TableType" value="tank" /><integer name="SquadSize" value="3" /><integer name="ProductionTime" value="5" />
<float name="Health" value="2" /><integer name="ExperienceCost" value="4" /></object>
</object></object></root>)";

// Created once in LLVMFuzzerInitialize and kept for the whole run.
std::unique_ptr<ScriptMgr::ScriptManager> g_scripts;
Attr::AttributeHandle g_campaign;

// Runs the same steps on whichever army it is given; restore with true reads the node as a save,
// and a refusal skips everything else.
void exercise(SLArmy& army, const Attr::AttributeHandle& tree)
{
    if (!army.restore(tree, true)) {
        return;
    }
    fuzz::reached();
    for (int day = 0; day < 3; ++day) {
        army.dailyUpdate();
    }
    float cost = 0.0f;
    // Only the out value is exercised here; both results are discarded.
    army.getApparentCountAndCost(1, &cost);
    army.shareExperience(1.0f);
    // The army writes itself twice, once in the save form (true) and once in the battle form
    // (false), into separate fresh nodes that are never read.
    const Attr::AttributeHandle saved = Attr::createAttribute("Saved", Attr::TYPE_OBJECT);
    army.store(true, saved);
    const Attr::AttributeHandle battle = Attr::createAttribute("Battle", Attr::TYPE_OBJECT);
    army.store(false, battle);
    // Reads the same input again, now as a battle result, into the army that already holds the
    // restored squads.
    army.restore(tree, false);
    // Dead units are removed before disbanding, so disband runs on the lists as the battle result
    // left them.
    army.getSquadLists().removeDeadUnits();
    army.disband();
}

} // namespace

// Runs once before any input; the campaign tree is parsed only here.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_scripts = std::make_unique<ScriptMgr::ScriptManager>();
    g_campaign = Attr::parseAttributeXml(kCampaign);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Input that does not parse as a tree is dropped before any manager is built.
    const Attr::AttributeHandle tree = fuzz::parseInputTree(data, size);
    if (!tree) {
        return 0;
    }
    CRelationsManager relations;
    SLPlayersManager players("CampaignDefault", g_campaign);
    // Squad types are loaded from the campaign before any army restores, so rebuilt squads can
    // find their types.
    SLSquadManager squads(g_campaign, "OptionsDifficulty_Easy");
    squads.loadSquadTypes();
    {
        SLCityManager cities;
        SLPersonManager persons;
        // Paris belongs to player 0 and its army gets a squad limit of 3; Berlin belongs to player
        // 1.
        cities.addCity("Paris", 0, Vector3(10.0f, 0.0f, 0.0f))->getArmy()->SquadsLimit = 3;
        cities.addCity("Berlin", 1, Vector3(20.0f, 0.0f, 0.0f));
        SLPerson* person = persons.addPerson(0);
        exercise(*person->createArmy(), tree);
        // A fortification built with no city gives the second army a different owner from the
        // commander's.
        SLFortification fortification;
        exercise(*fortification.getArmy(), tree);
    }
    return 0;
}
