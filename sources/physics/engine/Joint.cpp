/*
 * Turns one contact into two solver rows: a normal row that only pushes the bodies apart and a
 * friction row against sliding. Each row has Jacobians only for dynamic bodies, so a static or
 * missing body takes no part.
 */
#include "physics/engine/Joint.h"

#include "physics/engine/Body.h"

namespace Phisics {

namespace {

bool counts(const Body* body)
{
    return body != nullptr && body->simulationState.mode == BODY_DYNAMIC;
}

void setJacobian(float* j, const Vector3& linear, const Vector3& angular)
{
    j[0] = linear.x;
    j[1] = linear.y;
    j[2] = linear.z;
    j[3] = angular.x;
    j[4] = angular.y;
    j[5] = angular.z;
}

// J1 = (d, r1 x d) and J2 = (-d, -(r2 x d)) for the bodies that count.
void setRowJacobians(ConstraintRow& row, const Body* body1, const Body* body2, const Vector3& r1,
    const Vector3& r2, const Vector3& direction)
{
    // A body that is not dynamic gets a zero Jacobian and index 0, so the solver moves nothing
    // through that side.
    if (counts(body1)) {
        setJacobian(row.J1, direction, Vector3::cross(r1, direction));
        row.bodyIndex1 = body1->islandIndex;
    } else {
        setJacobian(row.J1, Vector3(), Vector3());
        row.bodyIndex1 = 0;
    }
    if (counts(body2)) {
        setJacobian(row.J2, -direction, -Vector3::cross(r2, direction));
        row.bodyIndex2 = body2->islandIndex;
    } else {
        setJacobian(row.J2, Vector3(), Vector3());
        row.bodyIndex2 = 0;
    }
}

} // namespace

SolverWork::SolverWork()
{
    for (std::vector<float>* array : { &velocityChanges, &rightHandSides, &inverseMasses, &inverseInertias,
             &externalForces, &velocities, &unconstrainedVelocities }) {
        array->reserve(1024);
    }
    rows.reserve(1024);
    inverseDiagonals.reserve(1000);
}

void JointContact::getInfo(RowOutput& out, float inverseDt, int32_t& rowCounter)
{
    Vector3 r1;
    Vector3 r2;
    Vector3 u;
    if (counts(body1)) {
        const BodyState& s = body1->simulationState;
        r1 = position - s.position;
        // u is the velocity of the contact point on body 1 minus that on body 2, counting dynamic
        // bodies only.
        u += s.linearVelocity + Vector3::cross(s.angularVelocity, r1);
    }
    if (counts(body2)) {
        const BodyState& s = body2->simulationState;
        r2 = position - s.position;
        u -= s.linearVelocity + Vector3::cross(s.angularVelocity, r2);
    }

    ConstraintRow& normalRow = out.rows[0];
    const float approach = -normalVelocity;
    // An approach faster than bounceVelocity gets a bounce target; otherwise the row pushes out
    // the depth beyond mHardPenetration. E.g. depth 0.03, mHardPenetration 0.01,
    // mHardPenetrationVelo 0.2 and inverseDt 60 give 60 * 0.2 * 0.02 = 0.24.
    out.rightHandSides[0] = approach > bounceVelocity
        ? approach * bounce
        : inverseDt * mHardPenetrationVelo * std::max(depth - mHardPenetration, 0.0f);
    // Bounds of 0 up to the largest float, so the normal impulse can only push.
    normalRow.lo = 0.0f;
    normalRow.hi = 3.4028235e38f;
    normalRow.frictionIndex = -1;
    normalRow.frictionFactor = 0.0f;
    normalRow.lambda = 0.0f;
    setRowJacobians(normalRow, body1, body2, r1, r2, normal);

    ConstraintRow& frictionRow = out.rows[1];
    // For a unit normal, (u x n) x n is minus the sliding part of u, so the row opposes sliding
    // and its length is the sliding speed; with no sliding it is zero.
    const Vector3 tangent = Vector3::cross(Vector3::cross(u, normal), normal);
    out.rightHandSides[1] = 0.0f;
    frictionRow.lo = -friction;
    frictionRow.hi = friction;
    // rowCounter still holds this joint's first index, the normal row, whose impulse bounds this
    // one.
    frictionRow.frictionIndex = rowCounter;
    frictionRow.frictionFactor = friction;
    frictionRow.lambda = 0.0f;
    setRowJacobians(frictionRow, body1, body2, r1, r2, tangent);

    out.rows += 2;
    out.rightHandSides += 2;
    rowCounter += 2;
}

} // namespace Phisics
