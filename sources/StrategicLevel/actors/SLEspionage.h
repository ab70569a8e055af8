// Espionage: the spy ability of persons (SLSpyAbility.h), the alliance
// test its searches use, and the human nation's view of a moved figure.
#pragma once

#include "StrategicLevel/actors/SLSpyAbility.h"

#include <cstdint>

class SLPerson;

// The nation `a` holds the nation `b` for an ally (a relation of the type
// "Allies" from a towards b).
bool isAlliedWith(int32_t a, int32_t b);

// After a foreign person's move: its figure shown or hidden as the human
// nation sees it; a person that drops out of view loses the human's
// selection and the object panels are emptied. Nothing for persons of the
// human nation or without a figure.
void showMovedFigureToHumanNation(SLPerson& person);
