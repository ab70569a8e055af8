/*
 * Drives the strategic map camera from mouse and key events in two modes. MapCamera pans over the
 * ground, zooms with the wheel and turns around the viewed ground point, while FreeCamera moves
 * and turns freely. Bounds, angles, distances and speeds come from console variables read in
 * readLimits and applySettings. Every map move ends in clampEye, which keeps the eye inside the
 * bounds, and the ground is the plane y = 0 found by groundHit. store and restore write and read
 * the eye and axes under a Camera node, with the mouse input state beside them.
 */
#include "StrategicLevel/visuals/SLCamera.h"

#include "app/CTorvane.h"
#include "app/cursors/CMouseCursorFactory.h"
#include "app/input/CDirectInput8.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/math/Quaternion.h"
#include "foundation/text/ValueConversions.h"
#include "gui_elements/events/GuiEvent.h"

#include <algorithm>
#include <cmath>

namespace {

// Multiplying degrees by this gives radians.
constexpr float kDegree = 0.017453292f;
// Distance in pixels from a screen edge within which a mouse move scrolls the map.
constexpr float kEdge = 4.0f;
constexpr int32_t kKeyUp = 200;
constexpr int32_t kKeyDown = 208;
constexpr int32_t kKeyLeft = 203;
constexpr int32_t kKeyRight = 205;
constexpr int32_t kKeyPageUp = 201;
constexpr int32_t kKeyPageDown = 209;
constexpr int32_t kKeyZ = 44;
constexpr int32_t kKeyM = 50;
// How far saved axes may stray from square before they are refused.
constexpr float kAxisSkew = 0.01f;

// A saved axis or position is used only when it is finite and, for an
// axis, not zero: anything else would leave the view without a direction.
bool usableAxis(const Vector3& v)
{
    return isFiniteVector(v) && v.length() > 1e-6f;
}

bool hackHotkeys()
{
    const CTorvane* app = CTorvane::getInstance();
    return app != nullptr && app->testFlag(APP_HACK_HOTKEYS);
}

// Input waits while a dialog holds the screen (the main menu is no dialog).
bool dialogOpen()
{
    return isModalBlocking();
}

// The point where the line from `from` along `direction` meets y = 0.
bool groundHit(const Vector3& from, const Vector3& direction, Vector3& hit)
{
    if (std::fabs(direction.y) < 1e-6f) {
        return false;
    }
    // Ray parameter at which y reaches 0: from y 100 with direction y -0.5, t is 200. A negative
    // t, meaning a hit behind, is still returned.
    const float t = -from.y / direction.y;
    hit = from + direction * t;
    return true;
}

} // namespace

SLCamera::SLCamera(const std::string& name)
    : CGameCamera(name)
{
    setNearFar(cv_sl_camProj->floatValue(0), cv_sl_camProj->floatValue(1));
    setFov(cv_sl_camProj->floatValue(2));
    updateProjection();
    readLimits();
    float width = 0.0f;
    float height = 0.0f;
    screenSize(width, height);
    // screenSize never yields a zero height, so the aspect is always defined.
    setAspect(width / height);
    updateProjection();
}

void SLCamera::screenSize(float& width, float& height)
{
    width = 1024.0f;
    height = 768.0f;
    if (CTorvane* app = CTorvane::getInstance()) {
        app->GetMousePos();
        // Falls back to 1024 by 768 when there is no app or it reports a size that is not
        // positive.
        if (app->screenSize[0] > 0 && app->screenSize[1] > 0) {
            width = static_cast<float>(app->screenSize[0]);
            height = static_cast<float>(app->screenSize[1]);
        }
    }
}

void SLCamera::readLimits()
{
    // x bounds come from values 0 and 1. z bounds are values 3 and 2 negated, so the map lies
    // along negative z: limits 0, 8000, 0, 8000 give limitMin (0, 0, -8000) and limitMax (8000, 0,
    // 0).
    limitMin = Vector3(cv_sl_camLimit->floatValue(0), 0.0f, -cv_sl_camLimit->floatValue(3));
    limitMax = Vector3(cv_sl_camLimit->floatValue(1), 0.0f, -cv_sl_camLimit->floatValue(2));
}

void SLCamera::applySettings()
{
    readLimits();
    // The third angle limit is offset by 90 degrees and converted to radians to give the pitch
    // resetView uses.
    pitch = (cv_sl_camAngleLimit->floatValue(2) + 90.0f) * kDegree;
    distanceLow = cv_sl_camHLimit->floatValue(0);
    distanceHigh = cv_sl_camHLimit->floatValue(1);
    resetView();
}

