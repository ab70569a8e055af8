// Body: a rigid body of the physics world with its two copies of state, the
// game's and the simulation's, exchanged only at the synchronisation. What
// the shapes read of it and the two forces the water applies during the pair
// search (physics thread, simulation state only) live here.
//
// World: so far the parameters a body's shapes read (gravity) and the list
// of bodies the step moved.
#pragma once

#include "foundation/math/Matrix3.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace Phisics {

class Joint;
class JointContact;
class Shape;
class World;

// Body types kept in BodyState::mode.
enum BodyMode : int32_t { BODY_STATIC = 0, BODY_DYNAMIC = 2 };

struct BodyState {
    Vector3 position;
    Quaternion orientation;
    // Always the matrix of `orientation`.
    Matrix3 rotation;
    Vector3 linearVelocity;
    Vector3 angularVelocity;
    // Accumulators, emptied after use.
    Vector3 force;
    Vector3 torque;
    float mass = 1.0f;
    float inverseMass = 1.0f;
    Matrix3 inverseInertia;
    Matrix3 worldInverseInertia;
    int32_t mode = BODY_DYNAMIC;
    bool sleeping = false;
    float idleTimer = 1000.0f;
    // Already in the world list this copy feeds.
    bool queued = false;
};

class Body {
public:
    // Physics thread: adds the force and its torque about the simulation
    // position, wakes the body and registers it once as moved.
    void addForceAtPoint(const Vector3& force, const Vector3& point);
    // Physics thread: adds the torque with the same waking and registering.
    void addSimulationTorque(const Vector3& torque);

    World* world = nullptr;
    void* userData = nullptr;
    float idleTime = 1000.0f;
    uint16_t islandIndex = 0;
    bool wakeRequest = false;
    bool changedByGame = false;
    std::vector<Joint*> joints;
    std::vector<JointContact*> contactJoints;
    int32_t islandVisited = 0;
    int32_t listIndex = -1;
    Shape* firstShape = nullptr;
    BodyState gameState;
    BodyState simulationState;

private:
    void wakeInSimulation();
};

class World {
public:
    World() { movedBodies.reserve(1024); }
    virtual ~World() = default;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Vector3 gravity { 0.0f, -9.8f, 0.0f };
    float idleTime = 5.0f;
    // Bodies whose simulation state the step or the water changed.
    std::vector<Body*> movedBodies;
};

} // namespace Phisics
