/*
 * Checks the game's calendar helpers on SYSTEMTIME values, with no text table loaded. Adding time
 * steps through the file-time count, and a result that the count can't hold leaves the date alone.
 * Formatting by the caller's format takes six ints in the order day, month, year, hour, minute,
 * second, and refuses anything else. The tests also read dates by scanf-like format and by
 * pattern, and save a date as eight numbers that a restore checks field by field. On a bad save
 * form the restore keeps the old date and logs the reason.
 */
#include "StrategicLevel/map/GameDate.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Builds a date from makeDate and then sets the hour and minute; seconds and milliseconds stay as
// makeDate leaves them, which the tests expect to be 0.
SYSTEMTIME at(int year, int month, int day, int hour = 0, int minute = 0)
{
    SYSTEMTIME date = makeDate(year, month, day);
    date.wHour = static_cast<WORD>(hour);
    date.wMinute = static_cast<WORD>(minute);
    return date;
}

// Prints all eight fields, weekday included, so that a comparison catches any stray field.
std::string fields(const SYSTEMTIME& d)
{
    char text[96];
    std::snprintf(text, sizeof text, "%u-%u-%u dow %u %u:%u:%u.%u", d.wYear, d.wMonth, d.wDay, d.wDayOfWeek,
        d.wHour, d.wMinute, d.wSecond, d.wMilliseconds);
    return text;
}

// The node is named "Date", the name the restore's error messages quote.
Attr::AttributeHandle stringNode(const std::string& text)
{
    Attr::AttributeHandle node = Attr::createAttribute("Date", Attr::TYPE_STRING);
    node->setValueString(text);
    return node;
}

} // namespace

// 23:58 plus 180000 ms, three minutes, gives 00:01 of the next day and the next year, and the
// weekday is computed anew.
TEST(GameDate, ThreeGameMinutesCrossTheYearAndRecomputeTheWeekday)
{
    SYSTEMTIME date = at(1914, 12, 31, 23, 58);
    addMillisecondsToDate(date, 180000);
    EXPECT_EQ(fields(date), "1915-1-1 dow 5 0:1:0.0"); // a Friday
}

// 1916 is a leap year, so the day before 1 March is 29 February. 365 days on is 28 February 1917
// and the 366th is 1 March, a Thursday.
TEST(GameDate, DaysBackAcrossALeapDay)
{
    SYSTEMTIME date = at(1916, 3, 1);
    addDaysToDate(date, -1);
    EXPECT_EQ(fields(date), "1916-2-29 dow 2 0:0:0.0");
    addDaysToDate(date, 366);
    EXPECT_EQ(fields(date), "1917-3-1 dow 4 0:0:0.0");
}

// An impossible day such as 31 April is left as it is. 1 January 1601 is where the file-time count
// starts, so a day earlier can't be reached and the date stays.
TEST(GameDate, ArithmeticLeavesADateOutsideTheCalendarAlone)
{
    SYSTEMTIME april31 = at(1914, 4, 30);
    april31.wDay = 31;
    addMillisecondsToDate(april31, 1000);
    EXPECT_EQ(april31.wDay, 31);
    EXPECT_EQ(april31.wSecond, 0);
    SYSTEMTIME first = at(1601, 1, 1);
    addDaysToDate(first, -1);
    EXPECT_EQ(fields(first), fields(at(1601, 1, 1)));
}

TEST(GameDate, AHugeNumberOfDaysLeavesTheDateAsItIs)
{
    // Around ten million days the file-time count itself runs out of range.
    for (const int32_t days : { 10'600'000, 10'675'000, -10'600'000, std::numeric_limits<int32_t>::max(),
             std::numeric_limits<int32_t>::min() }) {
        SYSTEMTIME date = at(1914, 8, 4);
        addDaysToDate(date, days);
        EXPECT_EQ(fields(date), fields(at(1914, 8, 4))) << days;
    }
}

// Only whole days count: 31 December 23:00 to 1 January is one hour, so 0. Either order gives the
// same count. Four years with 1916's leap day are 1461 days, and 4 August to 11 November adds 27 +
// 30 + 31 + 11 = 99, so 1560.
TEST(GameDate, DaysBetweenCountsWholeDaysInEitherOrder)
{
    EXPECT_EQ(getDaysBetween(at(1915, 1, 1), at(1914, 12, 31, 23)), 0);
    EXPECT_EQ(getDaysBetween(at(1915, 1, 1), at(1914, 1, 1)), 365);
    EXPECT_EQ(getDaysBetween(at(1914, 1, 1), at(1915, 1, 1)), 365);
    EXPECT_EQ(getDaysBetween(at(1914, 8, 4), at(1918, 11, 11)), 1560);
}

