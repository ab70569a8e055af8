// SplineCurve: tangents, Hermite evaluation and lengths.
#include "foundation/math/SplineCurve.h"

#include "foundation/log/Log.h"

#include <array>

namespace {

// 2^32: a segment number from interpolate must stay below it to fit an unsigned.
constexpr float kSegmentLimit = 4294967296.0f;

} // namespace

SplineCurve::SplineCurve()
    // The Hermite basis, applied to the row (t^3, t^2, t, 1).
    : m_coefficients(
        2.0f, -2.0f, 1.0f, 1.0f, -3.0f, 3.0f, -2.0f, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f)
{
}

bool SplineCurve::addPoint(const Vector3& point)
{
    // The first point is always taken; later ones are compared only with the last point, not the
    // first, so a closing point can still be appended.
    if (!m_points.empty() && (point - m_points.back()).length() < 0.01f) {
        return false;
    }
    m_points.push_back(point);
    if (m_autoRecalculate) {
        recalcTangents();
    }
    return true;
}

bool SplineCurve::removePoint(uint16_t index)
{
    if (index >= m_points.size()) {
        return false;
    }
    // Segment lengths are left as they were until computeLength runs.
    m_points.erase(m_points.begin() + index);
    if (m_autoRecalculate) {
        recalcTangents();
    }
    return true;
}

Vector3 SplineCurve::getPoint(uint16_t index) const
{
    if (index >= m_points.size()) {
        logWarning("SplineCurve::getPoint: index %u past the %u points", static_cast<unsigned>(index),
            getPointCount());
        return Vector3();
    }
    return m_points[index];
}

void SplineCurve::clear()
{
    m_points.clear();
    m_tangents.clear();
    m_totalLength = 0.0f;
}

void SplineCurve::recalcTangents()
{
    const size_t n = m_points.size();
    // With 0 or 1 points, m_tangents keeps whatever it held.
    if (n < 2) {
        return;
    }
    const bool closed = m_points[n - 1] == m_points[0];
    m_tangents.resize(n);
    if (closed) {
        // The last point repeats point 0, so point n - 2 is the one before it; for A, B, C, A this
        // gives 0.5 * (B - C).
        m_tangents[0] = 0.5f * (m_points[1] - m_points[n - 2]);
    } else {
        // Open ends use a one-sided difference, still halved: points (0,0,0) and (2,0,0) give (1,
        // 0, 0).
        m_tangents[0] = 0.5f * (m_points[1] - m_points[0]);
    }
    for (size_t i = 1; i + 1 < n; ++i) {
        m_tangents[i] = 0.5f * (m_points[i + 1] - m_points[i - 1]);
    }
    if (closed) {
        // Copying tangent 0 keeps the curve smooth where the last segment meets the first.
        m_tangents[n - 1] = m_tangents[0];
    } else {
        m_tangents[n - 1] = 0.5f * (m_points[n - 1] - m_points[n - 2]);
    }
}

Vector3 SplineCurve::tangentAt(unsigned index) const
{
    return index < m_tangents.size() ? m_tangents[index] : Vector3();
}

Vector3 SplineCurve::evaluate(unsigned segment, float t) const
{
    const size_t n = m_points.size();
    if (n == 0 || segment >= n) {
        return Vector3();
    }
    // The last segment wraps to point 0; with a single point, next equals segment and that point
    // is returned.
    const unsigned next = (segment + 1 == n) ? 0u : segment + 1;
    if (next == segment) {
        return m_points[segment];
    }
    if (t <= 0.0f) {
        return m_points[segment];
    }
    if (t >= 1.0f) {
        return m_points[next];
    }
    const std::array<float, 4> powers = { t * t * t, t * t, t, 1.0f };
    // h holds the Hermite weights 2t^3 - 3t^2 + 1, -2t^3 + 3t^2, t^3 - 2t^2 + t and t^3 - t^2; at
    // t = 0.5 they are 0.5, 0.5, 0.125 and -0.125.
    const std::array<float, 4> h = Matrix4::transformRowVector(m_coefficients, powers);
    return h[0] * m_points[segment] + h[1] * m_points[next] + h[2] * tangentAt(segment)
        + h[3] * tangentAt(next);
}

Vector3 SplineCurve::interpolateSegment(unsigned segment, float t) const
{
    // This only warns; evaluate still runs, with the missing tangents read as zero.
    if (segment < m_points.size() && m_points.size() > 1 && !tangentsCover()) {
        logWarning("SplineCurve::interpolateSegment: tangents not computed for the %u points, read as zero",
            getPointCount());
    }
    return evaluate(segment, t);
}

Vector3 SplineCurve::interpolate(float t) const
{
    if (m_points.empty()) {
        return Vector3();
    }
    const unsigned lastIndex = getPointCount() - 1;
    // With 5 points and t = 0.6, s = 2.4, giving segment 2 at local 0.4; t = 1 gives segment 4 at
    // local 0, which returns the last point.
    const float s = t * static_cast<float>(lastIndex);
    // A whole negative segment number wraps around as an unsigned count and
    // is past the end, like any other out-of-range segment (NaN too).
    if (!(s > -1.0f) || s >= kSegmentLimit) {
        return Vector3();
    }
    // For -1 < s < 0 the segment is 0 and the local t is negative, so the result clamps to point
    // 0.
    const unsigned segment = s > 0.0f ? static_cast<unsigned>(s) : 0u;
    return interpolateSegment(segment, s - static_cast<float>(segment));
}

void SplineCurve::computeLength()
{
    // Both are rebuilt from scratch on every call.
    m_segmentLengths.clear();
    m_totalLength = 0.0f;
    const size_t n = m_points.size();
    if (n < 2) {
        return;
    }
    if (!tangentsCover()) {
        logWarning("SplineCurve::computeLength: tangents not computed for the %u points, read as zero",
            getPointCount());
    }
    for (unsigned segment = 0; segment + 1 < n; ++segment) {
        // previous starts at the segment's first point, since evaluate clamps t = 0 to it.
        Vector3 previous = evaluate(segment, 0.0f);
        float sum = 0.0f;
        // The step is added in single precision, so the last sample lies just
        // before t = 1; the end point itself is never sampled.
        for (float t = 0.001f; t < 1.0f; t += 0.001f) {
            const Vector3 sample = evaluate(segment, t);
            // Summed chords of a smooth curve never exceed its arc length.
            sum += (sample - previous).length();
            previous = sample;
        }
        m_segmentLengths.push_back(sum);
        m_totalLength += sum;
    }
}
