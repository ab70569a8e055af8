// Quaternion conversions, interpolation and rotations between directions.
#include "foundation/math/Quaternion.h"

#include <cmath>

float Quaternion::normalize()
{
    // The return value is the squared norm, not the length: (0, 0, 0, 2) becomes (0, 0, 0, 1) and
    // returns 4.
    const float n = x * x + y * y + z * z + w * w;
    const float inverseLength = 1.0f / std::sqrt(n);
    x *= inverseLength;
    y *= inverseLength;
    z *= inverseLength;
    w *= inverseLength;
    return n;
}

Quaternion Quaternion::inverse() const
{
    const float n = x * x + y * y + z * z + w * w;
    if (n > 0.0f) {
        // For a unit quaternion n = 1, so this is the conjugate; (0, 0, 0, 2) gives (0, 0, 0,
        // 0.5).
        return Quaternion(-x / n, -y / n, -z / n, w / n);
    }
    // This is reached for a zero quaternion, and also when n is NaN, since the test above fails
    // for NaN.
    return Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
}

const Quaternion& Quaternion::fromAxisAngle(const Vector3& axis, float angle)
{
    // The static is initialised once; every call overwrites it, so a reference returned earlier
    // changes with it.
    static Quaternion result(0.0f, 0.0f, 0.0f, 0.0f);
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    // A half turn about (0, 0, 1) gives (0, 0, 1, cos(pi/2)), with the last term near 0.
    result = Quaternion(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
    return result;
}

void Quaternion::fromAxisAngle(const Vector3& axis, float angle, Quaternion& out)
{
    out = fromAxisAngle(axis, angle);
}

void Quaternion::toAxisAngle(Vector3& axis, float& angle) const
{
    const float squared = x * x + y * y + z * z;
    // The squared length must exceed 1e-8, so the vector part must be longer than 1e-4.
    if (squared > 1e-8f) {
        angle = 2.0f * std::acos(w);
        const float length = std::sqrt(squared);
        axis = Vector3(x / length, y / length, z / length);
        return;
    }
    angle = 0.0f;
    axis = Vector3(1.0f, 0.0f, 0.0f);
}

Matrix3 Quaternion::toMatrix3() const
{
    // This is the unit-quaternion rotation matrix; a non-unit quaternion gives a matrix that is
    // not a pure rotation.
    return Matrix3(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y),
        2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x), 2.0f * (x * z - w * y),
        2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y));
}

