/*
 * Converts a rotation quaternion into radian angles about x, y and z, and switches to a pole form
 * when 2t, the third angle's sine, comes within 0.002 of ±1.
 */
#include "StrategicLevel/map/QuaternionEuler.h"

#include <cmath>
#include <numbers>

Vector3 quaternionToEuler(float x, float y, float z, float w)
{
    const float t = w * z + x * y;
    const auto halfPi = static_cast<float>(std::numbers::pi / 2);
    if (t > 0.499f) {
        return Vector3(0.0f, 2.0f * std::atan2(x, w), halfPi);
    }
    if (t < -0.499f) {
        return Vector3(0.0f, -2.0f * std::atan2(x, w), -halfPi);
    }
    return Vector3(std::atan2(2.0f * (w * x - z * y), 1.0f - 2.0f * x * x - 2.0f * z * z),
        std::atan2(2.0f * (w * y - z * x), 1.0f - 2.0f * y * y - 2.0f * z * z), std::asin(2.0f * t));
}
