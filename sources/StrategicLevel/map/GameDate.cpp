/*
 * Date helpers built on SYSTEMTIME. Arithmetic turns a date into a FILETIME count, adds to it and
 * converts it back, leaving the date unchanged whenever a step fails or leaves the range.
 * Formatting and reading follow a small printf and scanf subset of at most six integer fields, in
 * the order day, month, year, hour, minute, second, and month names come from the string table.
 * Attributes store a date as eight space-separated numbers, which are range-checked when read
 * back.
 */
#include "StrategicLevel/map/GameDate.h"

#include "foundation/attr/Attribute.h"
#include "foundation/log/Log.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/StringUtils.h"
#include "gamegui/texts/CStringTable.h"

#include <cctype>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// July is "IDS_JULE": that is the key the text tables carry.
const char* const kMonthNames[13]
    = { "EMPTY", "IDS_JANUARY", "IDS_FEBRUARY", "IDS_MARCH", "IDS_APRIL", "IDS_MAY", "IDS_JUNE", "IDS_JULE",
          "IDS_AUGUST", "IDS_SEPTEMBER", "IDS_OCTOBER", "IDS_NOVEMBER", "IDS_DECEMBER" };

constexpr size_t kWideTextLimit = 49; // a buffer of 50 with its terminator
constexpr size_t kNarrowTextLimit = 43; // a buffer of 44 with its terminator
constexpr int kDateFields = 6;

// False for a date the platform conversion refuses, such as day 31 in a 30-day month.
bool toCount(const SYSTEMTIME& date, int64_t& count)
{
    FILETIME fileTime {};
    if (!SystemTimeToFileTime(&date, &fileTime)) {
        return false;
    }
    count = static_cast<int64_t>(platform::fileTimeToCount(fileTime));
    return true;
}

// A date moved by a number of file-time units; one that leaves the
// calendar stays as it was.
void addFileTime(SYSTEMTIME& date, int64_t delta)
{
    int64_t count = 0;
    if (!toCount(date, count)) {
        return;
    }
    int64_t moved = 0;
    // The sum is checked with the compiler builtin before it is used; a result below the count's
    // zero point is also refused.
    if (__builtin_add_overflow(count, delta, &moved) || moved < 0) {
        return;
    }
    const FILETIME fileTime = platform::countToFileTime(static_cast<uint64_t>(moved));
    SYSTEMTIME result {};
    // If the conversion back fails, date also stays unchanged.
    if (FileTimeToSystemTime(&fileTime, &result)) {
        date = result;
    }
}

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Decimal digits at text[pos], at most maxDigits of them, clamped to the
// int range; false when there is no digit.
bool readDigits(const std::string& text, size_t& pos, size_t maxDigits, int64_t& value)
{
    // Once value reaches the int32 maximum, further digits are still consumed but no longer added:
    // "99999999999" reads as 2147483647, with pos past all eleven digits.
    size_t used = 0;
    value = 0;
    while (pos < text.size() && used < maxDigits && isDigit(text[pos])) {
        if (value < std::numeric_limits<int32_t>::max()) {
            value = value * 10 + (text[pos] - '0');
        }
        ++pos;
        ++used;
    }
    if (value > std::numeric_limits<int32_t>::max()) {
        value = std::numeric_limits<int32_t>::max();
    }
    return used > 0;
}

// Skips the digits at format[pos]; false when there are more than maxDigits.
bool skipDigits(const std::string& format, size_t& pos, size_t maxDigits)
{
    // Every digit in the run is consumed, even past maxDigits, so pos ends after the run either
    // way.
    size_t count = 0;
    while (pos < format.size() && isDigit(format[pos])) {
        ++pos;
        ++count;
    }
    return count <= maxDigits;
}

bool isIntegerConversion(char c)
{
    return c == 'd' || c == 'i' || c == 'u' || c == 'o' || c == 'x' || c == 'X';
}

} // namespace

