// Bounding volumes of placed objects: a movable object owns one and tells it
// of every move; the scene asks it whether the object can be seen.
#pragma once

#include "foundation/math/Vector3.h"

class CBaseCamera;
namespace Scene {
class Renderable;
}

class CBoundingObject {
public:
    CBoundingObject() = default;
    CBoundingObject(const CBoundingObject&) = delete;
    CBoundingObject& operator=(const CBoundingObject&) = delete;

    // Called after the centre or the size changed; true when the volume is usable.
    virtual bool update() { return true; }
    virtual ~CBoundingObject() = default;
    // Whether the volume touches the camera's view volume; false for a null camera.
    virtual bool isInView(const CBaseCamera* camera) const = 0;
    virtual bool contains(const Vector3& point) const = 0;

    Vector3 centre;
    bool moved = false;
    // Where update() copies a sphere volume's centre and radius, so the
    // scene's visibility pass finds them where it reads; null for nowhere.
    // Set by the owner, which outlives its volume.
    Scene::Renderable* sphereCopy = nullptr;
};
