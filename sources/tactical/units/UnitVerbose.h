// The verbosity subjects of units and squads: the classes of the verbosity
// table that a unit or squad is of, found by its run-time type.
#pragma once

#include "app/debug/VerboseSettings.h"

class TLBaseUnit;
class TLBaseSquad;

VerboseSubject verboseSubjectOf(const TLBaseUnit& unit);
VerboseSubject verboseSubjectOf(const TLBaseSquad& squad);
