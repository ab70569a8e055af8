/*
 * Base behaviour shared by every shape: the test slots report no contacts, the setters store plain
 * fields, and a game and a simulation placement are kept apart. Game-side setters queue the shape
 * in its space once, write the game placement, let a body's state override it and rebuild the box;
 * saveTransform later copies one placement onto the other depending on whether a body is attached.
 */
#include "physics/engine/Shape.h"

#include "physics/engine/Body.h"
#include "physics/engine/Space.h"

#include <algorithm>

namespace Phisics {

Shape::Shape(ShapeKind shapeKind)
    : kind(shapeKind)
{
}

Shape::~Shape() = default;

void Shape::computeMass(float, float, Mass&)
{
}

void Shape::debugDraw(std::vector<Vector3>&)
{
}

PhysicObject* Shape::getPhysicObject()
{
    return physicObject;
}

float Shape::getVolume()
{
    return 0.0f;
}

void Shape::setUserFlags(int32_t value)
{
    // The flags are stored as multipleContacts.
    multipleContacts = value;
}

int Shape::collideWaterPlane(WaterPlane*, ContactSpan, bool)
{
    return 0;
}

int Shape::collideMesh(Mesh*, ContactSpan, bool)
{
    return 0;
}

int Shape::collideRay(Ray*, ContactSpan, bool)
{
    return 0;
}

int Shape::collideTransform(Transform*, ContactSpan, bool)
{
    return 0;
}

int Shape::collideTerrain(Terrain*, ContactSpan, bool)
{
    return 0;
}

int Shape::collidePlane(Plane*, ContactSpan, bool)
{
    return 0;
}

int Shape::collideBox(Box*, ContactSpan, bool)
{
    return 0;
}

int Shape::collideSphere(Sphere*, ContactSpan, bool)
{
    return 0;
}

int32_t Shape::setCollisionGroupID(int32_t group)
{
    // Example: 40 is stored as 31 and -3 as 0, keeping 1 << group within 32 bits in the space's
    // group masks.
    collisionGroup = std::clamp(group, 0, 31);
    return collisionGroup;
}

void Shape::setUserData(SurfaceParameters* data)
{
    userData = data;
}

SurfaceParameters* Shape::getUserData()
{
    return userData;
}

void Shape::setPhysicObject(PhysicObject* object)
{
    physicObject = object;
}

void Shape::setMode(bool disabled)
{
    // Queued so the change reaches the simulation placement at the next synchronisation.
    queueForSync();
    gamePlacement.disabled = disabled;
}

void Shape::copyPlacement(const ShapePlacement& from, ShapePlacement& to)
{
    // The disabled flag is not copied; saveTransform handles it separately.
    std::copy(std::begin(from.aabb), std::end(from.aabb), std::begin(to.aabb));
    to.position = from.position;
    to.rotation = from.rotation;
}

void Shape::restoreTransform()
{
    copyPlacement(gamePlacement, simulationPlacement);
}

void Shape::setBody(Body* newBody)
{
    body = newBody;
}

void Shape::updateAABB(bool)
{
}

void Shape::copyBodyTransform(bool flag)
{
    if (body == nullptr) {
        return;
    }
    const BodyState& state = flag ? body->simulationState : body->gameState;
    ShapePlacement& target = placement(flag);
    target.position = state.position;
    target.rotation = state.rotation;
}

void Shape::saveTransform()
{
    queuedForSync = false;
    if (body != nullptr) {
        copyPlacement(simulationPlacement, gamePlacement);
    } else {
        copyPlacement(gamePlacement, simulationPlacement);
    }
    // Disabled goes from game to simulation with or without a body, since setMode writes only the
    // game one.
    simulationPlacement.disabled = gamePlacement.disabled;
}

void Shape::setUserValue(bool removed)
{
    removedFromSpace = removed;
}

void Shape::setPosition(const Vector3& position)
{
    queueForSync();
    gamePlacement.position = position;
    // With a body, copyBodyTransform overwrites what was just written, so the body's state wins;
    // the box is rebuilt either way.
    copyBodyTransform(false);
    updateAABB(false);
}

void Shape::setRotation(const Matrix3& rotation)
{
    queueForSync();
    gamePlacement.rotation = rotation;
    copyBodyTransform(false);
    updateAABB(false);
}

void Shape::queueForSync()
{
    // The flag keeps the shape in the list once until saveTransform clears it.
    if (queuedForSync || space == nullptr) {
        return;
    }
    queuedForSync = true;
    space->queuedShapes.push_back(this);
}

bool overlapAABB(const float* a, const float* b)
{
    for (int axis = 0; axis < 3; ++axis) {
        // Inclusive comparisons: boxes that only share a face overlap.
        if (a[2 * axis + 1] < b[2 * axis] || a[2 * axis] > b[2 * axis + 1]) {
            return false;
        }
    }
    return true;
}

} // namespace Phisics
