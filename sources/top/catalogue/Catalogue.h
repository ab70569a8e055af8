// The registration catalogue: every name that static registration enters into
// the registries and string enumerations, as tables of rows in registration
// order (for the enumerations the order gives the values).
//
// Registration must not depend on the order in which the linker lays out the
// static initialisers of different files, so no row registers itself: one
// static initialiser in RegistrationCatalogue.cpp runs runRegistrationCatalogue,
// which enters the tables below in the order they are declared here. The
// tables stay readable afterwards, so tests and tools can see what was
// registered and in which order. Rows are read-only; main thread only.
#pragma once

#include "commands/factory/Factory.h"

#include <cstdint>
#include <span>

class AbstractCommand;
class DebugVisualizer;
class GlobalFunction;
class TestSuiteEx;
class TLArrangeArea;
class TLBaseSquad;
class TLBaseUnit;
struct TLScriptFunctionToken;

// One registration: the name and the creator entered under it.
template <class Base> struct CatalogueRow {
    const char* name;
    Base* (*create)();
};

// Command kinds ("CmdType" of saves): getCommandFactory.
std::span<const CatalogueRow<AbstractCommand>> commandKindCatalogue();
// Tactical unit kinds: getUnitFactory.
std::span<const CatalogueRow<TLBaseUnit>> unitKindCatalogue();
// Tactical squad kinds: getSquadFactory.
std::span<const CatalogueRow<TLBaseSquad>> squadKindCatalogue();
// GlobalFunction kinds run by call-function commands: getCallFunctionFactory.
std::span<const CatalogueRow<GlobalFunction>> callFunctionKindCatalogue();
// Arrange and key areas of the battle map: keyAreaKindRegistry.
std::span<const CatalogueRow<TLArrangeArea>> keyAreaKindCatalogue();
// Autotests: getAutotestFactory.
std::span<const CatalogueRow<TestSuiteEx>> autotestCatalogue();
// Debug watchers and debug panels: getDebugWatcherFactory.
std::span<const CatalogueRow<DebugVisualizer>> debugWatcherCatalogue();
// Script functions of the tactical level: getTacticalScriptFunctionFactory.
std::span<const CatalogueRow<TLScriptFunctionToken>> tacticalScriptFunctionCatalogue();
// Autotests reached through the tests that contain them: getNestedAutotestNames.
std::span<const char* const> nestedAutotestCatalogue();

// One value of a string enumeration. Without an explicit value the name gets
// the category's next value; the value is also stored in `variable`.
struct StringEnumRow {
    const char* name;
    int32_t* variable;
    bool hasExplicitValue = false;
    int32_t explicitValue = 0;
};

struct StringEnumCatalogue {
    const char* category;
    std::span<const StringEnumRow> rows;
};

// The string enumerations (getStringEnum), category by category.
std::span<const StringEnumCatalogue> stringEnumCatalogue();

// Enters every table above into its registry, in the order declared here.
// The static initialiser of RegistrationCatalogue.cpp calls it; it runs once,
// later calls do nothing.
void runRegistrationCatalogue();

// Enters the rows into the registry in order; what registerCreator answers is
// not needed (the first registration of a name wins, silently).
template <class Base>
void registerCatalogue(Factory<Base>& registry, std::span<const CatalogueRow<Base>> rows)
{
    for (const CatalogueRow<Base>& row : rows) {
        registerCreator(registry, row.name, row.create);
    }
}
