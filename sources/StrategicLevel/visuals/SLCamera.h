// SLCamera: the camera of the strategic map. It looks steeply down on the
// map, scrolls at the screen's edges and with the arrow keys, zooms with the
// wheel between "sl_camHLimit"'s two distances, turns about the viewed point
// with the middle button (within "sl_camAngleLimit"), and jumps to map
// points. With hack hotkeys M switches to a free camera that flies anywhere.
//
// Pans, zooms, turns and look-at moves keep the eye inside the box of
// "sl_camLimit"; the reset view and the free camera do not. The camera is
// saved as the node "Camera"; a restored position or axis that is not a
// finite, non-zero vector keeps the view as it was. Main thread only.
#pragma once

#include "foundation/attr/Attribute.h"
#include "render/camera/CGameCamera.h"

#include <cstdint>

class SLCamera : public CGameCamera {
public:
    enum Mode : int32_t { MapCamera = 0, FreeCamera = 1 };

    // Projection and limits from the console variables.
    explicit SLCamera(const std::string& name);

    void onMouseEvent(gui_elements::MouseEvent* event) override;
    void onKeyEvent(gui_elements::KeyEvent* event) override;
    // Moves the eye so that the view's centre falls on the map point.
    void lookAt(const Vector3& point) override;

    // Limits, tilt and distances anew, then the reset view.
    void applySettings();
    void resetView();
    // Along the right axis by a, then along the up axis by b in x and z.
    void pan(float a, float b);
    // The wheel position low gives the distance high and the other way round.
    void zoomTo(float wheel);
    void rotateAroundView(float angle);
    // Where the view's axis meets the ground (y 0); the eye when it never does.
    Vector3 getViewGroundPoint() const;

    // The child "Camera" of the parent; true.
    bool store(const Attr::AttributeHandle& parent) const;
    // False without a child "Camera".
    bool restore(const Attr::AttributeHandle& parent);

    float distanceHigh = 300.0f;
    float distanceLow = 200.0f;
    float pitch = 0.0f;
    Vector3 limitMin;
    Vector3 limitMax;
    int32_t mode = MapCamera;
    float distanceToTarget = 1.0f;

private:
    void readLimits();
    void setLookAtTarget(const Vector3& target, const Vector3& eye, const Vector3& up);
    void clampEye();
    // The back buffer's size (1024 x 768 without an application).
    static void screenSize(float& width, float& height);
};
