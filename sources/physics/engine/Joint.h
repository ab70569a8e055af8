// Joints: velocity constraints between two bodies. Every contact whose
// surfaces allow it becomes a contact joint for one step, with a row along
// the normal and a row against sliding; persistent joints go through the
// same interface. The island solver (World.cpp) asks each joint for its rows.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace Phisics {

class Body;

struct ConstraintRow {
    float lo = 0.0f;
    float hi = 0.0f;
    // The row whose impulse bounds this one, -1 for none.
    int32_t frictionIndex = -1;
    float frictionFactor = 0.0f;
    float lambda = 0.0f;
    float b = 0.0f;
    uint16_t bodyIndex1 = 0;
    uint16_t bodyIndex2 = 0;
    // Linear part, then angular part.
    float J1[6] = {};
    float J2[6] = {};
    float B1[6] = {};
    float B2[6] = {};
};

// Where a joint writes its rows and right-hand sides; both cursors advance.
struct RowOutput {
    float* rightHandSides = nullptr;
    ConstraintRow* rows = nullptr;
};

class Joint {
public:
    virtual ~Joint() = default;
    virtual int32_t getRowCount() { return rowCount; }
    // Writes the joint's rows at the cursors; rowCounter is the index of its
    // first row and grows by its row count.
    virtual void getInfo(RowOutput& out, float inverseDt, int32_t& rowCounter) = 0;
    virtual void debugDraw(std::vector<Vector3>& points) = 0;

    Body* body1 = nullptr;
    Body* body2 = nullptr;
    int32_t visitStamp = 0;
    int32_t rowCount = 0;
};

class JointContact : public Joint {
public:
    JointContact() { rowCount = 2; }

    void getInfo(RowOutput& out, float inverseDt, int32_t& rowCounter) override;
    void debugDraw(std::vector<Vector3>&) override { }

    Vector3 position;
    Vector3 normal;
    float depth = 0.0f;
    float bounce = 0.0f;
    float bounceVelocity = 0.0f;
    float friction = 0.0f;
    float mHardPenetration = 0.0f;
    float mHardPenetrationVelo = 0.0f;
    float normalVelocity = 0.0f;
};

// The island solver's flat arrays, indexed by island indices, kept by the
// world between steps.
struct SolverWork {
    std::vector<ConstraintRow> rows;
    std::vector<float> velocityChanges;
    std::vector<float> rightHandSides;
    std::vector<float> inverseMasses;
    // xx, xy, xz, yy, yz, zz of the world inverse inertia.
    std::vector<float> inverseInertias;
    std::vector<float> externalForces;
    std::vector<float> velocities;
    std::vector<float> unconstrainedVelocities;
    std::vector<float> inverseDiagonals;
    int32_t iterations = 0;

    SolverWork();
};

} // namespace Phisics
