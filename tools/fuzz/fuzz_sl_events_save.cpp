// libFuzzer target for the events' part of a save: the input is a tree's
// XML whose first node holds both managers' nodes, as the level's module
// does; fixed game parameters with a historic table and bonus events of
// France (the human nation) read their "SLEventManager" and
// "SLBonusEventsManager" nodes from it, run a month of days and save again.
#include "FuzzReach.h"
#include "FuzzSupport.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLBonusEventsManager.h"
#include "StrategicLevel/cities/SLEventManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/GameDate.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/script/ScriptManager.h"

#include <cstdint>
#include <memory>

namespace {

constexpr const char* kParams = R"(<?xml version="1.0" standalone="yes" ?>
<root><object name="GameParams">
<object name="FuzzEvents">
<object name="Early"><string name="Date" value="3.8.1914"/><string name="Desc" value="IDS_HE_Early"/></object>
<object name="Late"><string name="Date" value="20.8.1914"/><string name="Desc" value="IDS_HE_Late"/></object>
<object name="Blank"><string name="Date" value="10.8.1914"/></object>
</object>
<object name="BonusEvents">
<object name="France_Gift"><string name="BeginDate" value="1914.08.05"/><string name="EndDate" value="1914.08.07"/>
<string name="Desc" value="IDS_Gift"/><string name="Params" value="n, 3"/>
<string name="Condition" value="return %n% > 2"/><string name="Bonus" value="gift = %n%"/></object>
<object name="France_Later"><string name="BeginDate" value="1914.08.06"/><string name="EndDate" value="1914.09.01"/>
<string name="Desc" value="IDS_Later"/></object>
<object name="Germany_Other"><string name="BeginDate" value="1914.08.01"/><string name="EndDate" value="1914.08.02"/></object>
</object>
</object></root>)";

std::unique_ptr<ScriptMgr::ScriptManager> g_scripts;
Attr::AttributeHandle g_params;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_scripts = std::make_unique<ScriptMgr::ScriptManager>();
    g_params = Attr::parseAttributeXml(kParams);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Attr::AttributeHandle tree = fuzz::parseInputTree(data, size);
    if (!tree) {
        return 0;
    }
    CRelationsManager relations;
    SLPlayersManager players("CampaignDefault", Attr::createAttribute("root", Attr::TYPE_OBJECT));
    players.addPlayer("France");
    players.addPlayer("Germany");
    players.setMyPlayerId(0);
    SLEventManager events(g_params);
    SLBonusEventsManager bonus(g_params);
    const bool historic = events.restore(tree);
    if (bonus.restore(tree) && historic) {
        fuzz::reached();
    }
    SYSTEMTIME day = makeDate(1914, 8, 1);
    for (int32_t i = 0; i < 31; ++i) {
        events.dailyUpdate(day);
        bonus.update(day);
        addDaysToDate(day, 1);
    }
    const Attr::AttributeHandle saved = Attr::createAttribute("Saved", Attr::TYPE_OBJECT);
    events.store(saved);
    bonus.store(saved);
    return 0;
}
