// The one entry point of static registration: every registry and string
// enumeration is filled here, in this order, by a single static initialiser,
// so nothing depends on the order in which other files' initialisers run.
// The rows themselves are in catalogue/.
#include "StrategicLevel/control/CSLSelectHelper.h"
#include "StrategicLevel/game/SLBattles.h"
#include "StrategicLevel/game/SLScriptClasses.h"
#include "StrategicLevel/game/SLSelection.h"
#include "StrategicLevel/script/CStrategicPlayerSC.h"
#include "StrategicLevel/script/SLArmySC.h"
#include "StrategicLevel/script/SLCitySC.h"
#include "StrategicLevel/script/SLPersonSC.h"
#include "autotests/GUITestRunner.h"
#include "autotests/scenarios/TestSuiteEx.h"
#include "autotests/visualizers/DebugVisualizer.h"
#include "battle/CBattleManager.h"
#include "commands/factory/CommandFactory.h"
#include "commands/factory/EnumCategory.h"
#include "tactical/battlefield/TLArrangeArea.h"
#include "tactical/hud/TLScriptFunctions.h"
#include "tactical/units/TLBaseSquad.h"
#include "tactical/units/TLBaseUnit.h"
#include "top/catalogue/Catalogue.h"

namespace {

// Categories are taken in catalogue order and rows in row order. Each value the enumeration
// assigns is written back through the row's variable, so code holding that variable sees the
// registered value.
void registerStringEnumerations()
{
    for (const StringEnumCatalogue& category : stringEnumCatalogue()) {
        EnumCategory& values = getStringEnum(category.category);
        for (const StringEnumRow& row : category.rows) {
            // A row with an explicit value registers that number as given; otherwise the
            // one-argument registerValue gives the name the category's next value.
            const int32_t value = row.hasExplicitValue ? values.registerValue(row.name, row.explicitValue)
                                                       : values.registerValue(row.name);
            *row.variable = value;
        }
    }
}

// The model's objects get their Lua classes from the script binding.
template <class T, class Class> std::unique_ptr<ScriptMgr::ScriptClass<T>> makeScriptClass()
{
    // Returns a new Class through a pointer to ScriptClass<T>, so Class must derive from
    // ScriptClass<T>.
    return std::make_unique<Class>();
}

// Both city and cityFactors are made over SLCity, so one city object can be bound through either
// script class.
void registerStrategicScriptClasses()
{
    SLScriptClasses& makers = SLScriptClasses::makers();
    makers.person = &makeScriptClass<SLPerson, SLPersonSC>;
    makers.personManager = &makeScriptClass<SLPersonManager, SLPersonManagerSC>;
    makers.player = &makeScriptClass<SLPlayer, CStrategicPlayerSC>;
    makers.army = &makeScriptClass<SLArmy, SLArmySC>;
    makers.city = &makeScriptClass<SLCity, SLCitySC>;
    makers.cityFactors = &makeScriptClass<SLCity, SCCityFactors>;
}

} // namespace

void runRegistrationCatalogue()
{
    // done is set before any work, so a later call, including one from code that registration
    // itself runs, returns at once and no row is entered twice.
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    // The factories are filled in the order Catalogue.h declares; each row is handed to
    // registerCatalogue, where the first creator of a name wins.
    registerCatalogue(getCommandFactory(), commandKindCatalogue());
    registerCatalogue(getUnitFactory(), unitKindCatalogue());
    registerCatalogue(getSquadFactory(), squadKindCatalogue());
    registerCatalogue(getCallFunctionFactory(), callFunctionKindCatalogue());
    registerCatalogue(keyAreaKindRegistry(), keyAreaKindCatalogue());
    registerCatalogue(getAutotestFactory(), autotestCatalogue());
    registerCatalogue(getDebugWatcherFactory(), debugWatcherCatalogue());
    registerCatalogue(getTacticalScriptFunctionFactory(), tacticalScriptFunctionCatalogue());
    // Nested autotests only get their names recorded in a set; their creators come from the
    // autotest rows registered above.
    for (const char* name : nestedAutotestCatalogue()) {
        getNestedAutotestNames().insert(name);
    }
    registerStringEnumerations();
    registerStrategicScriptClasses();
    // The abstract SLSelection and SLBattles makers are bound last, to CSLSelectHelper (made for
    // the given player) and CBattleManager.
    SLSelection::setMaker([](SLPlayer* player) -> std::unique_ptr<SLSelection> {
        return std::make_unique<CSLSelectHelper>(player);
    });
    SLSelection::setPicksReset(&CSLSelectHelper::resetPicks);
    SLBattles::setMaker([]() -> std::unique_ptr<SLBattles> { return std::make_unique<CBattleManager>(); });
}

namespace {

// Before the main function, like every static registration.
[[maybe_unused]] const bool s_catalogueRegistered = (runRegistrationCatalogue(), true);

} // namespace
