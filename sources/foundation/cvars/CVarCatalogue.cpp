/*
 * Expands the variable table twice: once into a null CVar pointer global per row, and once into a
 * constant array of definitions that point at those globals. During static initialisation, a
 * namespace-scope object registers each row in table order and stores the returned record in that
 * row's global. cvarCatalogue hands out the same array.
 */
#include "foundation/cvars/CVarCatalogue.h"

#define KELMO_CVAR(name, type, defaultText, flags, help) CVar* cv_##name = nullptr;
#include "foundation/cvars/CVarCatalogueTable.inc"
#undef KELMO_CVAR

namespace {

const CVarDefinition kCatalogue[] = {
#define KELMO_CVAR(name, type, defaultText, flags, help)                                                     \
    { #name, type, defaultText, flags, help, &cv_##name },
#include "foundation/cvars/CVarCatalogueTable.inc"
#undef KELMO_CVAR
};

// Runs before main, in the table's order.
struct CatalogueRegistration {
    CatalogueRegistration()
    {
        // Each row's global is written here, so code reading a global before this loop runs finds
        // null.
        for (const CVarDefinition& row : kCatalogue) {
            *row.record = registerCVar(row.name, row.type, row.defaultText, row.flags, row.help);
        }
    }
};

const CatalogueRegistration g_registration;

} // namespace

std::span<const CVarDefinition> cvarCatalogue()
{
    return kCatalogue;
}
