// Miscellaneous map objects of a battle (fences, carts, crates, wrecks) and
// the manager that owns them, as far as the map editor picks, moves and
// deletes them. Main thread only.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

class CBaseCamera;

class CTacticMapMisc {
public:
    CTacticMapMisc() = default;
    virtual ~CTacticMapMisc() = default;
    CTacticMapMisc(const CTacticMapMisc&) = delete;
    CTacticMapMisc& operator=(const CTacticMapMisc&) = delete;

    // Moves the object and rebuilds its transform.
    virtual void setPosition(const Vector3& newPosition);
    // Rebuilds the world transform after the position changed.
    virtual void updateTransform();

    const Vector3& getPosition() const { return position; }

    Vector3 position;
    // Added to y when the object is shown.
    float heightOffset = 0.0f;
    Vector3 eulerAngles;
    // Rotation about y, then the translation with the height offset.
    float world[4][4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } };
};

class MiscsManager {
public:
    // Takes the object over; returns it.
    CTacticMapMisc* add(std::unique_ptr<CTacticMapMisc> misc);
    // Appends to `out` (when given) every object whose horizontal distance
    // from the point is at most the radius; the number found.
    int32_t pickInRadius(const Vector3& point, float radius, std::vector<CTacticMapMisc*>* out) const;
    // Appends to `out` (when given) every object whose screen projection
    // through the camera lies strictly inside the rectangle of pixels
    // (`viewportWidth` by `viewportHeight` screen); the number found.
    int32_t pickInRect(const CBaseCamera& camera, float viewportWidth, float viewportHeight,
        const Vector3& minimum, const Vector3& maximum, std::vector<CTacticMapMisc*>* out) const;
    // Removes the object and deletes it; false when it is not one of ours.
    bool remove(CTacticMapMisc* misc);

    size_t getCount() const { return m_miscs.size(); }
    CTacticMapMisc* get(size_t index) const { return m_miscs[index].get(); }

private:
    std::vector<std::unique_ptr<CTacticMapMisc>> m_miscs;
};
