#include "StrategicLevel/core/SLPathRO.h"

#include <cmath>

void SLPathRO::buildPoints(const Vector3& from, const std::deque<Vector3>& points, const std::string& texture,
    float dotSize, float destinationSize, float spacing)
{
    m_dots.clear();
    m_texture = texture;
    m_spacing = spacing;
    if (points.empty()) {
        return;
    }
    Vector3 start = from;
    float carried = 0.0f;
    for (const Vector3& point : points) {
        const Vector3 step = point - start;
        const float length = step.length();
        // A spacing of 0 or less (or a broken point) would never move on.
        if (spacing > 0.0f && std::isfinite(length)) {
            for (float along = spacing - carried; along < length; along += spacing) {
                m_dots.push_back({ start + step * (along / length), dotSize });
            }
            carried = std::fmod(carried + length, spacing);
        }
        start = point;
    }
    m_dots.push_back({ points.back(), destinationSize });
}

void SLPathRO::UpdatePoints(const Vector3& pos)
{
    // A dot is behind the walker once the next one is nearer than it, or it
    // lies within half a spacing; the destination stays to the end.
    size_t passed = 0;
    while (passed + 1 < m_dots.size()) {
        const float here = (m_dots[passed].pos - pos).lengthSquared();
        const float next = (m_dots[passed + 1].pos - pos).lengthSquared();
        if (here > next || here <= m_spacing * m_spacing * 0.25f) {
            ++passed;
        } else {
            break;
        }
    }
    m_dots.erase(m_dots.begin(), m_dots.begin() + static_cast<std::ptrdiff_t>(passed));
}
