// libFuzzer target for the nations' part of a save: the input is a tree's
// XML; a fixed campaign of three nations, "Neutral" and "Rebel" reads its
// "SLPlayersManager" node from it, runs a few days (timers included), and
// saves again.
#include "FuzzReach.h"
#include "FuzzSupport.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLTimerCmds.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/SLDailyProcesses.h"
#include "commands/blocks/CommandBlock.h"
#include "commands/factory/CommandFactory.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/script/ScriptManager.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Fixed game parameters handed, with the name "CampaignDefault", to every run's players manager.
// Some nations carry Industry, Science or Color, while "Neutral" and "Rebel" carry nothing, so the
// manager meets both filled and empty entries.
constexpr const char* kCampaign = R"(<?xml version="1.0" standalone="yes" ?>
<root><object name="GameParams"><object name="PlayersCampaignDefault">
<object name="France"><integer name="Industry" value="1200" /><integer name="Science" value="500" /></object>
<object name="Germany"><string name="Color" value="0.3 0.3 0.4" /><integer name="Industry" value="1600" /></object>
<object name="Neutral" /><object name="Rebel" />
<object name="Russia"><integer name="Science" value="100" /></object>
</object></object></root>)";

// Built once in LLVMFuzzerInitialize and shared by every input.
std::unique_ptr<ScriptMgr::ScriptManager> g_scripts;
Attr::AttributeHandle g_campaign;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Command kinds are registered by name in the global factory before any input arrives, so the
    // factory can create these four kinds when a restored tree names them.
    Factory<AbstractCommand>& factory = getCommandFactory();
    registerCreator(factory, "CommandBlockParallel", &createDefault<AbstractCommand, CommandBlockParallel>);
    registerCreator(factory, "SLPlayerTimerCmd", &createDefault<AbstractCommand, SLPlayerTimerCmd>);
    registerCreator(
        factory, "SLInfiniteEmptyCommand", &createDefault<AbstractCommand, SLInfiniteEmptyCommand>);
    registerCreator(factory, "SLDailyProcesses", &createDefault<AbstractCommand, SLDailyProcesses>);
    g_scripts = std::make_unique<ScriptMgr::ScriptManager>();
    g_scripts->doString(
        "function on_timer(p) local n = sl_get_player(1) if n then n:add_resources(p) end end");
    // Parsed once; each run's players manager receives this same handle.
    g_campaign = Attr::parseAttributeXml(kCampaign);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An input that does not parse into a tree is dropped before any manager is built.
    const Attr::AttributeHandle tree = fuzz::parseInputTree(data, size);
    if (!tree) {
        return 0;
    }
    // The relations and players managers are made anew for every input.
    CRelationsManager relations;
    SLPlayersManager players("CampaignDefault", g_campaign);
    // Only a tree that restores counts as reached and is then played.
    if (players.restore(tree)) {
        fuzz::reached();
        players.initPlayers(true);
        // Eight days times five steps gives forty calls each of dailyUpdate and update, with every
        // day number passed five times in a row.
        for (int32_t day = 1; day <= 8; ++day) {
            for (int32_t step = 0; step < 5; ++step) {
                players.dailyUpdate(day);
                players.update();
            }
        }
        // The state after play is stored into a fresh "Saved" object, which is then dropped.
        const Attr::AttributeHandle saved = Attr::createAttribute("Saved", Attr::TYPE_OBJECT);
        players.store(saved);
    }
    return 0;
}
