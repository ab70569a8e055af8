#pragma once
// The console's keys as the running game's tests press them.

#include "app/CTorvane.h"
#include "support/GuiTestSupport.h"

#include <cstdint>

namespace testing_support {

// Scan codes of the key left of "1" and of Enter.
inline constexpr int32_t kConsoleKey = 41;
inline constexpr int32_t kEnter = 28;

// A key's release, which the console takes as a key stroke.
inline void releaseKey(CTorvane* application, int32_t code)
{
    gui_elements::KeyEvent key = keyEvent(gui_elements::KE_RELEASED, code);
    application->OnKeyDown(&key);
}

} // namespace testing_support
