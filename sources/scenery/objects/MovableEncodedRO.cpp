/*
 * Plays baked transform animations on the object's scene node. addAnimation files curves by key,
 * startAnimation rewinds the clock and picks a curve, and prepare runs animationStep once a tick,
 * turning elapsed time into a frame number that applyFrame uses to move the node. isVisible reads
 * that frame's visibility flag and moves the sphere onto the node before culling.
 */
#include "scenery/objects/MovableEncodedRO.h"

#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/math/Quaternion.h"
#include "foundation/profiler/Profiler.h"
#include "render/animation/AnimationContainer.h"
#include "render/animation/CCurve.h"
#include "render/camera/CBaseCamera.h"
#include "render/scene/MovableNode.h"

namespace {

// The matrix with its translation column zeroed and its bottom row kept, so the quaternion
// conversion sees the rotation only.
Matrix4 rotationPart(const Matrix4& m)
{
    Matrix4 r = m;
    r.m[0][3] = 0.0f;
    r.m[1][3] = 0.0f;
    r.m[2][3] = 0.0f;
    return r;
}

Vector3 translationOf(const Matrix4& m)
{
    return Vector3(m.m[0][3], m.m[1][3], m.m[2][3]);
}

// The first column: where the frame's rotation sends the x axis.
Vector3 turnedXAxis(const Matrix4& m)
{
    return Vector3(m.m[0][0], m.m[1][0], m.m[2][0]);
}

} // namespace

float simulationStep()
{
    const CTorvane* application = CTorvane::getInstance();
    return application != nullptr ? application->timeStep : 1.0f / 30.0f;
}

int32_t ticksPerSecond()
{
    const int32_t ticks = cv_g_ticksBySec != nullptr ? cv_g_ticksBySec->intValue() : 30;
    // Any value below 1, including 0 or a negative setting, falls back to 30 so the frame number
    // can still grow.
    return ticks < 1 ? 30 : ticks;
}

MovableEncodedRO::MovableEncodedRO(CSceneManager* sceneManager)
    : Scene::Renderable(sceneManager)
{
}

MovableEncodedRO::~MovableEncodedRO() = default;

bool MovableEncodedRO::addAnimation(int32_t state, int32_t type, const std::string& fileName)
{
    AnimationContainer* animations = AnimationContainer::getInstance();
    SharedPtr<CCurve> curve = animations != nullptr ? animations->getCurve(fileName) : SharedPtr<CCurve>();
    if (!curve) {
        return false;
    }
    // The variant is always 0 in the key, so each (state, type) has one curve.
    m_animations[AnimationKey { state, type, 0 }] = curve;
    return true;
}

void MovableEncodedRO::startAnimation(int32_t state, int32_t type, int32_t loop)
{
    m_time = 0.0f;
    m_currentFrame = 0;
    m_state = state;
    m_type = type;
    m_loop = loop;
    m_stopped = false;
    m_finished = false;
    // Relative frames are measured against this, so the first one applied moves the node by the
    // key's whole translation.
    m_previousFrame = Matrix4::identity();
    auto found = m_animations.find(AnimationKey { state, type, 0 });
    if (found == m_animations.end()) {
        found = m_animations.find(AnimationKey { 0, type, 0 });
    }
    m_animation = found != m_animations.end() ? found->second : SharedPtr<CCurve>();
    // Zero without a loaded curve, which makes the next step end or restart the animation at once.
    m_frameCount = m_animation && m_animation->isLoaded() ? m_animation->getKeyCount() : 0;
}

int32_t MovableEncodedRO::playAnimation(int32_t state, int32_t type, int32_t, int32_t loop)
{
    startAnimation(state, type, loop);
    return type;
}

bool MovableEncodedRO::hasAnimation(int32_t state, int32_t type, int32_t)
{
    return m_animations.count(AnimationKey { state, type, 0 }) != 0;
}

void MovableEncodedRO::prepare()
{
    animationStep();
}

void MovableEncodedRO::animationStep()
{
    PROFILE_SCOPE("MovableEncodedRO::update");
    if (m_finished) {
        return;
    }
    if (!m_stopped) {
        m_time += simulationStep() * m_speed;
        // Whole ticks since the start; e.g. after a tenth of a second at 30 ticks a second, 3.
        const auto target = static_cast<int32_t>(m_time * static_cast<float>(ticksPerSecond()));
        // The frame applied is the one reached on the previous step, and only when the tick count
        // has grown past it or at frame 0; at low speed several steps can share a target and apply
        // nothing.
        if (m_animation && m_movableNode != nullptr && (target > m_currentFrame || m_currentFrame == 0)) {
            applyFrame(m_currentFrame);
        }
        m_currentFrame = target;
    }
    // Checked even while stopped, so an animation past its end still loops or finishes.
    if (m_currentFrame >= m_frameCount) {
        if (m_loop != 0) {
            m_time = 0.0f;
            m_currentFrame = 0;
        } else {
            m_currentFrame = m_frameCount > 0 ? m_frameCount - 1 : 0;
            m_finished = true;
        }
    }
}

void MovableEncodedRO::applyFrame(int32_t frame)
{
    // The tick count can overshoot the last key before animationStep's end check, so such frames
    // are ignored.
    if (frame < 0 || frame >= m_animation->getKeyCount()) {
        return;
    }
    const Matrix4& key = m_animation->getKeyMatrix(frame);
    if (absolutePlacement) {
        m_movableNode->setOrientation(Quaternion::fromMatrix4(rotationPart(key)));
        m_movableNode->setPosition(translationOf(key));
        return;
    }
    const Vector3 from = turnedXAxis(m_previousFrame);
    const Vector3 to = turnedXAxis(key);
    // Turns the node by the rotation taking the previous frame's x axis onto this one's, then
    // moves it by the translation change expressed in the node's new orientation.
    m_movableNode->rotate(Quaternion::rotationBetween(from, to));
    const Vector3 moved = translationOf(key) - translationOf(m_previousFrame);
    m_movableNode->setPosition(m_movableNode->getPosition() + m_movableNode->getOrientation().rotate(moved));
    m_previousFrame = key;
}

bool MovableEncodedRO::isVisible(const CBaseCamera* camera)
{
    bool flag = true;
    // Without a curve, or outside its keys, the object counts as shown.
    if (m_animation && m_currentFrame >= 0 && m_currentFrame < m_animation->getKeyCount()) {
        flag = m_animation->getKeyFlag(m_currentFrame);
    }
    if (m_movableNode != nullptr) {
        m_movableNode->updateWorldTransform();
        m_sphere.centre = m_movableNode->getWorldPosition();
    }
    return flag && m_sphere.isInView(camera);
}