// The time fields are zero. For an invalid date such as month 13 the conversion fails, and the
// fields come back as given with day of week 0.
SYSTEMTIME makeDate(int year, int month, int day)
{
    SYSTEMTIME date {};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    // Through the count and back, which fills in the day of week.
    addFileTime(date, 0);
    return date;
}

void addMillisecondsToDate(SYSTEMTIME& date, int32_t milliseconds)
{
    addFileTime(date, static_cast<int64_t>(milliseconds) * kFileTimePerMillisecond);
}

void addDaysToDate(SYSTEMTIME& date, int32_t days)
{
    // Millions of days pass the count's range: such a date stays as it is.
    int64_t delta = 0;
    if (__builtin_mul_overflow(static_cast<int64_t>(days), kFileTimePerDay, &delta)) {
        return;
    }
    addFileTime(date, delta);
}

// Absolute difference in whole days, truncated: 1 January 00:00 to 2 January 23:00 gives 1, in
// either order. Either date being invalid gives 0.
int64_t getDaysBetween(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    int64_t countA = 0;
    int64_t countB = 0;
    if (!toCount(a, countA) || !toCount(b, countB)) {
        return 0;
    }
    return (countA <= countB ? countB - countA : countA - countB) / kFileTimePerDay;
}

// Table names index kMonthNames, where month 0 or any month above 12 maps to its first entry; the
// other path asks for "IDS_Month_" plus the number, so month 3 asks for IDS_Month_3. Day, month
// text and year are joined by spaces and cut to kWideTextLimit characters.
WString convertDateToWString(const SYSTEMTIME& date, bool tableNames)
{
    std::string key;
    if (tableNames) {
        key = kMonthNames[date.wMonth <= 12 ? date.wMonth : 0];
    } else {
        key = "IDS_Month_" + std::to_string(date.wMonth);
    }
    WString text = intToWString(date.wDay) + u" " + CStringTable::instance().getText(key) + u" "
        + intToWString(date.wYear);
    if (text.size() > kWideTextLimit) {
        text.resize(kWideTextLimit);
    }
    return text;
}

// Each integer conversion takes the next value in the order day, month, year, hour, minute,
// second; "%02d.%02d.%04d" for day 5, month 3, year 1701 gives "05.03.1701". A spec outside the
// subset throws away everything built so far and yields an empty string.
std::string formatDate(const SYSTEMTIME& date, const std::string& format)
{
    const int values[kDateFields]
        = { date.wDay, date.wMonth, date.wYear, date.wHour, date.wMinute, date.wSecond };
    std::string result;
    int used = 0;
    for (size_t pos = 0; pos < format.size(); ++pos) {
        if (format[pos] != '%') {
            result += format[pos];
            continue;
        }
        if (pos + 1 < format.size() && format[pos + 1] == '%') {
            result += '%';
            ++pos;
            continue;
        }
        // Flags, a width and a precision of up to two digits each, then one
        // integer conversion: the only kind the six arguments can serve.
        const size_t start = pos++;
        while (pos < format.size() && std::string_view("-+ 0").find(format[pos]) != std::string_view::npos) {
            ++pos;
        }
        const bool widthFits = skipDigits(format, pos, 2);
        bool precisionFits = true;
        if (pos < format.size() && format[pos] == '.') {
            ++pos;
            precisionFits = skipDigits(format, pos, 2);
        }
        if (pos >= format.size() || !isIntegerConversion(format[pos]) || !widthFits || !precisionFits
            || used == kDateFields) {
            logWarning("calendar: date format \"%s\" refused (only up to six integer conversions are taken)",
                format.c_str());
            return std::string();
        }
        // The spec goes to snprintf as written, flags included; its output is cut to the 63
        // characters the buffer holds.
        const std::string spec = format.substr(start, pos + 1 - start);
        char buffer[64];
        const int length = std::snprintf(buffer, sizeof buffer, spec.c_str(), values[used++]);
        if (length > 0) {
            result.append(buffer, std::min(static_cast<size_t>(length), sizeof buffer - 1));
        }
        // Stops early once the text passes kNarrowTextLimit; the resize below trims the overshoot.
        if (result.size() > kNarrowTextLimit) {
            break;
        }
    }
    if (result.size() > kNarrowTextLimit) {
        result.resize(kNarrowTextLimit);
    }
    return result;
}

