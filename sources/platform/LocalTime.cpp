/*
 * Converts the current time or a given Unix time into calendar fields in the local time zone using
 * localtime_r.
 */
#include "platform/LocalTime.h"

#include <ctime>

namespace platform {

LocalTime localTimeNow()
{
    return localTimeOf(static_cast<int64_t>(std::time(nullptr)));
}

LocalTime localTimeOf(int64_t unixSeconds)
{
    const auto moment = static_cast<std::time_t>(unixSeconds);
    std::tm local {};
    localtime_r(&moment, &local);
    LocalTime result;
    // struct tm counts years from 1900 and months from 0, so 108 and 0 become 2008 and 1.
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    return result;
}

} // namespace platform
