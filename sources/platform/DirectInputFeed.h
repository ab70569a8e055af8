// Inside the platform layer, and for tests: hands one window-system event to
// the DirectInput devices, as the message pump does with every event it
// reads while an input interface exists.
#pragma once

#include <SDL.h>

namespace platform {

void dispatchInputEvent(const SDL_Event& event);

} // namespace platform
