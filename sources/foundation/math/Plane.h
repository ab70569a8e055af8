// Plane (a, b, c, d): the plane value of a point p is a*p.x + b*p.y + c*p.z + d,
// positive on the side the normal (a, b, c) points to.
#pragma once

#include "foundation/math/Vector3.h"

struct Plane {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(float aValue, float bValue, float cValue, float dValue)
        : a(aValue)
        , b(bValue)
        , c(cValue)
        , d(dValue)
    {
    }

    constexpr float value(const Vector3& p) const { return a * p.x + b * p.y + c * p.z + d; }
    constexpr Vector3 normal() const { return Vector3(a, b, c); }

    // Scales all four values by 1 / |(a, b, c)|; a zero normal stays as it is.
    void normalize()
    {
        const float length = std::sqrt(a * a + b * b + c * c);
        if (length != 0.0f) {
            const float inverse = 1.0f / length;
            a *= inverse;
            b *= inverse;
            c *= inverse;
            d *= inverse;
        }
    }
};

// The plane with the normalised normal and d = -distance.
inline Plane makePlane(const Vector3& normal, float distance)
{
    const Vector3 n = normal.normalisedCopy();
    return Plane(n.x, n.y, n.z, -distance);
}
