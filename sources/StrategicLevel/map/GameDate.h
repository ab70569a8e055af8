// The game calendar: operations on the dates of the strategic game (the
// level's clock, persons' birth and death, events, messages). A date is the
// platform's SYSTEMTIME and all arithmetic goes through its file-time count.
//
// Nothing here keeps state. Dates the platform cannot convert (month 0, 31
// April) are the callers' fault: the arithmetic leaves such a date as it is.
// Text from outside (save forms, script formats, patterns) never reads or
// writes past what it was given; what cannot be read is refused with a log
// line and leaves the fields it did not reach as they were.
#pragma once

#include "foundation/attr/Attribute.h"
#include "platform/CodePage.h"
#include "platform/SystemTime.h"

#include <cstdint>
#include <string>

// One millisecond and one day in file-time units.
constexpr int64_t kFileTimePerMillisecond = 10000;
constexpr int64_t kFileTimePerDay = 864000000000;

// A calendar day at midnight, day of week computed.
SYSTEMTIME makeDate(int year, int month, int day);

void addMillisecondsToDate(SYSTEMTIME& date, int32_t milliseconds);
void addDaysToDate(SYSTEMTIME& date, int32_t days);
// Whole days between the two, in either order; partial days do not count.
// 0 when either date is not a calendar date.
int64_t getDaysBetween(const SYSTEMTIME& a, const SYSTEMTIME& b);

// "4 August 1914": the day, the month's text and the year. With table names
// the month text is the text of kMonthNames[month] (of "EMPTY" for a month
// outside 1 to 12), otherwise of "IDS_Month_" + month; a key the text table
// lacks shows as itself. At most 49 characters.
WString convertDateToWString(const SYSTEMTIME& date, bool tableNames);
// The date through a printf-style format taking day, month, year, hour,
// minute and second as ints ("%d.%d.%d" gives "4.8.1914"). Only integer
// conversions (d i u o x X, with the flags "-+ 0" and a width and precision
// of up to two digits) and "%%" are taken, at most six of them; any other
// format is refused with a log line and gives empty text. At most 43
// characters.
std::string formatDate(const SYSTEMTIME& date, const std::string& format);
// The date read through a scanf-style format into day, month, year, hour,
// minute and second, preset to 1, 1, 1900, 0, 0, 0; day of week and
// milliseconds 0. Reading stops at the first mismatch; only integer
// conversions (d i u, with width and "*") and "%%" are taken, anything else
// stops with a log line.
SYSTEMTIME stringToDate(const std::string& format, const std::string& text);
// Year, month and day read from the text where the pattern has "yyyy", "mm"
// and "dd" (first of each). A placeholder the pattern lacks, or one the text
// does not reach, leaves its field as it was.
void parseDateByPattern(const std::string& text, SYSTEMTIME& date, const std::string& pattern);

// The save form: "year month day dayOfWeek hour minute second millisecond"
// as the value of a string attribute. Nothing for a null handle.
void storeDate(const SYSTEMTIME& date, const Attr::AttributeHandle& attribute);
// Reads the save form back. False, the date unchanged, for a null handle or
// empty text (quietly) and, with a log line naming the attribute, for a
// count other than eight, a token that is not a decimal number, or a field
// out of its range (a day beyond its month, an hour of 24 ...).
bool restoreDate(SYSTEMTIME& date, const Attr::AttributeHandle& attribute);
