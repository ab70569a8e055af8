// What the engine's tests share: rotations, contact arrays with a marker
// beyond the part a test may write, and placing a shape in both placements.
#pragma once

#include "physics/engine/Contact.h"
#include "physics/engine/Shape.h"
#include "physics/engine/Space.h"

#include "foundation/math/Matrix3.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace physics_test {

constexpr float kQuarterTurn = std::numbers::pi_v<float> / 4.0f;

// A contact array of the size a caller prepares, every entry marked so a
// test can tell what was written.
inline std::vector<Phisics::Contact> contactArray(size_t size)
{
    Phisics::Contact marker;
    marker.depth = -12345.0f;
    return std::vector<Phisics::Contact>(size, marker);
}

inline bool untouched(const Phisics::Contact& contact)
{
    return contact.depth == -12345.0f && contact.first == nullptr;
}

// Both placements at the position and rotation, with their boxes.
inline void place(Phisics::Shape& shape, const Vector3& position, const Matrix3& rotation = Matrix3())
{
    for (bool flag : { false, true }) {
        shape.placement(flag).position = position;
        shape.placement(flag).rotation = rotation;
        shape.updateAABB(flag);
    }
}

// A space without a broad phase, for the tests of what the base does.
class PlainSpace : public Phisics::Space {
public:
    using Phisics::Space::Space;
    bool overlapSphere(const Vector3&, float, std::vector<Phisics::Shape*>&, int32_t, uint32_t,
        Phisics::OverlapFilter*) override
    {
        return false;
    }
};

inline bool near(const Vector3& a, const Vector3& b, float tolerance = 1e-5f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance
        && std::fabs(a.z - b.z) <= tolerance;
}

} // namespace physics_test
