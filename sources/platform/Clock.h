// Time sources of the original platform: the high-resolution counter and the
// millisecond tick count. Both are monotonic and independent of the wall clock.
#pragma once

#include <cstdint>

namespace platform {

// Counter value and its frequency in counts per second (nanoseconds here).
int64_t queryPerformanceCounter();
int64_t queryPerformanceFrequency();

// Milliseconds since an arbitrary start; wraps at 2^32 like the original, so
// compare tick values by unsigned difference.
uint32_t getTickCount();

} // namespace platform
