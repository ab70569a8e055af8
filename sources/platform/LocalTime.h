// The wall clock in the player's time zone, for log stamps and file names.
#pragma once

#include <cstdint>

namespace platform {

struct LocalTime {
    int year = 0; // 2008
    int month = 0; // 1 to 12
    int day = 0; // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

LocalTime localTimeNow();
// A moment in seconds since 1970 (UTC), in the player's time zone.
LocalTime localTimeOf(int64_t unixSeconds);

} // namespace platform