// The long form and the short form look up different month keys; a month past 12 falls back to
// EMPTY.
TEST(GameDate, DisplayedDateShowsTheMonthKeyTheTableLacks)
{
    // No text table is loaded here, so the month's text is its key.
    EXPECT_EQ(convertDateToWString(at(1914, 8, 4), true), u"4 IDS_AUGUST 1914");
    EXPECT_EQ(convertDateToWString(at(1914, 7, 28), true), u"28 IDS_JULE 1914");
    EXPECT_EQ(convertDateToWString(at(1914, 8, 4), false), u"4 IDS_Month_8 1914");
    SYSTEMTIME thirteenth = at(1914, 8, 4);
    thirteenth.wMonth = 13;
    EXPECT_EQ(convertDateToWString(thirteenth, true), u"4 EMPTY 1914");
}

// The date goes in as day, month, year, hour, minute, second, so the format picks which to show.
// %% stays a percent sign, text with no conversions passes through, and 60 characters come back as
// 43.
TEST(GameDate, CallersFormatTakesDayMonthYearHourMinuteSecond)
{
    const SYSTEMTIME date = at(1914, 8, 4, 9, 5);
    EXPECT_EQ(formatDate(date, "%d.%d.%d"), "4.8.1914");
    EXPECT_EQ(formatDate(date, "%02d/%02d/%d %02d:%02d:%02d %%"), "04/08/1914 09:05:00 %");
    EXPECT_EQ(formatDate(date, "plain"), "plain");
    EXPECT_EQ(formatDate(date, std::string(60, 'x')), std::string(43, 'x'));
}

// Each format is refused with an empty result and a "refused" log: non-int conversions, %n, more
// than six conversions, star widths, length modifiers, a lone %, an oversized width, a malformed
// precision and flags.
TEST(GameDate, CallersFormatRefusesWhatSixIntsCannotServe)
{
    const SYSTEMTIME date = at(1914, 8, 4);
    for (const char* format :
        { "%s", "%d %n", "%f", "%d%d%d%d%d%d%d", "%*d", "%ld", "%", "%999d", "%1.2.3d", "%#x" }) {
        QCC::LogCapture log;
        EXPECT_EQ(formatDate(date, format), "") << format;
        EXPECT_TRUE(log.contains("refused")) << format;
    }
}

// Fields fill day, month and year in turn, then hour, minute and second; unread fields stay at 1
// January 1900 and the weekday stays 0. Reading stops at the first text that doesn't match, so
// "4.x.1914" keeps only day 4. %2d takes two digits and %*d skips a number.
TEST(GameDate, ReadingByFormat)
{
    EXPECT_EQ(fields(stringToDate("%d.%d.%d", "4.8.1914")), "1914-8-4 dow 0 0:0:0.0");
    EXPECT_EQ(fields(stringToDate("%d.%d.%d", "")), "1900-1-1 dow 0 0:0:0.0");
    EXPECT_EQ(fields(stringToDate("%d.%d.%d", "4.x.1914")), "1900-1-4 dow 0 0:0:0.0");
    EXPECT_EQ(fields(stringToDate("%d.%d", "4.8.1914")), "1900-8-4 dow 0 0:0:0.0");
    EXPECT_EQ(fields(stringToDate("%2d%2d%4d %d:%d:%d", "04081914 12:30:15")), "1914-8-4 dow 0 12:30:15.0");
    EXPECT_EQ(fields(stringToDate("%*d %d", "99 5")), "1900-1-5 dow 0 0:0:0.0");
}

TEST(GameDate, ReadingByFormatStopsAtConversionsItDoesNotTake)
{
    QCC::LogCapture log;
    // %s ends the reading with a "stops" log, so only day 4 is kept.
    EXPECT_EQ(fields(stringToDate("%d %s %d", "4 August 1914")), "1900-1-4 dow 0 0:0:0.0");
    EXPECT_TRUE(log.contains("stops"));
    // With seven numbers the first three go to day, month and year, giving year 3, month 2, day 1.
    EXPECT_EQ(fields(stringToDate("%d%d%d%d%d%d%d", "1 2 3 4 5 6 7")).substr(0, 7), "3-2-1 d");
}