void SLCamera::resetView()
{
    float width = 0.0f;
    float height = 0.0f;
    screenSize(width, height);
    if (CDirectInput8* input = CDirectInput8::getInstance()) {
        // The mouse's z range is the zoom distance range, which bounds the wheel values zoomTo
        // receives.
        input->setPosRange(Vector3(0.0f, 0.0f, distanceLow), Vector3(width, height, distanceHigh));
    }
    // Half the extent on each axis; with the example limits above, that is (4000, 0, -4000).
    const Vector3 target((limitMax.x - limitMin.x) * 0.5f, 0.0f, -(limitMax.z - limitMin.z) * 0.5f);
    const Vector3 eye
        = target + Vector3(0.0f, std::sin(pitch) * distanceHigh, std::cos(pitch) * distanceHigh);
    setLookAtTarget(target, eye, Vector3(0.0f, 1.0f, 0.0f));
}

void SLCamera::setLookAtTarget(const Vector3& target, const Vector3& eye, const Vector3& up)
{
    // Keeps distanceToTarget in step with each look-at, so store saves the current value.
    distanceToTarget = (target - eye).length();
    setLookAt(eye, target, up);
}

void SLCamera::clampEye()
{
    Vector3 eye = getPosition();
    // The upper bound is at least the lower one, so std::clamp keeps its lo <= hi precondition
    // even when the limits are inverted.
    eye.x = std::clamp(eye.x, limitMin.x, std::max(limitMin.x, limitMax.x));
    eye.z = std::clamp(eye.z, limitMin.z, std::max(limitMin.z, limitMax.z));
    setPosition(eye);
    updateView();
}

Vector3 SLCamera::getViewGroundPoint() const
{
    Vector3 hit = getPosition();
    // When the view is level, groundHit fails and the eye position itself is returned.
    groundHit(getPosition(), getDirection(), hit);
    return hit;
}

void SLCamera::pan(float a, float b)
{
    setPosition(getPosition() + getRight() * a);
    clampEye();
    const Vector3 up = getUp();
    // The forward step uses the up axis flattened onto the ground, so panning never changes the
    // eye height.
    setPosition(getPosition() + Vector3(up.x * b, 0.0f, up.z * b));
    clampEye();
}

void SLCamera::zoomTo(float wheel)
{
    // total is the sum of both distance limits, or 2000 when either limit is not positive.
    float total = 2000.0f;
    if (distanceLow > 0.0001f && distanceHigh > 0.0001f) {
        total = distanceLow + distanceHigh;
    }
    Vector3 forward = getDirection();
    if (forward.length() < 1e-6f) {
        return;
    }
    forward = forward * (1.0f / forward.length());
    Vector3 ground;
    if (!groundHit(getPosition(), forward, ground)) {
        return;
    }
    // Moves along the view so the distance to the ground point becomes total - wheel. With total
    // 2000, wheel 1500 and the ground 800 away, the eye moves 300 forward to stand 500 away.
    const float move = (ground - getPosition()).length() - (total - wheel);
    const Vector3 eye = getPosition() + forward * move;
    setLookAtTarget(ground, eye, Vector3(0.0f, 1.0f, 0.0f));
    clampEye();
}

void SLCamera::rotateAroundView(float angle)
{
    if (angle == 0.0f) {
        return;
    }
    const Vector3 ground = getViewGroundPoint();
    const Vector3 eye = getPosition();
    const Vector3 q = ground - eye;
    const float flat = std::sqrt(q.x * q.x + q.z * q.z);
    float current = 0.0f;
    if (flat >= 1e-6f) {
        // Current heading of the view in the ground plane, measured from +z and negative when the
        // ground point lies toward -x.
        current = std::acos(std::clamp(q.z / flat, -1.0f, 1.0f));
        if (q.x < 0.0f) {
            current = -current;
        }
    }
    const float lo = cv_sl_camAngleLimit->floatValue(0) * kDegree;
    const float hi = cv_sl_camAngleLimit->floatValue(1) * kDegree;
    // The turn is cut so the heading stays within the first two angle limits: with limits of -45
    // and 45 degrees, a heading of 40 and a turn of 10 leave a turn of 5.
    if (current + angle > hi) {
        angle = hi - current;
    }
    if (lo > current + angle) {
        angle = lo - current;
    }
    if (std::fabs(angle) < 0.0001f) {
        return;
    }
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    // Rotates the eye-to-ground vector about the vertical axis and puts the eye back from the
    // ground point along it, keeping its height and distance.
    const Vector3 turned = ground - Vector3(s * q.z + c * q.x, q.y, c * q.z - s * q.x);
    setLookAtTarget(ground, turned, Vector3(0.0f, 1.0f, 0.0f));
    clampEye();
}

