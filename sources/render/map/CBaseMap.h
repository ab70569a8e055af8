// What rendering code asks of a game map: its extent. The strategic and the
// tactical maps implement it. World x runs from 0 to the width, world z from
// 0 down to minus the height (the map lies at z <= 0).
#pragma once

#include <cstdint>

class CBaseMap {
public:
    CBaseMap() = default;
    virtual ~CBaseMap() = default;
    CBaseMap(const CBaseMap&) = delete;
    CBaseMap& operator=(const CBaseMap&) = delete;

    // Extent along world x.
    virtual float getWidth() = 0;
    // Extent along world z.
    virtual float getHeight() = 0;

    // The height of the ground plane views are measured on (the strategic
    // map 0, the tactical map 100).
    uint16_t referenceHeight = 0;
    uint32_t reserved = 0;
};

// The polymorphic root of map objects.
class CBaseObject {
public:
    CBaseObject() = default;
    virtual ~CBaseObject() = default;
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;
};
