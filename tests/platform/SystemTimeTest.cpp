/*
 * Checks the calendar conversions between SYSTEMTIME records and FILETIME counts of 100-nanosecond
 * ticks from 1 January 1601. It also checks the platform helpers that turn a FILETIME into one
 * 64-bit count and back. The tests walk every day of five centuries against a Gregorian table
 * computed here, spot-check weekdays, and confirm that invalid records or counts are refused
 * without touching the output.
 */
#include "platform/SystemTime.h"

#include <gtest/gtest.h>

namespace {

// One day in 100-nanosecond ticks: 86400 seconds times 10,000,000.
constexpr uint64_t kDay = 864000000000ull;

// Fields not passed stay zero, including wDayOfWeek.
SYSTEMTIME record(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    SYSTEMTIME t {};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = static_cast<WORD>(ms);
    return t;
}

// The Gregorian rule written out on its own, so the table below does not
// lean on the code it checks.
int monthLength(int year, int month)
{
    if (month == 2) {
        const bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
        return leap ? 29 : 28;
    }
    return month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31;
}

} // namespace

// Every day from 1 January 1601 (a Monday) to 31 December 2100: its count is
// its number of days times one day, and the way back gives the same day.
TEST(SystemTime, EveryDayFrom1601To2100MatchesTheGregorianTable)
{
    // Day 0 is 1 January 1601 and weekday 1 is Monday, with Sunday as 0, so the modulo-7 step
    // wraps Saturday's 6 back to 0.
    uint64_t dayIndex = 0;
    int weekday = 1;
    for (int year = 1601; year <= 2100; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= monthLength(year, month); ++day) {
                const SYSTEMTIME t = record(year, month, day, 13, 7, 9, 321);
                FILETIME fileTime {};
                // ASSERT stops at the first bad day, so a broken conversion reports once instead
                // of once for each remaining day.
                ASSERT_TRUE(SystemTimeToFileTime(&t, &fileTime)) << year << "-" << month << "-" << day;
                // 13:07:09 is 47229 seconds, or 472,290,000,000 ticks, and 321 milliseconds add
                // 3,210,000 ticks.
                const uint64_t expected
                    = dayIndex * kDay + ((13 * 60 + 7) * 60 + 9) * 10000000ull + 3210000ull;
                ASSERT_EQ(platform::fileTimeToCount(fileTime), expected)
                    << year << "-" << month << "-" << day;
                SYSTEMTIME back {};
                ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &back));
                ASSERT_EQ(back.wYear, year);
                ASSERT_EQ(back.wMonth, month);
                ASSERT_EQ(back.wDay, day);
                ASSERT_EQ(back.wDayOfWeek, weekday) << year << "-" << month << "-" << day;
                ASSERT_EQ(back.wHour, 13);
                ASSERT_EQ(back.wMinute, 7);
                ASSERT_EQ(back.wSecond, 9);
                ASSERT_EQ(back.wMilliseconds, 321);
                ++dayIndex;
                weekday = (weekday + 1) % 7;
            }
        }
    }
    // Of the 125 multiples of four from 1604 to 2100, the years 1700, 1800, 1900 and 2100 are not
    // leap years, leaving 121. Then 500 * 365 = 182500, plus 121, gives 182621.
    EXPECT_EQ(dayIndex, 182621u); // 500 years of 365 days and 121 leap days
}

TEST(SystemTime, KnownWeekdays)
{
    struct Case {
        int year, month, day, weekday;
    } cases[] = { { 1914, 8, 4, 2 }, { 1918, 11, 11, 1 }, { 2000, 1, 1, 6 }, { 1900, 3, 1, 4 } };
    for (const Case& c : cases) {
        SYSTEMTIME t = record(c.year, c.month, c.day);
        // Setting a weekday on the input shows that only the output carries a computed weekday.
        t.wDayOfWeek = 5; // ignored on the way in
        FILETIME fileTime {};
        ASSERT_TRUE(SystemTimeToFileTime(&t, &fileTime));
        SYSTEMTIME back {};
        ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &back));
        EXPECT_EQ(back.wDayOfWeek, c.weekday) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(SystemTime, RecordsOutsideTheCalendarAreRefusedAndLeaveTheCount)
{
    // Each record breaks one rule: before 1601, year 30828, month 0 or 13, 31 April, 29 February
    // of a common year, day 0, hour 24, minute 60, second 60, or 1000 milliseconds.
    const SYSTEMTIME bad[]
        = { record(1600, 12, 31), record(30828, 1, 1), record(1914, 0, 1), record(1914, 13, 1),
              record(1914, 4, 31), record(1915, 2, 29), record(1914, 1, 0), record(1914, 1, 1, 24),
              record(1914, 1, 1, 0, 60), record(1914, 1, 1, 0, 0, 60), record(1914, 1, 1, 0, 0, 0, 1000) };
    for (const SYSTEMTIME& t : bad) {
        // Seeded with 7 and 9 so the checks below prove that a refused record leaves the output
        // untouched.
        FILETIME fileTime { 7, 9 };
        EXPECT_FALSE(SystemTimeToFileTime(&t, &fileTime)) << t.wYear << "-" << t.wMonth << "-" << t.wDay;
        EXPECT_EQ(fileTime.dwLowDateTime, 7u);
        EXPECT_EQ(fileTime.dwHighDateTime, 9u);
    }
    const SYSTEMTIME leap = record(1916, 2, 29);
    FILETIME fileTime {};
    EXPECT_TRUE(SystemTimeToFileTime(&leap, &fileTime));
}

TEST(SystemTime, CountsFromTwoToTheSixtyThreeAreRefused)
{
    // 2^63 is the first count refused, and t keeps its earlier year; the largest count, 2^63 - 1,
    // reads back in year 30828.
    const FILETIME tooLarge = platform::countToFileTime(0x8000000000000000ull);
    SYSTEMTIME t = record(1914, 8, 4);
    EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &t));
    EXPECT_EQ(t.wYear, 1914);
    const FILETIME largest = platform::countToFileTime(0x7FFFFFFFFFFFFFFFull);
    EXPECT_TRUE(FileTimeToSystemTime(&largest, &t));
    EXPECT_EQ(t.wYear, 30828);
}

TEST(SystemTime, CompareFileTimeOrdersByTheWholeCount)
{
    // 0xFFFFFFFF has all low bits set and a zero high half, while 0x100000000 has a zero low half.
    // Comparing the low halves alone would order them backwards, and the results must be exactly
    // -1, 1 and 0.
    const FILETIME low = platform::countToFileTime(0xFFFFFFFFull);
    const FILETIME high = platform::countToFileTime(0x100000000ull);
    EXPECT_EQ(CompareFileTime(&low, &high), -1);
    EXPECT_EQ(CompareFileTime(&high, &low), 1);
    EXPECT_EQ(CompareFileTime(&high, &high), 0);
}
