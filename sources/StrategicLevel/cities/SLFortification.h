// SLFortification: a fortification at a city on the strategic map. A
// stand-in so far: what the map controls and the armies ask of it (its city,
// temporary flag, flag word with bit 4 selected, figure position, pick
// radius and shown flag, highlight and radius circles, its garrison army,
// building timer and artillery strikes). Live fortifications are listed so
// the pick finds them; building and fighting them come with the forts.
// Main thread only.
#pragma once

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/core/SLUnitRadius.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <vector>

class SLCity;

enum : uint32_t {
    SLFORT_SELECTED = 0x4,
};

class SLFortification {
public:
    explicit SLFortification(SLCity* city = nullptr, const Vector3& figurePos = Vector3());
    ~SLFortification();
    SLFortification(const SLFortification&) = delete;
    SLFortification& operator=(const SLFortification&) = delete;

    SLCity* getCity() const { return m_city; }
    const Vector3& getFishPos() const { return m_figurePos; }
    bool hasFlag(uint32_t flag) const { return (flags & flag) != 0; }
    void setFlag(uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    SLUnitRadiusSet& getRadiusSet() { return m_radiusSet; }
    SLArmy* getArmy() const { return army.get(); }
    bool isBuilt() const { return BuildingTimer == 0; }

    // Every live fortification, oldest first.
    static const std::vector<SLFortification*>& getAll();

    uint32_t flags = 0;
    bool temporary = false;
    bool hilite = false;
    bool figureShown = true;
    float figureRadius = 100.0f;
    SLArmyHandle army;
    // Days left to build; below 0 while not ordered.
    int32_t BuildingTimer = -1;
    float ArtilleryStrikes = 0.0f;

private:
    SLCity* m_city;
    Vector3 m_figurePos;
    SLUnitRadiusSet m_radiusSet;
};

// The first shown fortification whose figure lies within its pick radius of
// the point, or null.
SLFortification* getFortAtPoint(const Vector3& point);
