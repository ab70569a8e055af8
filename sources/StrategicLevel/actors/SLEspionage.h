// Espionage: the spy ability of persons (SLSpyAbility.h) and the alliance
// test its searches use.
#pragma once

#include "StrategicLevel/actors/SLSpyAbility.h"

#include <cstdint>

// The nation `a` holds the nation `b` for an ally (a relation of the type
// "Allies" from a towards b).
bool isAlliedWith(int32_t a, int32_t b);
