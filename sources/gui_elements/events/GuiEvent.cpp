#include "gui_elements/events/GuiEvent.h"

namespace gui_elements {

MouseEvent::MouseEvent(EventTarget* eventSource, int32_t clicks)
{
    source = eventSource;
    id = ME_CLICKED;
    clickCount = clicks;
}

void deleteGuiEvent(GuiEvent* event)
{
    delete event;
}

} // namespace gui_elements
