// libFuzzer target for the game calendar's readers: the input's first line
// is a format or pattern, the rest the text. The text is read through the
// format, through the pattern and as a save form; every date that comes out
// is printed and moved, and a save form that reads must write back to
// itself.
#include "FuzzReach.h"
#include "StrategicLevel/map/GameDate.h"
#include "foundation/attr/Attribute.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string format = input.substr(0, newline);
    const std::string text = newline == std::string::npos ? std::string() : input.substr(newline + 1);

    SYSTEMTIME date = stringToDate(format, text);
    formatDate(date, format);
    convertDateToWString(date, true);
    convertDateToWString(date, false);
    int32_t milliseconds = 0;
    std::memcpy(&milliseconds, data, std::min(size, sizeof milliseconds));
    addMillisecondsToDate(date, milliseconds);
    addDaysToDate(date, milliseconds);

    SYSTEMTIME patterned = makeDate(1914, 8, 4);
    parseDateByPattern(text, patterned, format);
    getDaysBetween(date, patterned);
    convertDateToWString(patterned, true);

    Attr::AttributeHandle node = Attr::createAttribute("Date", Attr::TYPE_STRING);
    node->setValueString(text);
    SYSTEMTIME restored = makeDate(1914, 8, 4);
    if (restoreDate(restored, node)) {
        fuzz::reached();
        Attr::AttributeHandle again = Attr::createAttribute("Again", Attr::TYPE_STRING);
        storeDate(restored, again);
        SYSTEMTIME back {};
        if (!restoreDate(back, again) || std::memcmp(&back, &restored, sizeof back) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
