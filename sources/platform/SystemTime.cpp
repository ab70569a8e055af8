/*
 * Converts between the calendar record and the 100-nanosecond count since 1601 with integer
 * arithmetic alone. SystemTimeToFileTime checks each field, turns the date into a day number with
 * daysSince1601 and adds the time of day in ticks. FileTimeToSystemTime splits a count into whole
 * days and ticks of the day, then turns the days back into a date with dateOfDays. Both day
 * conversions use a year that starts on 1 March, so February's leap day is the last day of its
 * year.
 */
#include "platform/SystemTime.h"

namespace {

// One tick is 100 nanoseconds, so a day is 864,000,000,000 ticks.
constexpr uint64_t kTicksPerMillisecond = 10000;
constexpr uint64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;
constexpr uint64_t kTicksPerDay = 86400 * kTicksPerSecond;
constexpr uint64_t kLargestCount = 0x7FFFFFFFFFFFFFFFull;

bool isLeapYear(int64_t year)
{
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days from 1 January 1601 to the date; the year counts from March so that
// the leap day falls at the end of its year.
int64_t daysSince1601(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = year / 400;
    const int64_t yearOfEra = year - era * 400;
    // Worked for 1 January 1601: the year becomes 1600 (era 4, yearOfEra 0), month 1 maps to (153
    // * 10 + 2) / 5 = 306, so dayOfEra is 306 and the result is 4 * 146097 + 306 - 584694 = 0.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 1 January 1601 is day 584,694 of this count (from 1 March of year 0).
    return era * 146097 + dayOfEra - 584694;
}

void dateOfDays(int64_t days, int64_t& year, int64_t& month, int64_t& day)
{
    const int64_t z = days + 584694;
    const int64_t era = z / 146097;
    const int64_t dayOfEra = z - era * 146097;
    // The leap days are taken out before dividing by 365 to get the year of the era; shiftedMonth
    // 0 is March, and 10 and 11 are January and February, which belong to the next calendar year.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

} // namespace

namespace platform {

int daysInMonth(int year, int month)
{
    static constexpr int kLengths[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && isLeapYear(year) ? 29 : kLengths[month - 1];
}

} // namespace platform

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime)
{
    if (systemTime == nullptr || fileTime == nullptr) {
        return FALSE;
    }
    const SYSTEMTIME& t = *systemTime;
    // With the year capped at 30827, the largest count made here stays below 2^63, so
    // FileTimeToSystemTime accepts every count this function makes.
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1
        || t.wDay > platform::daysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59
        || t.wSecond > 59 || t.wMilliseconds > 999) {
        return FALSE;
    }
    const uint64_t days = static_cast<uint64_t>(daysSince1601(t.wYear, t.wMonth, t.wDay));
    const uint64_t seconds = t.wHour * 3600u + t.wMinute * 60u + t.wSecond;
    // Example: 2 January 1601 12:00 is 1 day and 43,200 seconds, which is 1,296,000,000,000 ticks.
    const uint64_t count
        = days * kTicksPerDay + seconds * kTicksPerSecond + t.wMilliseconds * kTicksPerMillisecond;
    *fileTime = platform::countToFileTime(count);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime)
{
    if (fileTime == nullptr || systemTime == nullptr) {
        return FALSE;
    }
    const uint64_t count = platform::fileTimeToCount(*fileTime);
    if (count > kLargestCount) {
        return FALSE;
    }
    const auto days = static_cast<int64_t>(count / kTicksPerDay);
    const uint64_t ticksOfDay = count % kTicksPerDay;
    int64_t year = 0;
    int64_t month = 0;
    int64_t day = 0;
    dateOfDays(days, year, month, day);
    SYSTEMTIME& t = *systemTime;
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    // 1 January 1601 was a Monday.
    t.wDayOfWeek = static_cast<WORD>((days + 1) % 7);
    t.wHour = static_cast<WORD>(ticksOfDay / (3600 * kTicksPerSecond));
    t.wMinute = static_cast<WORD>(ticksOfDay / (60 * kTicksPerSecond) % 60);
    t.wSecond = static_cast<WORD>(ticksOfDay / kTicksPerSecond % 60);
    t.wMilliseconds = static_cast<WORD>(ticksOfDay / kTicksPerMillisecond % 1000);
    return TRUE;
}

LONG CompareFileTime(const FILETIME* first, const FILETIME* second)
{
    // Whole 64-bit counts are compared, so the high half decides first.
    const uint64_t a = platform::fileTimeToCount(*first);
    const uint64_t b = platform::fileTimeToCount(*second);
    if (a < b) {
        return -1;
    }
    return a > b ? 1 : 0;
}
