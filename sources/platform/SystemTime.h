// The calendar of the original platform: the calendar record SYSTEMTIME and
// the file-time count (100-nanosecond units since 1 January 1601, UTC,
// proleptic Gregorian calendar). No time zone is involved anywhere: game
// dates are plain calendar values, so the day of week, month lengths and
// leap years are computed here and never asked of the system.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth; // 1 to 12
    WORD wDayOfWeek; // 0 Sunday to 6 Saturday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// The 64-bit count in two halves, as the platform keeps it.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// FALSE, leaving *fileTime alone, for a record the calendar does not have:
// a year outside 1601 to 30827, a month outside 1 to 12, a day outside its
// month, an hour above 23, a minute or second above 59, milliseconds above
// 999. The day of week is not read.
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);
// FALSE, leaving *systemTime alone, for a count at or above 2^63. The day of
// week is computed.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
// -1, 0 or 1 as the first count is below, equal to or above the second.
LONG CompareFileTime(const FILETIME* first, const FILETIME* second);

namespace platform {

// One count and its halves.
inline uint64_t fileTimeToCount(const FILETIME& fileTime)
{
    return (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
}
inline FILETIME countToFileTime(uint64_t count)
{
    return FILETIME { static_cast<DWORD>(count & 0xFFFFFFFFu), static_cast<DWORD>(count >> 32) };
}

// Days in the month (1 to 12) of the year; 0 for another month.
int daysInMonth(int year, int month);

} // namespace platform
