// The game's console variables: one global record pointer per variable,
// named cv_ and the variable's name (cv_g_ticksBySec for "g_ticksBySec"),
// set before main by the registration in CVarCatalogue.cpp. Owners read the
// value straight from the record. Code that runs during static
// initialisation must not rely on them: they are null until that file's
// initialiser has run.
#pragma once

#include "foundation/cvars/CVar.h"

#include <cstdint>
#include <span>

#define KELMO_CVAR(name, type, defaultText, flags, help) extern CVar* cv_##name;
#include "foundation/cvars/CVarCatalogueTable.inc"
#undef KELMO_CVAR

// One row of the catalogue as it was registered.
struct CVarDefinition {
    const char* name;
    uint32_t type;
    const char* defaultText;
    uint32_t flags;
    const char* help;
    CVar** record; // the row's global
};

// Every row, in registration order.
std::span<const CVarDefinition> cvarCatalogue();
