// SLPathRO: the dotted line of ground dots along a movable object's path.
// So far it keeps what is drawn, not the drawing: the dots (every `spacing`
// units from the start through the path points, the destination last with
// its own size), the point texture, the shown flag and the render settings.
// The map visuals draw it. Main thread only.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class SLPathRO {
public:
    struct Dot {
        Vector3 pos;
        float size = 0.0f;
    };

    // Dots from `from` along the points: one every `spacing` units of
    // `dotSize`, then the last point with `destinationSize`.
    void buildPoints(const Vector3& from, const std::deque<Vector3>& points, const std::string& texture,
        float dotSize, float destinationSize, float spacing);
    void clearPoints() { m_dots.clear(); }
    // The walker stands at `pos`: the dots it has passed go.
    void UpdatePoints(const Vector3& pos);

    void show() { m_shown = true; }
    void hide() { m_shown = false; }
    bool isShown() const { return m_shown; }

    const std::vector<Dot>& getDots() const { return m_dots; }
    const std::string& getTexture() const { return m_texture; }
    float getSpacing() const { return m_spacing; }

    std::string effectName = "SLSimplesRender";
    uint32_t renderFlags = 0x2;
    // The render layer it was added to (-1: none).
    int32_t layer = -1;

private:
    std::vector<Dot> m_dots;
    std::string m_texture;
    float m_spacing = 0.0f;
    bool m_shown = false;
};
