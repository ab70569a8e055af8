// Vector3: the three-float value every layer passes positions and directions
// in. Plain value, never allocates; the small operations are inline.
//
// Degenerate input never fails loudly: normalising a vector of length 1e-6 or
// less leaves it as it is, angles of tiny vectors are 0.
#pragma once

#include <cmath>
#include <iosfwd>

struct Matrix4;

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float xValue, float yValue, float zValue)
        : x(xValue)
        , y(yValue)
        , z(zValue)
    {
    }

    // The sum of squares is rounded to float before the root.
    float length() const { return std::sqrt(lengthSquared()); }
    constexpr float lengthSquared() const { return x * x + y * y + z * z; }

    // Scales to unit length when the length is above 1e-6, otherwise leaves
    // the vector unchanged; returns the length before the call either way.
    float normalize()
    {
        const float len = length();
        if (len > 1e-6f) {
            const float inverse = 1.0f / len;
            x *= inverse;
            y *= inverse;
            z *= inverse;
        }
        return len;
    }
    Vector3 normalisedCopy() const
    {
        Vector3 copy = *this;
        copy.normalize();
        return copy;
    }

    static constexpr Vector3 cross(const Vector3& a, const Vector3& b)
    {
        return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    static constexpr float dot(const Vector3& a, const Vector3& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }

    // Angle between the directions of a and b in [0, pi]; 0 when either has
    // length 1e-6 or less.
    static float angleBetween(const Vector3& a, const Vector3& b);
    // Angle in the XZ plane from +Z towards +X, in (-pi, pi]; 0 for a vector
    // (nearly) along Y.
    static float headingAngle(const Vector3& v);
    // The point as a column vector with the translation in the fourth column,
    // divided by the resulting w (not tested: w = 0 gives non-finite values).
    static Vector3 transformCoord(const Vector3& v, const Matrix4& m);
    // v x (1, 0, 0), or v x (0, 1, 0) when the first is (nearly) zero; not normalised.
    static Vector3 perpendicular(const Vector3& v);

    constexpr Vector3& operator+=(const Vector3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vector3& operator-=(const Vector3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vector3 operator-() const { return Vector3(-x, -y, -z); }
};

constexpr Vector3 operator+(const Vector3& a, const Vector3& b)
{
    return Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}
constexpr Vector3 operator-(const Vector3& a, const Vector3& b)
{
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
constexpr Vector3 operator*(const Vector3& v, float s)
{
    return Vector3(v.x * s, v.y * s, v.z * s);
}
constexpr Vector3 operator*(float s, const Vector3& v)
{
    return Vector3(s * v.x, s * v.y, s * v.z);
}
// Exact comparison: a NaN component makes vectors unequal.
constexpr bool operator==(const Vector3& a, const Vector3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
constexpr bool operator!=(const Vector3& a, const Vector3& b)
{
    return !(a == b);
}

// Component-wise a + b into out (out may alias a or b).
constexpr void addVectors(const Vector3& a, const Vector3& b, Vector3& out)
{
    out = Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}

// Same as Vector3::perpendicular.
Vector3 perpendicularVector(const Vector3& v);

// Writes "V3{x, y, z}" with the stream's own float formatting.
std::ostream& writeVec3(std::ostream& stream, const Vector3& v);
std::ostream& operator<<(std::ostream& stream, const Vector3& v);

// acos that never leaves its domain: pi at or below -1, 0 at or above 1.
float safeAcos(float x);