void SLCamera::lookAt(const Vector3& point)
{
    const Vector3 ground = getViewGroundPoint();
    // Shifts the eye horizontally by the gap between the viewed ground point and the requested
    // point, so the view centres there at the same height.
    setPosition(getPosition() + Vector3(point.x - ground.x, 0.0f, point.z - ground.z));
    clampEye();
}

void SLCamera::onMouseEvent(gui_elements::MouseEvent* event)
{
    if (event == nullptr) {
        return;
    }
    if (event->id == gui_elements::ME_WHEEL && dialogOpen()) {
        return;
    }
    // Consumed events are ignored except moves, so edge scrolling keeps working.
    if (event->consumed && event->id != gui_elements::ME_MOVED) {
        return;
    }
    // Ctrl selects speed value 0, otherwise value 1; the value is truncated to a whole number.
    const int speedIndex = (event->modifiers & gui_elements::ME_BTN_CTRL) != 0 ? 0 : 1;
    const float speed = std::trunc(cv_sl_camSpeed->floatValue(speedIndex));
    const CDirectInput8* input = CDirectInput8::getInstance();
    const Vector3 movement = input != nullptr ? input->mouse.DeltaPos : Vector3();
    if (event->id == gui_elements::ME_MOVED) {
        if (mode == MapCamera) {
            float width = 0.0f;
            float height = 0.0f;
            screenSize(width, height);
            // Each edge is tested on its own, so a corner pans on both axes.
            if (event->x < kEdge) {
                pan(-10.0f * speed, 0.0f);
            }
            if (event->y < kEdge) {
                pan(0.0f, 10.0f * speed);
            }
            if (event->x >= width - kEdge) {
                pan(10.0f * speed, 0.0f);
            }
            if (event->y >= height - kEdge) {
                pan(0.0f, -10.0f * speed);
            }
            return;
        }
        if (movement.x == 0.0f && movement.y == 0.0f && movement.z == 0.0f) {
            return;
        }
        // Free mode turns by the mouse delta scaled by -0.02.
        setYawPitchDegrees(movement.x * -0.02f, movement.y * -0.02f);
    } else if (event->id == gui_elements::ME_WHEEL) {
        if (mode == MapCamera) {
            // event->z is passed as the wheel position, within the range resetView gave the input.
            zoomTo(event->z);
        }
        return;
    } else if (event->id == gui_elements::ME_DRAGGED && event->button == 2 && movement.x != 0.0f) {
        // Dragging with button 2 turns around the viewed ground point by -0.002 radians per unit
        // of horizontal delta.
        rotateAroundView(-(movement.x * 0.002f));
    } else {
        return;
    }
    // The cursor stays where it was while the camera turns.
    CDirectInput8* mouseInput = CDirectInput8::getInstance();
    const CMouseCursorFactory* cursors = CMouseCursorFactory::getInstance();
    if (mouseInput != nullptr && cursors != nullptr) {
        mouseInput->mouse.CurPos = cursors->getMousePosition();
    }
}

void SLCamera::onKeyEvent(gui_elements::KeyEvent* event)
{
    if (event == nullptr || event->consumed || dialogOpen()) {
        return;
    }
    // Keys use speed value 2 with Ctrl and 3 without, truncated and multiplied by 10.
    const int speedIndex = (event->modifiers & gui_elements::ME_BTN_CTRL) != 0 ? 2 : 3;
    const float s = 10.0f * std::trunc(cv_sl_camSpeed->floatValue(speedIndex));
    const bool free = mode == FreeCamera;
    switch (event->keyCode) {
    case kKeyUp:
        free ? moveRelative(0.0f, 0.0f, s) : pan(0.0f, s);
        return;
    case kKeyDown:
        free ? moveRelative(0.0f, 0.0f, -s) : pan(0.0f, -s);
        return;
    case kKeyLeft:
        free ? moveRelative(-s, 0.0f, 0.0f) : pan(-s, 0.0f);
        return;
    case kKeyRight:
        free ? moveRelative(s, 0.0f, 0.0f) : pan(s, 0.0f);
        return;
    case kKeyPageUp:
    case kKeyPageDown: {
        if (!hackHotkeys()) {
            return;
        }
        const float sign = event->keyCode == kKeyPageUp ? 1.0f : -1.0f;
        if (free) {
            moveRelative(0.0f, sign * s, 0.0f);
            return;
        }
        CDirectInput8* input = CDirectInput8::getInstance();
        if (input == nullptr) {
            return;
        }
        // In map mode the page keys change the stored wheel position. Page Up lowers it, which
        // through zoomTo moves the eye away from the ground, and clampPosition keeps it inside the
        // range resetView set.
        input->mouse.CurPos.z -= sign * s;
        input->clampPosition();
        zoomTo(input->mouse.CurPos.z);
        return;
    }
    case kKeyZ: {
        const uint32_t both = gui_elements::ME_BTN_CTRL | gui_elements::ME_BTN_ALT;
        // Needs both Ctrl and Alt, as well as the hack-hotkeys flag.
        if (hackHotkeys() && (event->modifiers & both) == both) {
            pitch = 1.5725416f;
            // These fixed bounds equal what readLimits gives for limits 0, 8000, 0, 8000. A later
            // applySettings rereads the console values.
            limitMin.x = 0.0f;
            limitMin.z = -8000.0f;
            limitMax.x = 8000.0f;
            limitMax.z = 0.0f;
            resetView();
        }
        return;
    }
    case kKeyM:
        // Alt with the hack-hotkeys flag toggles the mode. applySettings then reloads bounds,
        // pitch and distances and resets the view.
        if (hackHotkeys() && (event->modifiers & gui_elements::ME_BTN_ALT) != 0 && event->time > 200) {
            mode = mode == MapCamera ? FreeCamera : MapCamera;
            applySettings();
        }
        return;
    default:
        return;
    }
}

