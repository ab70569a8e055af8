// Tanks, anti-aircraft trucks and tank squads. So far the kinds the unit and
// squad registries make from unit tables.
#pragma once

#include "tactical/units/TLBaseSquad.h"
#include "tactical/units/TLBaseUnit.h"

class TLTankUnit : public TLBaseUnit { };
class TLAAGunTruck : public TLTankUnit { };
class TLTankSquad : public TLBaseSquad { };
