// SLUnitRadiusSet: the radius circles of one object (army reach, fire
// ranges), moved and shown together. So far it keeps the circles' radii,
// position and visibility; the map visuals draw them as rings. Main thread
// only.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstddef>
#include <vector>

struct SLUnitRadius {
    float minRadius = 0.0f;
    float maxRadius = 0.0f;
    bool visible = false;
    // What the circle shows now, clamped to the limits when drawn.
    float radius = 0.0f;
};

class SLUnitRadiusSet {
public:
    void addRadius(float minRadius, float maxRadius)
    {
        m_circles.push_back({ minRadius, maxRadius, m_visible });
    }
    // Nothing for an index outside the set.
    void setRadius(size_t index, float radius)
    {
        if (index < m_circles.size()) {
            m_circles[index].radius = radius;
        }
    }
    // Deletes every circle.
    void clear() { m_circles.clear(); }
    void setVisible(bool on)
    {
        m_visible = on;
        for (SLUnitRadius& circle : m_circles) {
            circle.visible = on;
        }
    }
    bool isVisible() const { return m_visible; }
    void setPosition(const Vector3& position) { m_position = position; }
    const Vector3& getPosition() const { return m_position; }
    const std::vector<SLUnitRadius>& getCircles() const { return m_circles; }

private:
    std::vector<SLUnitRadius> m_circles;
    Vector3 m_position;
    bool m_visible = false;
};
