// SLFishManager and SLMovableFish: the figures of cities and persons on the
// strategic map. A stand-in so far: the manager notes the per-step update
// (SLStandInCalls), and a movable figure keeps what the movement and the
// picks ask of it (position, pick radius, visible flag, heading, current
// animation, render group); the drawn figures come with the map figures.
#pragma once

#include "foundation/math/Vector3.h"

#include <string>

class SLMovableFish {
public:
    static constexpr float kDefaultRadius = 100.0f;

    void setPos(const Vector3& point) { m_pos = point; }
    const Vector3& getPos() const { return m_pos; }
    // The animation of the figure's skinned model: unit state and animation
    // name; the two further arguments of the model's call are kept too.
    void setAnimation(const std::string& state, const std::string& animation, int a = 0, int b = 1)
    {
        m_state = state;
        m_animation = animation;
        m_animationArgs[0] = a;
        m_animationArgs[1] = b;
    }
    const std::string& getAnimationState() const { return m_state; }
    const std::string& getAnimation() const { return m_animation; }
    // The local rotation about (0, 1, 0), radians.
    void setHeading(float angle) { m_heading = angle; }
    float getHeading() const { return m_heading; }
    void setRenderGroup(const std::string& name) { m_renderGroup = name; }
    const std::string& getRenderGroup() const { return m_renderGroup; }

    float radius = kDefaultRadius;
    bool visible = true;

private:
    Vector3 m_pos;
    std::string m_state;
    std::string m_animation;
    int m_animationArgs[2] = { 0, 1 };
    float m_heading = 0.0f;
    std::string m_renderGroup;
};

class SLFishManager {
public:
    SLFishManager() = default;
    void update();
};
