// MovableEncodedRO: the base of every model-driven render object of the
// game (static, skinned and grouped skinned models). It hangs on a
// scene-graph node, keeps a bounding sphere and plays baked transform
// animations: curves of one 68-byte frame per simulation tick (a 4x4 matrix
// acting on column vectors and a visibility flag) that move its node,
// either to the frame's placement (absolute) or by the frame's change since
// the previous one (relative).
//
// Animations are kept by key (unit state, animation type, 0): the numbers
// of the string enumerations "UnitState" and "AnimationType"; playing a
// state without an entry falls back to unit state 0. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/math/Matrix4.h"
#include "render/camera/CBoundingSphere.h"
#include "render/objects/Renderable.h"

#include <array>
#include <map>
#include <string>

class CCurve;

class MovableEncodedRO : public Scene::Renderable {
public:
    using AnimationKey = std::array<int32_t, 3>;

    explicit MovableEncodedRO(CSceneManager* sceneManager);
    ~MovableEncodedRO() override;

    // The per-tick animation step.
    void prepare() override;
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool isEnabled() override { return m_enabled; }
    // The frame's visibility flag and the sphere in the camera's view.
    bool isVisible(const CBaseCamera* camera) override;
    bool addToInstancing() override { return false; }
    bool getAuxFlag() override { return true; }
    bool applyRenderStates() override { return true; }

    // Plays the animation of (state, type), else of (0, type), else none,
    // from its first frame; the type is returned.
    virtual int32_t playAnimation(int32_t state, int32_t type, int32_t variant, int32_t loop);
    virtual void setSpeed(float speed) { m_speed = speed; }
    virtual float getSpeed() { return m_speed; }
    virtual void setLoop(int32_t loop) { m_loop = loop; }
    // Exactly (state, type) is in the table.
    virtual bool hasAnimation(int32_t state, int32_t type, int32_t variant);

    // Loads the curve and files it under (state, type, 0), replacing an
    // earlier one; false when it does not load.
    bool addAnimation(int32_t state, int32_t type, const std::string& fileName);

    bool isFinished() const { return m_finished; }
    bool isStopped() const { return m_stopped; }
    void setStopped(bool stopped) { m_stopped = stopped; }
    int32_t getCurrentFrame() const { return m_currentFrame; }
    int32_t getFrameCount() const { return m_frameCount; }
    float getTime() const { return m_time; }
    int32_t getLoop() const { return m_loop; }
    const SharedPtr<CCurve>& getCurrentAnimation() const { return m_animation; }
    const CBoundingSphere& getSphere() const { return m_sphere; }

    // Set by the owning unit: frames place the node absolutely.
    bool absolutePlacement = false;

protected:
    // Advances time and frame, moving the node; shared by the derived steps.
    void animationStep();
    void applyFrame(int32_t frame);
    // Resets time and frame and picks the baked animation of the key.
    void startAnimation(int32_t state, int32_t type, int32_t loop);

    int32_t m_frameCount = 0;
    bool m_finished = false;
    bool m_stopped = true;
    int32_t m_state = 0;
    int32_t m_type = 0;
    int32_t m_loop = 1;
    float m_speed = 1.0f;
    int32_t m_currentFrame = 0;
    float m_time = 0.0f;
    Matrix4 m_previousFrame;
    SharedPtr<CCurve> m_animation;
    std::map<AnimationKey, SharedPtr<CCurve>> m_animations;
    CBoundingSphere m_sphere { Vector3(), 100.0f };
};

// The fixed simulation step of the application (1/30 s without one).
float simulationStep();
// The ticks a second of "g_ticksBySec" (30 when it is below 1).
int32_t ticksPerSecond();
