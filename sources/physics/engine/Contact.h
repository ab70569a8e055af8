// Contact: one answer of the narrow phase, and the one place where a test
// writes it. Tests write entries 0, 1, ... into the caller's array and return
// how many they wrote; they never write past its end and never write a
// contact with a non-finite value (degenerate shapes and bad placements give
// no contact rather than a NaN the solver would spread).
#pragma once

#include "foundation/math/Vector3.h"

#include <cmath>
#include <span>

namespace Phisics {

class Shape;

struct Contact {
    Vector3 position;
    // From the second shape towards the first: moving the first along it by
    // the depth separates the pair.
    Vector3 normal;
    float depth = 0.0f;
    // Not written by the tests; the world step fills it in.
    float normalVelocity = 0.0f;
    Shape* first = nullptr;
    Shape* second = nullptr;
};

// The caller's array, already sized; a test only writes into it.
using ContactSpan = std::span<Contact>;

inline bool isFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Writes entry `count` and advances it; false (nothing written) when the
// array is full or a value is not finite.
inline bool addContact(ContactSpan contacts, int& count, const Vector3& position, const Vector3& normal,
    float depth, Shape* first, Shape* second)
{
    if (static_cast<size_t>(count) >= contacts.size() || !isFinite(position) || !isFinite(normal)
        || !std::isfinite(depth)) {
        return false;
    }
    Contact& contact = contacts[static_cast<size_t>(count)];
    contact.position = position;
    contact.normal = normal;
    contact.depth = depth;
    contact.first = first;
    contact.second = second;
    ++count;
    return true;
}

} // namespace Phisics