bool SLCamera::store(const Attr::AttributeHandle& parent) const
{
    const Attr::AttributeHandle node = Attr::createChild(parent, Attr::TYPE_OBJECT, "Camera");
    // m_vU holds the right axis and m_vV the up axis; restore reads the same names.
    Attr::createChild(node, Attr::TYPE_STRING, "Pos")->setValueString(vector3ToString(getPosition()));
    Attr::createChild(node, Attr::TYPE_STRING, "m_vU")->setValueString(vector3ToString(getRight()));
    Attr::createChild(node, Attr::TYPE_STRING, "m_vV")->setValueString(vector3ToString(getUp()));
    Attr::createChild(node, Attr::TYPE_STRING, "Direction")->setValueString(vector3ToString(getDirection()));
    Attr::createChild(node, Attr::TYPE_FLOAT, "DistanceToTarget")
        ->setValueString(std::to_string(distanceToTarget));
    if (CDirectInput8* input = CDirectInput8::getInstance()) {
        input->saveMouseState(node);
    }
    return true;
}

bool SLCamera::restore(const Attr::AttributeHandle& parent)
{
    const Attr::AttributeHandle& node = Attr::findChild(parent, "Camera");
    if (!node) {
        // Without a Camera node nothing changes and false is returned.
        return false;
    }
    const Attr::AttributeHandle& distance = Attr::findChild(node, "DistanceToTarget");
    if (distance) {
        const auto value = static_cast<float>(Attr::getFloatValue(distance, distanceToTarget));
        // A stored distance that is not finite keeps the current one.
        if (std::isfinite(value)) {
            distanceToTarget = value;
        }
    }
    const std::string posText = Attr::getStringValue(Attr::findChild(node, "Pos"), "");
    if (!posText.empty()) {
        const Vector3 eye = stringToVector3(posText);
        if (isFiniteVector(eye)) {
            setPosition(eye);
            updateView();
        }
    }
    const std::string forwardText = Attr::getStringValue(Attr::findChild(node, "Direction"), "");
    const std::string rightText = Attr::getStringValue(Attr::findChild(node, "m_vU"), "");
    const std::string upText = Attr::getStringValue(Attr::findChild(node, "m_vV"), "");
    Vector3 forward;
    Vector3 up;
    Vector3 right;
    // Starts from the current axes, so any missing entry keeps its present value.
    getAxes(forward, up, right);
    if (!forwardText.empty()) {
        forward = stringToVector3(forwardText);
    }
    if (!rightText.empty()) {
        right = stringToVector3(rightText);
    }
    if (!upText.empty()) {
        up = stringToVector3(upText);
    }
    // An axis of no length, not a number, or askew to the others would
    // leave the camera blind or warped: the view stays as it was.
    if (usableAxis(forward) && usableAxis(right) && usableAxis(up)) {
        forward.normalize();
        right.normalize();
        up.normalize();
        // For unit vectors the dot product is the cosine of their angle, so 0.01 allows about 0.57
        // degrees off a right angle.
        const bool square = std::fabs(Vector3::dot(forward, right)) < kAxisSkew
            && std::fabs(Vector3::dot(forward, up)) < kAxisSkew
            && std::fabs(Vector3::dot(right, up)) < kAxisSkew;
        if (square) {
            setOrientation(Quaternion::fromAxes(right, up, forward));
        }
    }
    // The view is refreshed even when the axes were refused, so a restored position on its own
    // still takes effect.
    updateView();
    if (CDirectInput8* input = CDirectInput8::getInstance()) {
        input->loadMouseState(node);
    }
    // Returns true once the node exists, whichever entries were usable.
    return true;
}
