#include "physics/engine/Body.h"

namespace Phisics {

void Body::wakeInSimulation()
{
    simulationState.sleeping = false;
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
    simulationState.torque += Vector3::cross(point - simulationState.position, force);
    wakeInSimulation();
}

void Body::addSimulationTorque(const Vector3& torque)
{
    simulationState.torque += torque;
    wakeInSimulation();
}

} // namespace Phisics