// Fields that are not read keep the defaults of day 1, month 1, year 1900 and zero time. Parsing
// stops at the first mismatch, missing number or unsupported conversion and keeps what was read;
// "%d.%d.%d" on "14.7.1789" gives day 14, month 7, year 1789.
SYSTEMTIME stringToDate(const std::string& format, const std::string& text)
{
    int64_t values[kDateFields] = { 1, 1, 1900, 0, 0, 0 };
    int assigned = 0;
    size_t in = 0;
    auto skipBlanks = [&]() {
        while (in < text.size() && std::isspace(static_cast<unsigned char>(text[in]))) {
            ++in;
        }
    };
    for (size_t pos = 0; pos < format.size(); ++pos) {
        const char c = format[pos];
        // Whitespace in the format matches any run of whitespace in the text, including none.
        if (std::isspace(static_cast<unsigned char>(c))) {
            skipBlanks();
            continue;
        }
        // A literal character, or "%%" standing for '%', must match the next text character
        // exactly.
        if (c != '%' || (pos + 1 < format.size() && format[pos + 1] == '%')) {
            pos += c == '%' ? 1 : 0;
            if (in >= text.size() || text[in] != c) {
                break;
            }
            ++in;
            continue;
        }
        ++pos;
        // "%*d" reads a number but stores it nowhere and uses up no field.
        const bool store = !(pos < format.size() && format[pos] == '*');
        pos += store ? 0 : 1;
        size_t width = 0;
        while (pos < format.size() && isDigit(format[pos])) {
            // The width caps the digits read; the cap of 1000 keeps the accumulation bounded.
            width = std::min<size_t>(width * 10 + (format[pos] - '0'), 1000);
            ++pos;
        }
        // The length modifiers h and l are skipped, since every value is read into int64 anyway.
        while (pos < format.size() && (format[pos] == 'h' || format[pos] == 'l')) {
            ++pos;
        }
        if (pos >= format.size() || !(format[pos] == 'd' || format[pos] == 'i' || format[pos] == 'u')
            || (store && assigned == kDateFields)) {
            logWarning("calendar: date reading format \"%s\" stops at a conversion other than up to six "
                       "integers",
                format.c_str());
            break;
        }
        skipBlanks();
        size_t limit = width == 0 ? std::numeric_limits<size_t>::max() : width;
        bool negative = false;
        // A sign uses one place of the width, and a width of 1 leaves no room for one: "%1d" on
        // "-5" reads no digit, and parsing stops.
        if (in < text.size() && (text[in] == '-' || text[in] == '+') && limit > 1) {
            negative = text[in] == '-';
            ++in;
            --limit;
        }
        int64_t value = 0;
        if (!readDigits(text, in, limit, value)) {
            break;
        }
        if (store) {
            values[assigned++] = negative ? -value : value;
        }
    }
    SYSTEMTIME date {};
    date.wDay = static_cast<WORD>(values[0]);
    date.wMonth = static_cast<WORD>(values[1]);
    date.wYear = static_cast<WORD>(values[2]);
    date.wHour = static_cast<WORD>(values[3]);
    date.wMinute = static_cast<WORD>(values[4]);
    date.wSecond = static_cast<WORD>(values[5]);
    return date;
}