Matrix4 Quaternion::toMatrix4() const
{
    const Matrix3 r = toMatrix3();
    return Matrix4(r.m[0][0], r.m[0][1], r.m[0][2], 0.0f, r.m[1][0], r.m[1][1], r.m[1][2], 0.0f, r.m[2][0],
        r.m[2][1], r.m[2][2], 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

namespace {

// The rotation of a 3x3 given row by row; used for both matrix sizes.
Quaternion quaternionFromRotation(const float (&m)[3][3])
{
    // For a unit quaternion trace = 4w^2 - 1, so this branch needs |w| > 0.5 and r = 2|w|; the
    // identity gives r = 2, s = 0.25 and (0, 0, 0, 1).
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0f) {
        const float r = std::sqrt(trace + 1.0f);
        const float s = 0.5f / r;
        return Quaternion(
            (m[2][1] - m[1][2]) * s, (m[0][2] - m[2][0]) * s, (m[1][0] - m[0][1]) * s, 0.5f * r);
    }
    // Work from the largest diagonal element, where the root is well away from 0.
    static constexpr int kNext[3] = { 1, 2, 0 };
    int i = 0;
    if (m[1][1] > m[0][0]) {
        i = 1;
    }
    if (m[2][2] > m[i][i]) {
        i = 2;
    }
    // (i, j, k) is one of the cyclic orders (0, 1, 2), (1, 2, 0) or (2, 0, 1).
    const int j = kNext[i];
    const int k = kNext[j];
    // For a unit quaternion the argument is 4 times the square of component i; a half turn about
    // x, diag(1, -1, -1), gives r = 2 and (1, 0, 0, 0).
    const float r = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
    const float s = 0.5f / r;
    float v[3];
    v[i] = 0.5f * r;
    v[j] = (m[j][i] + m[i][j]) * s;
    v[k] = (m[k][i] + m[i][k]) * s;
    return Quaternion(v[0], v[1], v[2], (m[k][j] - m[j][k]) * s);
}

} // namespace

Quaternion Quaternion::fromMatrix3(const Matrix3& m)
{
    return quaternionFromRotation(m.m);
}

Quaternion Quaternion::fromMatrix4(const Matrix4& m)
{
    // Only the upper-left 3x3 is read; the fourth row and column play no part.
    const float upper[3][3] = { { m.m[0][0], m.m[0][1], m.m[0][2] }, { m.m[1][0], m.m[1][1], m.m[1][2] },
        { m.m[2][0], m.m[2][1], m.m[2][2] } };
    return quaternionFromRotation(upper);
}

Quaternion Quaternion::fromAxes(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis)
{
    return fromMatrix3(
        Matrix3(xAxis.x, yAxis.x, zAxis.x, xAxis.y, yAxis.y, zAxis.y, xAxis.z, yAxis.z, zAxis.z));
}

Quaternion Quaternion::slerp(const Quaternion& p, const Quaternion& q, float t)
{
    // q and -q are the same rotation, so flipping q's sign when the dot is negative takes the
    // shorter arc.
    float c = dot(p, q);
    float sign = 1.0f;
    if (c < 0.0f) {
        c = -c;
        sign = -1.0f;
    }
    float k0;
    float k1;
    if (1.0f - c > 1e-6f) {
        const float theta = std::acos(c);
        const float sinTheta = std::sin(theta);
        // With t = 0.5 and theta = 90 degrees, both weights are sin(45)/sin(90), about 0.707.
        k0 = std::sin((1.0f - t) * theta) / sinTheta;
        k1 = sign * std::sin(t * theta) / sinTheta;
    } else {
        // Nearly the same rotation: the sine ratio is 0 / 0, interpolate linearly.
        k0 = 1.0f - t;
        k1 = sign * t;
    }
    return Quaternion(k0 * p.x + k1 * q.x, k0 * p.y + k1 * q.y, k0 * p.z + k1 * q.z, k0 * p.w + k1 * q.w);
}

Quaternion Quaternion::fromTwoVectors(Vector3 from, Vector3 to)
{
    // Only an exact component-wise negation is caught here; (1, 0, 0) against (-2, 0, 0) is not.
    if (to.x == -from.x && to.y == -from.y && to.z == -from.z) {
        // No unique axis for a half turn: give up with the identity (the
        // inverse of (0, 0, 0, 1), hence the negative zeros).
        return Quaternion(0.0f, 0.0f, 0.0f, 1.0f).inverse();
    }
    from.normalize();
    to.normalize();
    const Vector3 c = Vector3::cross(from, to);
    const float d = Vector3::dot(from, to);
    // s = sqrt(2(1 + d)) = 2cos(theta/2) and |c| = sin(theta), so c / s has length sin(theta/2)
    // and w = cos(theta/2); x to y gives (0, 0, 0.707, 0.707), a quarter turn about z.
    const float s = std::sqrt((1.0f + d) * 2.0f);
    return Quaternion(c.x / s, c.y / s, c.z / s, s * 0.5f);
}

Quaternion Quaternion::rotationBetween(const Vector3& from, const Vector3& to)
{
    const Vector3 f = from.normalisedCopy();
    const Vector3 t = to.normalisedCopy();
    // f and t are unit length, so the dot is the cosine of the angle between them.
    if (Vector3::dot(f, t) > -0.7f) {
        return fromTwoVectors(f, t);
    }
    // Nearly opposite: go over a perpendicular so neither half is close to a half turn.
    const Vector3 p = perpendicularVector(from);
    const Quaternion q1 = fromTwoVectors(p, t);
    const Quaternion q2 = fromTwoVectors(f, p);
    // q2 turns f onto p first, then q1 turns p onto t.
    return q1 * q2;
}
