/*
 * Reads the monotonic clock twice over: in nanoseconds for the performance counter, so its
 * frequency is a fixed 10^9, and in milliseconds for the tick count.
 */
#include "platform/Clock.h"

#include <time.h>

namespace platform {

int64_t queryPerformanceCounter()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t queryPerformanceFrequency()
{
    return 1000000000;
}

uint32_t getTickCount()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
    // Truncation keeps the low 32 bits, so the count wraps every 2^32 ms, about 49.7 days.
    return static_cast<uint32_t>(ms);
}

} // namespace platform
