// SplineCurve: a Hermite curve through control points with Catmull-Rom
// tangents, used by road splines and camera paths. Segment i joins point i to
// point i + 1; a curve whose last point equals its first is closed (its end
// tangents match). Tangents follow the points while auto-recalculate is on
// (the default); lengths are only recomputed by computeLength.
//
// Out-of-range requests give the zero vector; an index past the end in
// getPoint is logged and gives the zero vector too.
#pragma once

#include "foundation/math/Matrix4.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <vector>

class SplineCurve {
public:
    // Empty, total length 0, auto-recalculate on.
    SplineCurve();

    // Appends the point unless it lies closer than 0.01 to the last one;
    // true when appended.
    bool addPoint(const Vector3& point);
    // False (nothing changes) for an index at or past the end.
    bool removePoint(uint16_t index);
    // The point at the index; the zero vector (and a warning) past the end.
    Vector3 getPoint(uint16_t index) const;
    unsigned getPointCount() const { return static_cast<unsigned>(m_points.size()); }
    // Empties points and tangents and zeroes the total; the segment lengths
    // stay until the next computeLength.
    void clear();

    // Position at t over the whole curve: t * (n - 1) picks the segment and
    // its local t, so t = 1 is the last point.
    Vector3 interpolate(float t) const;
    // Position on segment i at local t (clamped to the end points outside
    // 0..1); the zero vector for a segment past the end or an empty curve.
    Vector3 interpolateSegment(unsigned segment, float t) const;

    // Catmull-Rom tangents, one per point; nothing with fewer than 2 points.
    void recalcTangents();
    // Samples every open segment (0 .. n-2) in steps of 0.001 and sums the
    // chord lengths.
    void computeLength();

    float getTotalLength() const { return m_totalLength; }
    const std::vector<float>& getSegmentLengths() const { return m_segmentLengths; }
    const std::vector<Vector3>& getPoints() const { return m_points; }
    const std::vector<Vector3>& getTangents() const { return m_tangents; }
    bool getAutoRecalculate() const { return m_autoRecalculate; }
    void setAutoRecalculate(bool on) { m_autoRecalculate = on; }

private:
    // interpolateSegment without the check for missing tangents.
    Vector3 evaluate(unsigned segment, float t) const;
    // A missing tangent (auto-recalculate off and points added since) reads as zero.
    Vector3 tangentAt(unsigned index) const;
    bool tangentsCover() const { return m_tangents.size() >= m_points.size(); }

    float m_totalLength = 0.0f;
    std::vector<float> m_segmentLengths;
    std::vector<Vector3> m_points;
    std::vector<Vector3> m_tangents;
    Matrix4 m_coefficients;
    bool m_autoRecalculate = true;
};
