/*
 * Writes a rigid body's two state copies. Game-thread setters change gameState and queue the body
 * once on the world's changed list through queueChanged. The simulation-side force and torque
 * adders change simulationState and queue the body once on the moved list. Each copy's queued flag
 * keeps the body from being listed twice; without a world nothing is queued, but the state still
 * changes. Position and orientation changes also recompute each shape's transform and bounds from
 * the game placement.
 */
#include "physics/engine/Body.h"

#include "physics/engine/Shape.h"
#include "physics/engine/World.h"

#include "foundation/log/Log.h"

#include <bit>
#include <cmath>

namespace Phisics {

void Body::wakeInSimulation()
{
    simulationState.sleeping = false;
    // Resetting the idle timer to idleTime makes the body count as freshly active.
    simulationState.idleTimer = idleTime;
    if (simulationState.queued || world == nullptr) {
        return;
    }
    simulationState.queued = true;
    world->movedBodies.push_back(this);
}

void Body::addForceAtPoint(const Vector3& force, const Vector3& point)
{
    simulationState.force += force;
    // The torque is the lever arm from the simulation position to the point, crossed with the
    // force. For example, a force (0,0,1) applied 1 unit along +x from the position adds torque
    // (0,-1,0).
    simulationState.torque += Vector3::cross(point - simulationState.position, force);
    wakeInSimulation();
}

void Body::addSimulationTorque(const Vector3& torque)
{
    simulationState.torque += torque;
    wakeInSimulation();
}

void Body::queueChanged()
{
    if (gameState.queued || world == nullptr) {
        return;
    }
    gameState.queued = true;
    world->changedBodies.push_back(this);
}

namespace {

// The shapes follow the game placement the game just gave the body.
void placeShapes(Shape* first)
{
    for (Shape* shape = first; shape != nullptr; shape = shape->nextInBody) {
        shape->copyBodyTransform(false);
        shape->updateAABB(false);
    }
}

} // namespace

void Body::setPosition(const Vector3& position)
{
    queueChanged();
    gameState.position = position;
    changedByGame = true;
    placeShapes(firstShape);
}

void Body::setOrientation(const Quaternion& orientation)
{
    queueChanged();
    gameState.orientation = orientation;
    // rotation is refreshed together with orientation so it stays the matrix of that quaternion.
    gameState.rotation = orientation.toMatrix3();
    changedByGame = true;
    placeShapes(firstShape);
}

void Body::setStateVector(const Vector3& velocity)
{
    queueChanged();
    gameState.linearVelocity = velocity;
    changedByGame = true;
}

void Body::setMass(const Mass& record)
{
    queueChanged();
    // A mass under 1e-6, including zero or a negative value, becomes 1, which keeps inverseMass
    // finite.
    gameState.mass = record.mass < 1e-6f ? 1.0f : record.mass;
    gameState.inverseMass = 1.0f / gameState.mass;
    bool zero = true;
    for (const auto& row : record.inertia.m) {
        for (float value : row) {
            // bit_cast compares exact bit patterns, so only +0.0 counts as zero here; a -0.0 or
            // tiny entry goes on to inversion.
            zero = zero && std::bit_cast<uint32_t>(value) == 0u;
        }
    }
    if (zero) {
        gameState.inverseInertia = Matrix3();
        return;
    }
    Matrix3 inverse;
    record.inertia.inverse(inverse);
    // A singular inertia leaves non-finite entries, which fall back to the identity with a
    // warning.
    bool finite = true;
    for (const auto& row : inverse.m) {
        for (float value : row) {
            finite = finite && std::isfinite(value);
        }
    }
    if (!finite) {
        logWarning(
            "physics: a body was given an inertia without an inverse; it turns as a unit sphere would");
        inverse = Matrix3();
    }
    gameState.inverseInertia = inverse;
}

void Body::wake()
{
    // Marks the request and wakes the game copy at once; unlike addForce, it queues nothing.
    wakeRequest = true;
    gameState.idleTimer = idleTime;
    gameState.sleeping = false;
}

void Body::addForce(const Vector3& force)
{
    // Static and any other non-dynamic mode return before queuing or waking.
    if (gameState.mode != BODY_DYNAMIC) {
        return;
    }
    queueChanged();
    wake();
    gameState.force += force;
}

void Body::addTorque(const Vector3& torque)
{
    if (gameState.mode != BODY_DYNAMIC) {
        return;
    }
    queueChanged();
    wake();
    gameState.torque += torque;
}

void Body::setMode(int32_t mode)
{
    queueChanged();
    gameState.mode = mode;
}

} // namespace Phisics
