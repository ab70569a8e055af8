/*
 * Turns hotkey texts into Hotkey entries by asking HotkeysManager for the scan code of each key.
 * It keeps the dialog key and the any-key flag beside the list, tests key presses against all
 * three in matches, and renders the list back as text. setHotkey replaces the whole list on each
 * call, and it leaves out items whose key the manager does not know.
 */
#include "gui_elements/hotkeys/HotkeyBaseElement.h"

#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"
#include "gui_elements/hotkeys/HotkeysManager.h"

namespace gui_elements {
namespace {

// Scan codes of the key table's "esc", "enter" and "numEnter", the keys that a dialog key answers
// to.
constexpr int32_t kEscape = 1;
constexpr int32_t kEnter = 28;
constexpr int32_t kKeypadEnter = 156;

int32_t keyCodeOf(const std::string& name)
{
    const HotkeysManager* manager = HotkeysManager::getInstance();
    // Without the manager every name gives -1, so setHotkey keeps no item.
    return manager != nullptr ? manager->getKeyCode(name) : -1;
}

} // namespace

void HotkeyBaseElement::setHotkey(const std::string& text)
{
    hotkeys.clear();
    if (text.empty()) {
        return;
    }
    for (const std::string& item : split(text, " ")) {
        const std::vector<std::string> parts = split(item, "|");
        Hotkey hotkey;
        // A single part is the key name alone; later parts are modifiers.
        for (size_t i = 1; i < parts.size(); ++i) {
            if (parts[i] == "alt") {
                hotkey.alt = 1;
            } else if (parts[i] == "shift") {
                hotkey.shift = 1;
            } else if (parts[i] == "ctrl") {
                hotkey.ctrl = 1;
            }
        }
        // Example: "c|ctrl|shift" splits into "c", "ctrl" and "shift", which gives code 46 with
        // ctrl and shift set.
        hotkey.code = keyCodeOf(parts.empty() ? std::string() : parts.front());
        if (hotkey.code != -1) {
            hotkeys.push_back(hotkey);
        }
    }
}

void HotkeyBaseElement::setDialogKey(const std::string& text)
{
    if (text == "cancel" || text == "1") {
        dialogKey = kDialogCancel;
    } else if (text == "ok" || text == "0") {
        dialogKey = kDialogOk;
    } else if (text == "all" || text == "2") {
        dialogKey = kDialogAll;
    } else {
        dialogKey = kDialogNone;
    }
}

void HotkeyBaseElement::setAnyKey(const std::string& text)
{
    anyKey = stringToBool(text);
}

bool HotkeyBaseElement::matches(int32_t code, bool alt, bool ctrl, bool shift) const
{
    if (!anyKey && hotkeys.empty() && dialogKey == kDialogNone) {
        return false;
    }
    // The any-key flag accepts every code, whatever the modifiers.
    if (anyKey) {
        return true;
    }
    for (const Hotkey& hotkey : hotkeys) {
        // Modifiers must match exactly: Ctrl+Shift+S does not press an element whose hotkey is
        // "s|ctrl".
        if (hotkey.code == code && (hotkey.alt != 0) == alt && (hotkey.shift != 0) == shift
            && (hotkey.ctrl != 0) == ctrl) {
            return true;
        }
    }
    // Dialog keys are checked without regard to the modifiers.
    switch (dialogKey) {
    case kDialogAll:
        return code == kEscape || code == kEnter || code == kKeypadEnter;
    case kDialogCancel:
        return code == kEscape;
    case kDialogOk:
        return code == kEnter || code == kKeypadEnter;
    default:
        return false;
    }
}

std::string HotkeyBaseElement::getHotkeyText() const
{
    const HotkeysManager* manager = HotkeysManager::getInstance();
    std::string text;
    for (const Hotkey& hotkey : hotkeys) {
        if (!text.empty()) {
            text += ' ';
        }
        if (hotkey.alt != 0) {
            text += "Alt+";
        }
        if (hotkey.shift != 0) {
            text += "Shift+";
        }
        if (hotkey.ctrl != 0) {
            text += "Ctrl+";
        }
        // Without the manager the text holds only the modifier prefixes.
        if (manager != nullptr) {
            text += toUpper(manager->getKeyName(hotkey.code));
        }
    }
    return text;
}

const WString& HotkeyBaseElement::getHotkeyTextWide() const
{
    static WString buffer;
    buffer = stringToWide(getHotkeyText());
    return buffer;
}

std::string HotkeyBaseElement::getDialogKeyText() const
{
    switch (dialogKey) {
    case kDialogOk:
        return "ok";
    case kDialogCancel:
        return "cancel";
    case kDialogAll:
        return "all";
    default:
        return std::string();
    }
}

} // namespace gui_elements
