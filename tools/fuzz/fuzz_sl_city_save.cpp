// libFuzzer target for a city's node of a save: the input is a tree's XML
// whose top node is the city's. A fixed campaign of two nations and two
// cities (each with a fortification) with a small building table and one
// squad type reads it into Paris, runs the construction and the fort for a
// few days, saves the city and reads it back.
#include "FuzzReach.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/construction/SLConstructionStacks.h"
#include "StrategicLevel/construction/SLLocalConstructionStack.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/script/ScriptManager.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Fixed campaign: France (Industry 1200, Science 500) and Germany (Industry 1600); French cities
// Paris (Population 900) and Amiens (Population 100); a Depot building (industry 100, buildTime 1,
// a bonus script with a %city% placeholder), a Works building that needs Depot, and one Infantry
// unit.
constexpr const char* kCampaign = R"(<?xml version="1.0" standalone="yes" ?>
<root><object name="GameParams"><object name="PlayersCampaignDefault">
<object name="France"><integer name="Industry" value="1200" /><integer name="Science" value="500" /></object>
<object name="Germany"><integer name="Industry" value="1600" /></object></object>
<object name="StrategicCitiesStartParams">
<object name="Paris"><string name="Nation" value="France" /><integer name="Population" value="900" />
<integer name="ProductionSpeed" value="100" /></object>
<object name="Amiens"><string name="Nation" value="France" /><integer name="Population" value="100" />
<integer name="ProductionSpeed" value="100" /></object></object>
<object name="StrategicCityBuildings">
<object name="Depot"><integer name="industry" value="100" /><integer name="buildTime" value="1" />
<string name="Bonus" value="depot_city = '%city%'" /></object>
<object name="Works"><integer name="industry" value="200" /><string name="needToBuild" value="Depot" /></object>
</object>
<object name="Units"><object name="Infantry"><integer name="IndustryCost" value="10" />
<integer name="PopulationCost" value="10" /><integer name="ProductionTime" value="2" />
<integer name="SquadSize" value="10" /></object></object>
</object></root>)";

// Created once in LLVMFuzzerInitialize and kept for the whole run.
std::unique_ptr<ScriptMgr::ScriptManager> g_scripts;
// Built once, after the campaign is parsed, because its constructor takes the campaign tree; squad
// types are loaded once for all inputs.
std::unique_ptr<SLSquadManager> g_squads;
Attr::AttributeHandle g_campaign;

} // namespace

// Runs once before any input; the order matters, since the squad manager reads g_campaign.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_scripts = std::make_unique<ScriptMgr::ScriptManager>();
    g_campaign = Attr::parseAttributeXml(kCampaign);
    g_squads = std::make_unique<SLSquadManager>(g_campaign, "OptionsDifficulty_Easy");
    g_squads->loadSquadTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Copies the bytes so the XML parser gets NUL-terminated text; libFuzzer's buffer has no
    // terminator.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Attr::AttributeHandle node = Attr::parseAttributeXml(text.c_str());
    if (!node) {
        return 0;
    }
    CRelationsManager relations;
    SLPlayersManager players("CampaignDefault", g_campaign);
    // Start parameters are applied before any lookup; the getCity results below are used without
    // null checks, so Paris and Amiens must come out of this setup.
    SLCityManager cities(g_campaign, "no-such-cities-file.xml");
    cities.applyStartParams();
    SLCity* paris = cities.getCity("Paris");
    // Both cities get a fortification before Paris restores, so a saved fort has a place to go.
    for (const char* name : { "Paris", "Amiens" }) {
        SLCity* city = cities.getCity(name);
        city->setFortification(std::make_unique<SLFortification>(city, city->getPos()));
    }
    // A refused node ends the input before any daily update runs.
    if (!paris->restore(node)) {
        return 0;
    }
    fuzz::reached();
    // Each of four days runs in this order: every player's waiting queue, then an Infantry squad
    // and a Works building ordered in Paris, then the cities' update for that day number.
    for (int32_t day = 1; day <= 4; ++day) {
        for (int32_t id = 0; id < players.getPlayersCount(); ++id) {
            players.getPlayer(id)->getConstructionStack()->processWaitingQueue();
        }
        paris->getConstructionStack()->orderSquad(paris->getConstructionStack(), "Infantry", true);
        paris->getConstructionStack()->orderBuilding("Works");
        cities.dailyUpdate(day);
    }
    // Paris's save is read back into Amiens, so the node must be readable by a city other than the
    // one that wrote it; the result is ignored.
    const Attr::AttributeHandle saved = Attr::createAttribute("0", Attr::TYPE_OBJECT);
    paris->store(saved);
    cities.getCity("Amiens")->restore(saved);
    return 0;
}
