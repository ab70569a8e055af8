// Soldiers and their squads. So far the kinds the unit and squad registries
// make from unit tables.
#pragma once

#include "tactical/units/TLBaseSquad.h"
#include "tactical/units/TLBaseUnit.h"

#include <cstdint>

class TLManUnit : public TLBaseUnit {
public:
    // The soldier's role: 0 officer, 1 flamer, 3 any other soldier; 4 until
    // the squad assigns one.
    int32_t roleNumber = 4;
};
class TLManSquad : public TLBaseSquad { };
