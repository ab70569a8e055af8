// libFuzzer target for persons in a save: the input is a tree's XML whose
// first node holds "Person_" nodes as the person manager writes them (binary
// block, flags, nation, army, cities in the radii and every kind of order).
// Two nations, two cities and three persons stand by; each node is read
// into the person of its "Id" (or the first), the orders run a few steps
// without a map, and the persons are saved again.
#include "FuzzReach.h"
#include "FuzzSupport.h"
#include "StrategicLevel/actors/SLAIActionCmds.h"
#include "StrategicLevel/actors/SLPersonActionCmds.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/cities/SLCheckCityPlayerCmd.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "commands/blocks/CommandBlock.h"
#include "commands/blocks/CommandIF.h"
#include "commands/blocks/LastCmdExitCode.h"
#include "commands/factory/CommandFactory.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/script/ScriptManager.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Two nations with no values, plus one unit type, "Infantry_France" (nation France, squad size 6,
// production time 3). The squad manager loads its types from this same tree.
constexpr const char* kCampaign = R"(<?xml version="1.0" standalone="yes" ?>
<root><object name="GameParams"><object name="PlayersCampaignDefault">
<object name="France" /><object name="Germany" />
</object><object name="Units">
<object name="Infantry_France"><string name="Nation" value="France" /><string name="SLType" value="soldier" />
<string name="TableType" value="infantry" /><integer name="SquadSize" value="6" /><integer name="ProductionTime" value="3" />
<float name="Health" value="1" /></object>
</object></object></root>)";

std::unique_ptr<ScriptMgr::ScriptManager> g_scripts;
Attr::AttributeHandle g_campaign;

// Wraps registerCreator with createDefault, so the factory default-constructs each kind under the
// given name.
template <class T> void registerKind(Factory<AbstractCommand>& factory, const char* name)
{
    registerCreator(factory, name, &createDefault<AbstractCommand, T>);
}

// Registers the block, condition and person and AI order kinds by name. LastCmdExitCode is the
// exception: it comes from its own createForFactory rather than default construction.
void registerKinds()
{
    Factory<AbstractCommand>& factory = getCommandFactory();
    registerKind<CommandBlockOR>(factory, "CommandBlockOR");
    registerKind<CommandBlockSerial>(factory, "CommandBlockSerial");
    registerKind<CommandIF>(factory, "CommandIF");
    registerCreator(factory, "LastCmdExitCode", &LastCmdExitCode::createForFactory);
    registerKind<SLCheckCityPlayerCmd>(factory, "SLCheckCityPlayerCmd");
    registerKind<SLGoToPointActionCmd>(factory, "SLGoToPointActionCmd");
    registerKind<SLGoToPersonActionCmd>(factory, "SLGoToPersonActionCmd");
    registerKind<SLAttackCityActionCmd>(factory, "SLAttackCityActionCmd");
    registerKind<SLAttackPersonActionCmd>(factory, "SLAttackPersonActionCmd");
    registerKind<SLForcesExchangeActionCmd>(factory, "SLForcesExchangeActionCmd");
    registerKind<SLBuildFortificationActionCmd>(factory, "SLBuildFortificationActionCmd");
    registerKind<SLSeaModeActionCmd>(factory, "SLSeaModeActionCmd");
    registerKind<SLTransferSquadsForAIActionCmd>(factory, "SLTransferSquadsForAIActionCmd");
    registerKind<SLRemoveTaskAICmd>(factory, "SLRemoveTaskAICmd");
    registerKind<SLCollectSquadsBeforeAttackForAIActionCmd>(
        factory, "SLCollectSquadsBeforeAttackForAIActionCmd");
    registerKind<SLCollectSquadsForAIActionCmd>(factory, "SLCollectSquadsForAIActionCmd");
    registerKind<SLGetReinforcementForAIActionCmd>(factory, "SLGetReinforcementForAIActionCmd");
    registerKind<SLEscortActionCmd>(factory, "SLEscortActionCmd");
    registerKind<SLRemoveEscortActionCmd>(factory, "SLRemoveEscortActionCmd");
    registerKind<SLGoToPointForAIActionCmd>(factory, "SLGoToPointForAIActionCmd");
    registerKind<SLGoToPersonForAIActionCmd>(factory, "SLGoToPersonForAIActionCmd");
}

} // namespace

// Runs once before any input: the script manager first, then the parsed campaign, then the command
// kinds.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_scripts = std::make_unique<ScriptMgr::ScriptManager>();
    g_campaign = Attr::parseAttributeXml(kCampaign);
    registerKinds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Attr::AttributeHandle tree = fuzz::parseInputTree(data, size);
    if (!tree) {
        return 0;
    }
    // Ids run from 0 to getPlayersCount() minus 1, so each nation gets an entry in relations.
    CRelationsManager relations;
    SLPlayersManager players("CampaignDefault", g_campaign);
    for (int32_t id = 0; id < players.getPlayersCount(); ++id) {
        relations.addPlayer(id);
    }
    // Built with the easy difficulty options, then filled with the unit types of g_campaign.
    SLSquadManager squads(g_campaign, "OptionsDifficulty_Easy");
    squads.loadSquadTypes();
    SLCityManager cities;
    // Paris is given to nation 0 and Berlin to nation 1, ten units apart on the x axis.
    cities.addCity("Paris", 0, Vector3(10.0f, 0.0f, 0.0f));
    cities.addCity("Berlin", 1, Vector3(20.0f, 0.0f, 0.0f));
    {
        // Scoped in a block so the persons are destroyed before the cities, squads, players and
        // relations declared above them.
        SLPersonManager persons;
        for (int32_t i = 0; i < 3; ++i) {
            // Persons 0, 1 and 2 go to nations 0, 1 and 0. Each id is also pushed onto its
            // nation's personIds, so France lists two persons and Germany one.
            SLPerson* person = persons.addPerson(i % 2);
            players.getPlayer(i % 2)->personIds.push_back(person->getId());
        }
        for (auto it = Attr::childrenBegin(tree); it != Attr::childrenEnd(tree); ++it) {
            // Each child's "Id" integer picks the person, and a missing "Id" reads as -1. When
            // getPerson gives null, person 0 takes the node; for example, Id 7 falls to person 0.
            SLPerson* person = persons.getPerson(SLSaveNodes::getInteger(it->second, "Id", -1));
            if ((person != nullptr ? person : persons.getPerson(0))->restorePerson(it->second)) {
                fuzz::reached();
            }
        }
        // The counter takes 0, 3, ..., 297, so there are 100 rounds, and each round updates every
        // person's action queue once.
        for (int32_t step = 0; step < 300; step += 3) {
            SLPersonManager::setStepCounter(step);
            for (const auto& person : persons.getAll()) {
                person->getActionQueue()->update();
            }
        }
        // The counter is static and outlives this run. Resetting it stores the persons at 0 and
        // keeps the next input from starting at 297.
        SLPersonManager::setStepCounter(0);
        const Attr::AttributeHandle saved = Attr::createAttribute("Saved", Attr::TYPE_OBJECT);
        persons.store(saved);
        // Persons are stopped only after they are stored, and before the manager is destroyed at
        // the end of the block.
        for (const auto& person : persons.getAll()) {
            person->stop();
        }
    }
    return 0;
}
