// The toolkit's millisecond clock (blinking, texture animation, key repeat,
// frame listeners): the platform tick count, which wraps at 2^32, so times
// are compared by unsigned difference. Tests may put their own clock in.
#pragma once

#include <cstdint>

namespace gui_elements {

uint32_t guiTickCount();

// Replaces the clock (null restores the platform's). Main thread only.
void setGuiTickSource(uint32_t (*source)());

} // namespace gui_elements