// A placeholder's offset in the pattern gives the offset of its digits in the text: pattern
// "dd.mm.yyyy" on "05.03.1701" takes the year from offset 6, the month from 3 and the day from 0.
// A placeholder missing from the pattern, or one reaching past the end of the text, leaves its
// field unchanged, and no other field is ever touched.
void parseDateByPattern(const std::string& text, SYSTEMTIME& date, const std::string& pattern)
{
    struct Field {
        const char* placeholder;
        WORD SYSTEMTIME::*member;
    };
    static constexpr Field kFields[] = {
        { "yyyy", &SYSTEMTIME::wYear },
        { "mm", &SYSTEMTIME::wMonth },
        { "dd", &SYSTEMTIME::wDay },
    };
    for (const Field& field : kFields) {
        const std::string_view placeholder(field.placeholder);
        const size_t at = pattern.find(placeholder);
        if (at == std::string::npos || at + placeholder.size() > text.size()) {
            continue;
        }
        const std::string digits = text.substr(at, placeholder.size());
        date.*field.member = static_cast<WORD>(parseInt32(digits.c_str()));
    }
}

// Writes year, month, day, day of week, hour, minute, second and millisecond, the order
// restoreDate expects; a null handle writes nothing.
void storeDate(const SYSTEMTIME& date, const Attr::AttributeHandle& attribute)
{
    if (!attribute) {
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%u %u %u %u %u %u %u %u", date.wYear, date.wMonth, date.wDay,
        date.wDayOfWeek, date.wHour, date.wMinute, date.wSecond, date.wMilliseconds);
    attribute->setValueString(text);
}

// Only tokens made wholly of digits are taken, so a sign or a trailing character fails the read.
// date is written only after all eight fields pass, so any failure leaves it as it was.
bool restoreDate(SYSTEMTIME& date, const Attr::AttributeHandle& attribute)
{
    if (!attribute) {
        return false;
    }
    std::string text;
    attribute->getValueString(text);
    if (text.empty()) {
        return false;
    }
    const std::vector<std::string> tokens = split(text, " ");
    if (tokens.size() != 8) {
        logWarning("calendar: date \"%s\" of \"%s\" has %zu numbers, not 8; not read", text.c_str(),
            attribute->name.c_str(), tokens.size());
        return false;
    }
    int64_t fields[8] = {};
    for (size_t i = 0; i < tokens.size(); ++i) {
        size_t pos = 0;
        if (!readDigits(tokens[i], pos, tokens[i].size(), fields[i]) || pos != tokens[i].size()) {
            logWarning("calendar: date \"%s\" of \"%s\": \"%s\" is not a number; not read", text.c_str(),
                attribute->name.c_str(), tokens[i].c_str());
            return false;
        }
    }
    // Year, month, day, day of week, hour, minute, second, millisecond.
    static constexpr int64_t kLimits[8] = { 30827, 12, 31, 6, 23, 59, 59, 999 };
    static constexpr int64_t kMinimums[8] = { 1601, 1, 1, 0, 0, 0, 0, 0 };
    // Year and month are checked before the day, so daysInMonth always gets an in-range year and
    // month for the day's limit. Day of week is checked only against 0 to 6, not against the date
    // itself.
    for (size_t i = 0; i < 8; ++i) {
        const int64_t limit = i == 2
            ? platform::daysInMonth(static_cast<int>(fields[0]), static_cast<int>(fields[1]))
            : kLimits[i];
        if (fields[i] < kMinimums[i] || fields[i] > limit) {
            logWarning("calendar: date \"%s\" of \"%s\": field %zu is out of range; not read", text.c_str(),
                attribute->name.c_str(), i + 1);
            return false;
        }
    }
    date.wYear = static_cast<WORD>(fields[0]);
    date.wMonth = static_cast<WORD>(fields[1]);
    date.wDay = static_cast<WORD>(fields[2]);
    date.wDayOfWeek = static_cast<WORD>(fields[3]);
    date.wHour = static_cast<WORD>(fields[4]);
    date.wMinute = static_cast<WORD>(fields[5]);
    date.wSecond = static_cast<WORD>(fields[6]);
    date.wMilliseconds = static_cast<WORD>(fields[7]);
    return true;
}
