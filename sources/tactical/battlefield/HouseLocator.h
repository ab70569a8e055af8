// House locators: the named places of a house or trench section (doors,
// firing places, the place of its units bar, the joints of bridges), as the
// house catalogue reads them and houses place them.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

class HouseLocator {
public:
    // Kinds, after the catalogue's locator types "entry", "fire", "info" and "bridge".
    enum Kind : int32_t {
        KIND_NONE = 0,
        KIND_ENTRY = 1,
        KIND_FIRE = 2,
        KIND_INFO = 3,
        KIND_BRIDGE = 4,
    };

    // The name is lower-cased (A to Z) once it is copied; no links, no
    // partner, not used.
    HouseLocator(const std::string& locatorName, const std::string& locatorTypeName, const Vector3& translation,
        const Vector3& locatorRotation, const Vector3& locatorScale, int32_t locatorKind);

    std::string name;
    // A bridge type, or a unit-placement type ("art_fire", "art_entry"); may be empty.
    std::string typeName;
    Vector3 position; // relative to the house in a template, in the world once placed
    Vector3 rotation; // Euler angles in radians
    Vector3 scale;
    int32_t kind = KIND_NONE;
    std::vector<std::string> links;
    // The locator of another section this one is joined to; not owned.
    HouseLocator* partner = nullptr;
    bool used = false;
};
