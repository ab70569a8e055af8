// Crewed guns (field guns, howitzers, machine guns, mortars) and their
// squads, one squad class for all of them. So far the kinds the unit and
// squad registries make from unit tables.
#pragma once

#include "tactical/units/TLBaseSquad.h"
#include "tactical/units/TLBaseUnit.h"

class TLArtilleryUnit : public TLBaseUnit { };
class TLHowitzerUnit : public TLArtilleryUnit { };
class TLMachineGunUnit : public TLArtilleryUnit { };
class TLMortarUnit : public TLArtilleryUnit { };
class TLArtillerySquad : public TLBaseSquad { };
