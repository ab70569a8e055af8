// Tolerant comparisons of the math value types for the math tests.
#pragma once

#include "foundation/math/Matrix3.h"
#include "foundation/math/Matrix4.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"

#include <cmath>
#include <gtest/gtest.h>
#include <ostream>

// Used through testing::PrintToString in the failure messages below; prints the components in x,
// y, z, w order.
inline void PrintTo(const Quaternion& q, std::ostream* os)
{
    *os << "Q{" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << "}";
}

// Prints the rows in order, each in brackets, so element m[r][c] appears as row r, column c.
inline void PrintTo(const Matrix3& m, std::ostream* os)
{
    *os << "M3{";
    for (int r = 0; r < 3; ++r) {
        *os << "[" << m.m[r][0] << ", " << m.m[r][1] << ", " << m.m[r][2] << "]";
    }
    *os << "}";
}

// Passes only when every component differs by at most tolerance. A NaN component fails, because
// any comparison with NaN is false. The message relies on an operator<< for Vector3.
inline testing::AssertionResult vecNear(
    const Vector3& actual, const Vector3& expected, float tolerance = 1e-5f)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance
        && std::fabs(actual.z - expected.z) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

// Same per-component rule, applied to all four components including w.
inline testing::AssertionResult quatNear(
    const Quaternion& actual, const Quaternion& expected, float tolerance = 1e-5f)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance
        && std::fabs(actual.z - expected.z) <= tolerance && std::fabs(actual.w - expected.w) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << testing::PrintToString(actual) << " is not within " << tolerance
                                       << " of " << testing::PrintToString(expected);
}

// q and -q are the same rotation.
inline testing::AssertionResult sameRotation(
    const Quaternion& actual, const Quaternion& expected, float tolerance = 1e-5f)
{
    // The expected value is tried as given first. Only when that fails does the negated value
    // decide, and its failure message is the one returned.
    if (quatNear(actual, expected, tolerance)) {
        return testing::AssertionSuccess();
    }
    return quatNear(actual, Quaternion(-expected.x, -expected.y, -expected.z, -expected.w), tolerance);
}

inline testing::AssertionResult matNear(
    const Matrix3& actual, const Matrix3& expected, float tolerance = 1e-5f)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Written as !(diff <= tolerance) so that a NaN element counts as a mismatch. Only the
            // first differing element, in row-major order, is reported.
            if (!(std::fabs(actual.m[r][c] - expected.m[r][c]) <= tolerance)) {
                return testing::AssertionFailure()
                    << testing::PrintToString(actual) << " differs from " << testing::PrintToString(expected)
                    << " at [" << r << "][" << c << "]";
            }
        }
    }
    return testing::AssertionSuccess();
}

inline testing::AssertionResult matNear(
    const Matrix4& actual, const Matrix4& expected, float tolerance = 1e-5f)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Unlike the 3x3 form, the message shows only the one differing element, not both
            // whole matrices.
            if (!(std::fabs(actual.m[r][c] - expected.m[r][c]) <= tolerance)) {
                return testing::AssertionFailure() << "element [" << r << "][" << c << "] is "
                                                   << actual.m[r][c] << ", expected " << expected.m[r][c];
            }
        }
    }
    return testing::AssertionSuccess();
}

// A float pi, used to build the quarter and half turns in the tests.
constexpr float kTestPi = 3.14159265358979323846f;
