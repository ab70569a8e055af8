/*
 * Builds mouse event records in three ways: as a hotkey click, from every input field, or from two
 * vectors. It also frees event records of any kind.
 */
#include "gui_elements/events/GuiEvent.h"

namespace gui_elements {

MouseEvent::MouseEvent(EventTarget* eventSource, int32_t clicks)
{
    source = eventSource;
    // Only the source, id and click count are set; position, time, modifiers and button keep their
    // zero defaults.
    id = ME_CLICKED;
    clickCount = clicks;
}

MouseEvent::MouseEvent(EventTarget* eventSource, int32_t eventId, int32_t eventButton, int32_t eventTime,
    uint32_t eventModifiers, float px, float py, float pz, float sx, float sy, float sz, int32_t clicks)
{
    x = px;
    y = py;
    z = pz;
    x2 = sx;
    y2 = sy;
    z2 = sz;
    time = eventTime;
    modifiers = eventModifiers;
    source = eventSource;
    id = eventId;
    clickCount = clicks;
    button = eventButton;
}

// The first vector fills x2..z2 and the second fills x..z, and the time is passed as 0.
MouseEvent::MouseEvent(const Vector3& second, const Vector3& position, EventTarget* eventSource,
    int32_t eventId, int32_t eventButton, uint32_t eventModifiers, int32_t clicks)
    : MouseEvent(eventSource, eventId, eventButton, 0, eventModifiers, position.x, position.y, position.z,
        second.x, second.y, second.z, clicks)
{
}

void deleteGuiEvent(GuiEvent* event)
{
    // GuiEvent's destructor is virtual, so deleting through the base pointer frees a MouseEvent or
    // KeyEvent completely.
    delete event;
}

} // namespace gui_elements
