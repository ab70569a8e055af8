#include "StrategicLevel/control/SLMapInput.h"

#include "StrategicLevel/control/CSLSelectHelper.h"
#include "StrategicLevel/control/SLPersonSelectedState.h"
#include "StrategicLevel/core/CStrategicLevel.h"
#include "StrategicLevel/core/CStrategicMap.h"
#include "StrategicLevel/core/SLControlState.h"
#include "app/cursors/CMouseCursorFactory.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/overlays/OverlayManager.h"

namespace {

constexpr int32_t kMousePressed = 501;
constexpr int32_t kMouseReleased = 502;
constexpr int32_t kLeftButton = 0;
constexpr int32_t kRightButton = 1;

// The map point under a screen point in relative units; the last one
// picked stays when the map cannot be picked there.
void pickMapPointAt(float relativeX, float relativeY)
{
    CStrategicMap* map = CStrategicMap::getInstance();
    const gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    if (map == nullptr || overlays == nullptr || overlays->getViewportWidth() <= 0) {
        return;
    }
    Vector3 point;
    if (map->pickMapPoint(relativeX * static_cast<float>(overlays->getViewportWidth()),
            relativeY * static_cast<float>(overlays->getViewportHeight()), point)) {
        g_lastPickedMapPoint = point;
    }
}

} // namespace

void dispatchMapMouseEvent(CStrategicLevel* level, gui_elements::MouseEvent* event)
{
    if (level == nullptr || event == nullptr || event->consumed) {
        return;
    }
    if (event->id != kMousePressed && event->id != kMouseReleased) {
        return;
    }
    SLControlState* state = level->getControlState();
    if (state == nullptr || (event->button != kLeftButton && event->button != kRightButton)) {
        return;
    }
    pickMapPointAt(event->x, event->y);
    setControlModifiers(event->modifiers);
    const Vector3 point = g_lastPickedMapPoint;
    SLControlState* next = nullptr;
    if (event->id == kMouseReleased) {
        next = event->button == kLeftButton ? state->onLButtonUp(point) : state->onRButtonUp(point);
    } else {
        next = event->button == kLeftButton ? state->onLButtonDown(point) : state->onRButtonDown(point);
    }
    setControlModifiers(0);
    if (next != nullptr) {
        level->setControlState(next, false);
    }
}

void updateMapControls(CStrategicLevel* level)
{
    if (level == nullptr) {
        return;
    }
    updateMouseOverGui();
    if (const CMouseCursorFactory* cursors = CMouseCursorFactory::getInstance()) {
        const gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
        if (overlays != nullptr && overlays->getViewportWidth() > 0 && overlays->getViewportHeight() > 0) {
            pickMapPointAt(cursors->getMousePosition().x / static_cast<float>(overlays->getViewportWidth()),
                cursors->getMousePosition().y / static_cast<float>(overlays->getViewportHeight()));
        }
    }
    CSLSelectHelper::getPersonUnderCursor(nullptr, true);
    CSLSelectHelper::getCityUnderCursor(true);
    CSLSelectHelper::getFortUnderCursor(true);
    SLControlState* state = level->getControlState();
    if (state == nullptr) {
        return;
    }
    state->update();
    CMouseCursorFactory* cursors = CMouseCursorFactory::getInstance();
    const std::string cursor = state->getCursorName();
    if (cursors != nullptr && !cursor.empty() && cursors->getCursorName() != cursor) {
        cursors->SetCursor(cursor);
    }
}
