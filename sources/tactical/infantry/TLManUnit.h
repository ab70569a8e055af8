// Soldiers and their squads. So far the kinds the unit and squad registries
// make from unit tables.
#pragma once

#include "tactical/units/TLBaseSquad.h"
#include "tactical/units/TLBaseUnit.h"

class TLManUnit : public TLBaseUnit { };
class TLManSquad : public TLBaseSquad { };
