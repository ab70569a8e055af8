// Quaternion: (x, y, z, w) with w the scalar part; identity (0, 0, 0, 1).
// Rotation matrices made from quaternions act on column vectors (the
// transpose of the Direct3D form). The product a * b is the Hamilton product:
// rotating by it applies b first, then a.
//
// Nothing here is renormalised behind the caller's back; degenerate input
// gives the values documented per operation, never an error.
#pragma once

#include "foundation/math/Matrix3.h"
#include "foundation/math/Matrix4.h"
#include "foundation/math/Vector3.h"

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    // Identity.
    constexpr Quaternion() = default;
    constexpr Quaternion(float xValue, float yValue, float zValue, float wValue)
        : x(xValue)
        , y(yValue)
        , z(zValue)
        , w(wValue)
    {
    }

    static constexpr Quaternion identity() { return Quaternion(); }

    static constexpr float dot(const Quaternion& p, const Quaternion& q)
    {
        return p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
    }

    // Divides by the root of the squared norm and returns that squared norm.
    // A zero quaternion is not tested for (non-finite result).
    float normalize();
    // Conjugate over the squared norm; (0, 0, 0, 0) for a zero quaternion.
    Quaternion inverse() const;

    // (axis * sin(angle / 2), cos(angle / 2)), the axis used as given. The
    // result lives in one shared static that the next call overwrites: main
    // thread only. The second form copies it out for the caller.
    static const Quaternion& fromAxisAngle(const Vector3& axis, float angle);
    static void fromAxisAngle(const Vector3& axis, float angle, Quaternion& out);
    // Angle 2 * acos(w) and the unit axis; angle 0 and axis (1, 0, 0) when
    // the vector part is (nearly) zero.
    void toAxisAngle(Vector3& axis, float& angle) const;

    Matrix3 toMatrix3() const;
    // toMatrix3 in the upper left, m33 = 1, everything else 0.
    Matrix4 toMatrix4() const;
    // The rotation of the (upper-left) 3x3, without renormalisation.
    static Quaternion fromMatrix3(const Matrix3& m);
    static Quaternion fromMatrix4(const Matrix4& m);
    // The orientation whose rotation matrix has the three axes as columns.
    static Quaternion fromAxes(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis);

    // v turned by q: v + 2w (u x v) + 2 (u x (u x v)) with u the vector part.
    static constexpr Vector3 rotate(const Quaternion& q, const Vector3& v)
    {
        const Vector3 u(q.x, q.y, q.z);
        const Vector3 uv = Vector3::cross(u, v);
        const Vector3 uuv = Vector3::cross(u, uv);
        return v + (2.0f * q.w) * uv + 2.0f * uuv;
    }
    constexpr Vector3 rotate(const Vector3& v) const { return rotate(*this, v); }

    // Spherical interpolation along the shorter arc; t = 0 gives p. Not
    // renormalised.
    static Quaternion slerp(const Quaternion& p, const Quaternion& q, float t);
    // Shortest-arc rotation from the direction of `from` onto that of `to`;
    // identity for exactly opposite vectors, unbounded for nearly opposite ones.
    static Quaternion fromTwoVectors(Vector3 from, Vector3 to);
    // The same rotation, with a detour over a perpendicular for directions
    // more than about 134 degrees apart, so the result stays finite.
    static Quaternion rotationBetween(const Vector3& from, const Vector3& to);
};

// Hamilton product: rotating by a * b applies b first.
constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b)
{
    return Quaternion(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

constexpr bool operator==(const Quaternion& a, const Quaternion& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(const Quaternion& a, const Quaternion& b)
{
    return !(a == b);
}
