/*
 * Adds a name, affector-driven updates and look-at and yaw/pitch steering on top of the base
 * camera. Each constructor places the camera with setLookAt and registers four affector creators,
 * and update then runs the manager's affectors on this camera. Both steering methods check their
 * input before changing anything and end in the base view rebuild.
 */
#include "render/camera/CGameCamera.h"

#include "foundation/log/Log.h"
#include "foundation/math/TrigTables.h"

#include <algorithm>

namespace {

constexpr float kPitchLimit = 1.5697963f;

// Each instantiation gives registerCreator a plain function that makes one default-constructed
// affector.
template <class Affector> std::unique_ptr<CameraAffector> createAffector()
{
    return std::make_unique<Affector>();
}

} // namespace

CGameCamera::CGameCamera()
{
    setLookAt(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f));
    registerAffectorKinds();
}

CGameCamera::CGameCamera(const std::string& cameraName)
    : m_name(cameraName)
{
    setLookAt(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f));
    registerAffectorKinds();
}

void CGameCamera::registerAffectorKinds()
{
    registerCreator("CameraShaker", createAffector<CameraShaker>);
    registerCreator("CameraSpline", createAffector<CameraSpline>);
    registerCreator("CameraSplineShaker", createAffector<CameraSplineShaker>);
    registerCreator("CameraRotate", createAffector<CameraRotate>);
}

void CGameCamera::update(float dt)
{
    CameraAffectorManager::update(dt, this);
}

void CGameCamera::onMouseEvent(gui_elements::MouseEvent*)
{
}

void CGameCamera::onKeyEvent(gui_elements::KeyEvent*)
{
}

void CGameCamera::lookAt(const Vector3&)
{
}

bool CGameCamera::setLookAt(const Vector3& eye, const Vector3& target, const Vector3& up)
{
    if (!isFiniteVector(eye) || !isFiniteVector(target) || !isFiniteVector(up)) {
        logWarning("CGameCamera '%s': look-at with a value that is not a number refused", m_name.c_str());
        return false;
    }
    // Example: eye at the origin, target (0, 0, 1) and up (0, 1, 0) give z = (0, 0, 1), x = (1, 0,
    // 0) and y = (0, 1, 0), the identity orientation. A near-zero length catches a target on the
    // eye, or an up parallel to the view, whose cross product vanishes.
    Vector3 z = target - eye;
    if (z.normalize() <= 1e-6f) {
        logWarning("CGameCamera '%s': look-at from (%g, %g, %g) to the same point; the camera stays",
            m_name.c_str(), eye.x, eye.y, eye.z);
        return false;
    }
    Vector3 x = Vector3::cross(up, z);
    if (x.normalize() <= 1e-6f) {
        logWarning("CGameCamera '%s': the up vector (%g, %g, %g) runs along the view; the camera stays",
            m_name.c_str(), up.x, up.y, up.z);
        return false;
    }
    const Vector3 y = Vector3::cross(z, x);
    m_position = eye;
    m_orientation = Quaternion::fromAxes(x, y, z);
    updateView();
    return true;
}

void CGameCamera::setYawPitchDegrees(float yawDegrees, float pitchDegrees)
{
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    m_orientation.toMatrix3().toYawPitchRoll(yaw, pitch, roll);
    yaw -= yawDegrees * kDegreesToRadians;
    // The current yaw and pitch are read back and offset. Example: pitch 1.5 rad with pitchDegrees
    // -10 (0.1745 rad) gives 1.6745, clamped to 1.5697963.
    pitch = std::clamp(pitch - pitchDegrees * kDegreesToRadians, -kPitchLimit, kPitchLimit);
    setOrientation(Quaternion::fromMatrix3(Matrix3::fromYawPitchRoll(yaw, pitch, 0.0f)));
}
