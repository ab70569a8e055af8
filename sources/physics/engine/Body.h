// Body: a rigid body of the physics world with its two copies of state, the
// game's and the simulation's, exchanged only at the synchronisation. The
// game thread writes the game state (and queues the body as changed); the
// step and the water's forces write the simulation state (and queue it as
// moved).
#pragma once

#include "physics/engine/Mass.h"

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
    // Game thread: each first queues the body on the world's changed bodies.
    void setPosition(const Vector3& position);
    void setOrientation(const Quaternion& orientation);
    void setStateVector(const Vector3& velocity);
    // A mass below 1e-6 counts as 1; an all-zero inertia, or one without an
    // inverse, as the identity.
    void setMass(const Mass& mass);
    void wake();
    // Only on dynamic bodies.
    void addForce(const Vector3& force);
    void addTorque(const Vector3& torque);
    void setMode(int32_t mode);
    // Into the world's changed bodies, once.
    void queueChanged();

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

} // namespace Phisics
