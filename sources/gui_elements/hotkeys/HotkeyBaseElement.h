// The keyboard side of buttons and check boxes: an element's list of
// hotkeys, its dialog key (the button that escape or enter presses) and
// the any-key flag, with their text forms.
//
// A hotkey text is a list of items separated by blanks; an item is a key
// name (HotkeysManager) optionally followed by "|alt", "|shift" and
// "|ctrl": "s|ctrl c|ctrl|shift" gives Ctrl+S and Shift+Ctrl+C. Unknown key
// names are dropped without a word, as the scripts expect. Main thread only.
#pragma once

#include "platform/CodePage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gui_elements {

struct Hotkey {
    int32_t code = 0;
    uint8_t alt = 0;
    uint8_t shift = 0;
    uint8_t ctrl = 0;
};

class HotkeyBaseElement {
public:
    // dialogKey values.
    static constexpr int32_t kDialogNone = -1;
    static constexpr int32_t kDialogOk = 0;
    static constexpr int32_t kDialogCancel = 1;
    static constexpr int32_t kDialogAll = 2;

    HotkeyBaseElement() = default;
    virtual ~HotkeyBaseElement() = default;

    // Replaces the hotkey list by the one the text gives; an empty text empties it.
    void setHotkey(const std::string& text);
    // "cancel" or "1", "ok" or "0", "all" or "2"; anything else is none.
    void setDialogKey(const std::string& text);
    // True for "true" or "1".
    void setAnyKey(const std::string& text);

    // Whether a key press of this code with these modifiers presses the
    // element: any key when the flag is set, a hotkey of the list with
    // exactly these modifiers, or escape and enter as the dialog key says.
    bool matches(int32_t code, bool alt, bool ctrl, bool shift) const;

    // "Alt+", "Shift+", "Ctrl+" and the upper-cased key name of each hotkey,
    // separated by blanks ("Ctrl+S Shift+Ctrl+C"); empty without hotkeys.
    std::string getHotkeyText() const;
    // The same as wide text, in one process-wide buffer each call overwrites.
    const WString& getHotkeyTextWide() const;
    // The dialog key as setDialogKey reads it: "ok", "cancel", "all" or empty.
    std::string getDialogKeyText() const;

    const std::vector<Hotkey>& getHotkeys() const { return hotkeys; }
    int32_t getDialogKey() const { return dialogKey; }
    bool getAnyKey() const { return anyKey; }

protected:
    std::vector<Hotkey> hotkeys;
    int32_t dialogKey = kDialogNone;
    bool anyKey = false;
};

} // namespace gui_elements
