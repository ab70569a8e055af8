// SLFortification: a fortification of a city. A stand-in so far with what
// armies ask of it: its garrison army, its map figure's position and
// whether the figure is shown, its building timer (0 when built) and its
// artillery strikes. Its construction, battles and save come with the
// fortifications themselves. Main thread only.
#pragma once

#include "StrategicLevel/actors/SLArmy.h"
#include "foundation/math/Vector3.h"

#include <cstdint>

class SLFortification {
public:
    SLFortification() { army.create(this); }

    SLArmy* getArmy() const { return army.get(); }
    bool isBuilt() const { return BuildingTimer == 0; }

    SLArmyHandle army;
    Vector3 fishPos;
    bool fishVisible = false;
    // Days left to build; below 0 while not ordered.
    int32_t BuildingTimer = -1;
    float ArtilleryStrikes = 0.0f;
};
