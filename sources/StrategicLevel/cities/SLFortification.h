// SLFortification: a fortification at a city on the strategic map. A
// stand-in so far: what the map controls ask of it (its city, temporary
// flag, flag word with bit 4 selected, figure position, pick radius and
// shown flag, highlight and radius circles). Live fortifications are listed
// so the pick finds them; building and fighting them come with the forts.
// Main thread only.
#pragma once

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
    SLFortification(SLCity* city, const Vector3& figurePos);
    ~SLFortification();
    SLFortification(const SLFortification&) = delete;
    SLFortification& operator=(const SLFortification&) = delete;

    SLCity* getCity() const { return m_city; }
    const Vector3& getFishPos() const { return m_figurePos; }
    bool hasFlag(uint32_t flag) const { return (flags & flag) != 0; }
    void setFlag(uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    SLUnitRadiusSet& getRadiusSet() { return m_radiusSet; }

    // Every live fortification, oldest first.
    static const std::vector<SLFortification*>& getAll();

    uint32_t flags = 0;
    bool temporary = false;
    bool hilite = false;
    bool figureShown = true;
    float figureRadius = 100.0f;

private:
    SLCity* m_city;
    Vector3 m_figurePos;
    SLUnitRadiusSet m_radiusSet;
};

// The first shown fortification whose figure lies within its pick radius of
// the point, or null.
SLFortification* getFortAtPoint(const Vector3& point);