// yyyy, mm and dd mark where each field sits. "yyyy.mm" has no day, so the day stays 11 from the
// parse before.
TEST(GameDate, ReadingByPattern)
{
    SYSTEMTIME date = at(1939, 3, 1);
    parseDateByPattern("1914.08.04", date, "yyyy.mm.dd");
    EXPECT_EQ(fields(date).substr(0, 8), "1914-8-4");
    parseDateByPattern("11.11.1918", date, "dd.mm.yyyy");
    EXPECT_EQ(fields(date).substr(0, 10), "1918-11-11");
    parseDateByPattern("1916.02", date, "yyyy.mm");
    EXPECT_EQ(fields(date).substr(0, 9), "1916-2-11");
}

// "1914.0" reaches only the year, so month 3 and day 1 stay; an empty text changes nothing.
TEST(GameDate, ReadingByPatternKeepsTheFieldsAShortTextDoesNotReach)
{
    SYSTEMTIME date = at(1939, 3, 1);
    parseDateByPattern("1914.0", date, "yyyy.mm.dd");
    EXPECT_EQ(fields(date).substr(0, 8), "1914-3-1");
    parseDateByPattern("", date, "yyyy.mm.dd");
    EXPECT_EQ(fields(date).substr(0, 8), "1914-3-1");
}

// The save form is eight numbers in the order year, month, day, weekday, hour, minute, second,
// millisecond; 4 August 1914 is weekday 2. Hour 23 and millisecond 999 must come back unchanged.
TEST(GameDate, SaveFormRoundTripsEveryField)
{
    SYSTEMTIME date = at(1914, 8, 4);
    EXPECT_EQ(date.wDayOfWeek, 2);
    Attr::AttributeHandle node = Attr::createAttribute("GameDate", Attr::TYPE_STRING);
    storeDate(date, node);
    EXPECT_EQ(Attr::getStringValue(node, ""), "1914 8 4 2 0 0 0 0");
    date.wHour = 23;
    date.wMilliseconds = 999;
    storeDate(date, node);
    SYSTEMTIME back = at(1939, 3, 1);
    ASSERT_TRUE(restoreDate(back, node));
    EXPECT_EQ(fields(back), fields(date));
}

// Each case must fail, keep 1 March 1939 and log both its reason and the quoted node name. Seven
// or nine numbers fail the count and -1 isn't read as a number. 1915 isn't a leap year, so 29
// February is out of range, as are weekday 7, hour 24, minute 60, millisecond 1000 and a year
// beyond 16 bits.
TEST(GameDate, RestoreRefusesBadSaveFormsAndKeepsTheDate)
{
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        { "1914 8 4 2 0 0 0", "numbers" },
        { "1914 8 4 2 0 0 0 0 0", "numbers" },
        { "1914 Aug 4 2 0 0 0 0", "not a number" },
        { "1914 8 4 2 0 0 0 -1", "not a number" },
        { "1914 13 4 2 0 0 0 0", "out of range" },
        { "1914 4 31 2 0 0 0 0", "out of range" },
        { "1915 2 29 2 0 0 0 0", "out of range" },
        { "1914 8 4 7 0 0 0 0", "out of range" },
        { "1914 8 4 2 24 0 0 0", "out of range" },
        { "1914 8 4 2 0 60 0 0", "out of range" },
        { "1914 8 4 2 0 0 0 1000", "out of range" },
        { "99999999999999 8 4 2 0 0 0 0", "out of range" },
    };
    for (const Case& c : cases) {
        SYSTEMTIME date = at(1939, 3, 1);
        QCC::LogCapture log;
        EXPECT_FALSE(restoreDate(date, stringNode(c.text))) << c.text;
        EXPECT_EQ(fields(date), fields(at(1939, 3, 1))) << c.text;
        EXPECT_TRUE(log.contains(c.reason)) << c.text;
        EXPECT_TRUE(log.contains("\"Date\"")) << c.text;
    }
}

// A null handle and an empty string both return false without logging anything.
TEST(GameDate, RestoreOfNothingIsQuietlyFalse)
{
    SYSTEMTIME date = at(1939, 3, 1);
    QCC::LogCapture log;
    EXPECT_FALSE(restoreDate(date, Attr::AttributeHandle()));
    EXPECT_FALSE(restoreDate(date, stringNode("")));
    EXPECT_EQ(log.count(), 0u);
}
