// TLBaseUnit: the base of every unit on a battlefield, and the registry of
// unit kinds that unit tables name. So far a unit is what the registry needs:
// an object made by kind and deleted through its base.
#pragma once

#include "commands/factory/Factory.h"
#include "foundation/math/Matrix4.h"
#include "foundation/math/Vector3.h"

#include <vector>

class TLBaseUnit {
public:
    TLBaseUnit() = default;
    virtual ~TLBaseUnit();

    TLBaseUnit(const TLBaseUnit&) = delete;
    TLBaseUnit& operator=(const TLBaseUnit&) = delete;

    Vector3 position;
    // Translation in the last column, as the scene graph keeps it.
    Matrix4 worldMatrix;
};

// The units the player has selected (not owned).
struct TLUnitSelection {
    std::vector<TLBaseUnit*> units;

    void clear() { units.clear(); }
};

// Unit kinds by name ("soldier", "tank" ...); each creator makes a unit with
// its default fields, or null without memory. Made on first call.
Factory<TLBaseUnit>& getUnitFactory();
