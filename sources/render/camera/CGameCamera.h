// The camera levels use: a base camera with a name, input handlers the
// strategic and tactical cameras fill in, and the camera affectors.
#pragma once

#include "render/camera/CBaseCamera.h"
#include "render/camera/CameraAffectors.h"

#include <string>

namespace gui_elements {
struct MouseEvent;
struct KeyEvent;
} // namespace gui_elements

class CGameCamera : public CBaseCamera, public CameraAffectorManager {
public:
    // Looks from the origin along +z with +y up; registers the affector kinds
    // "CameraShaker", "CameraSpline", "CameraSplineShaker", "CameraRotate".
    CGameCamera();
    explicit CGameCamera(const std::string& cameraName);
    ~CGameCamera() override = default;

    // Runs the affectors.
    virtual void update(float dt);
    // The levels' cameras answer input; nothing here.
    virtual void onMouseEvent(gui_elements::MouseEvent* event);
    virtual void onKeyEvent(gui_elements::KeyEvent* event);
    virtual void lookAt(const Vector3& point);

    // Places the camera at eye looking at target, turned so that its right
    // axis is up x forward. Refused with a warning (nothing changes) when the
    // eye meets the target, up runs along the view or a value is not a number.
    bool setLookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
    // Turns by yaw and pitch degrees (the roll is dropped); the pitch stays
    // within +-1.5697963 radians.
    void setYawPitchDegrees(float yawDegrees, float pitchDegrees);

    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }

private:
    void registerAffectorKinds();

    std::string m_name;
};
