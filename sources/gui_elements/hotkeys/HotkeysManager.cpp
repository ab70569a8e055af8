/*
 * Builds two lookups from one constant table of scan codes and key names. One maps code to name
 * for display, the other maps lower-cased name to code for parsing scripts. getKeyCode also
 * accepts a number text as the code itself, and getKeyName returns a reference into the manager's
 * map.
 */
#include "gui_elements/hotkeys/HotkeysManager.h"

#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"

#include <utility>

namespace gui_elements {
namespace {

// DirectInput scan codes. There are no names for caps lock (58) nor for
// 84 to 86 and 89 to 99.
const std::pair<int32_t, const char*> kKeyNames[] = {
    { 1, "esc" },
    { 2, "1" },
    { 3, "2" },
    { 4, "3" },
    { 5, "4" },
    { 6, "5" },
    { 7, "6" },
    { 8, "7" },
    { 9, "8" },
    { 10, "9" },
    { 11, "0" },
    { 12, "-" },
    { 13, "=" },
    { 14, "back" },
    { 15, "tab" },
    { 16, "q" },
    { 17, "w" },
    { 18, "e" },
    { 19, "r" },
    { 20, "t" },
    { 21, "y" },
    { 22, "u" },
    { 23, "i" },
    { 24, "o" },
    { 25, "p" },
    { 26, "[" },
    { 27, "]" },
    { 28, "enter" },
    { 29, "lCtrl" },
    { 30, "a" },
    { 31, "s" },
    { 32, "d" },
    { 33, "f" },
    { 34, "g" },
    { 35, "h" },
    { 36, "j" },
    { 37, "k" },
    { 38, "l" },
    { 39, ";" },
    { 40, "'" },
    { 41, "~" },
    { 42, "lShift" },
    { 43, "\\" },
    { 44, "z" },
    { 45, "x" },
    { 46, "c" },
    { 47, "v" },
    { 48, "b" },
    { 49, "n" },
    { 50, "m" },
    { 51, "," },
    { 52, "." },
    { 53, "/" },
    { 54, "rShift" },
    { 55, "*" },
    { 56, "lAlt" },
    { 57, "space" },
    { 59, "f1" },
    { 60, "f2" },
    { 61, "f3" },
    { 62, "f4" },
    { 63, "f5" },
    { 64, "f6" },
    { 65, "f7" },
    { 66, "f8" },
    { 67, "f9" },
    { 68, "f10" },
    { 69, "numLock" },
    { 70, "scrollLock" },
    { 71, "num7" },
    { 72, "num8" },
    { 73, "num9" },
    { 74, "num-" },
    { 75, "num4" },
    { 76, "num5" },
    { 77, "num6" },
    { 78, "num+" },
    { 79, "num1" },
    { 80, "num2" },
    { 81, "num3" },
    { 82, "num0" },
    { 83, "num." },
    { 87, "f11" },
    { 88, "f12" },
    { 100, "f13" },
    { 101, "f14" },
    { 102, "f15" },
    { 141, "num=" },
    { 156, "numEnter" },
    { 157, "rCtrl" },
    { 179, "num," },
    { 181, "num/" },
    { 183, "prtScr" },
    { 184, "rAlt" },
    { 197, "pause" },
    { 199, "home" },
    { 200, "up" },
    { 201, "pgUp" },
    { 203, "left" },
    { 205, "right" },
    { 207, "end" },
    { 208, "down" },
    { 209, "pgDown" },
    { 210, "insert" },
    { 211, "delete" },
};

// Scan codes are one byte; anything else would index past the keyboard tables.
constexpr int32_t kMaxKeyCode = 255;

} // namespace

HotkeysManager::HotkeysManager()
{
    // m_names keeps the table's own spelling, such as "lCtrl"; only the reverse map is keyed in
    // lower case.
    for (const auto& [code, name] : kKeyNames) {
        m_names.emplace(code, name);
        // The table is walked in code order: the first code of a name wins.
        m_codesByLowerName.emplace(toLower(name), code);
    }
}

HotkeysManager::~HotkeysManager() = default;

int32_t HotkeysManager::getKeyCode(const std::string& name) const
{
    if (name.empty()) {
        return -1;
    }
    const std::string lower = toLower(name);
    // A number text is read as a code, not as a key label: "1" gives code 1, which is "esc", while
    // the digit key 1 is code 2.
    const int32_t number = stringToInt(lower);
    // Texts that read as 0 fall through to the name lookup, so "0" finds the digit key, code 11.
    if (number != 0) {
        // "300" or "-4" give -1 rather than a code outside the one-byte range.
        return number > 0 && number <= kMaxKeyCode ? number : -1;
    }
    auto it = m_codesByLowerName.find(lower);
    // The lookup uses the lower-cased text, so "NUMENTER" and "numEnter" both give 156.
    return it != m_codesByLowerName.end() ? it->second : -1;
}

const std::string& HotkeysManager::getKeyName(int32_t code) const
{
    auto it = m_names.find(code);
    // The reference stays valid as long as the manager does; for an unknown code it is the shared
    // empty text.
    return it != m_names.end() ? it->second : emptyString();
}

} // namespace gui_elements
