// The "hotkey", "cancel_ok" and "anykey" attributes of every element with a
// keyboard side (buttons, check boxes). The element class is a template
// argument because the command gets the element as a StringInterface and
// must cast through the concrete class to reach its HotkeyBaseElement.
#pragma once

#include "foundation/text/ValueConversions.h"
#include "gui_elements/elements/StringInterface.h"
#include "gui_elements/hotkeys/HotkeyBaseElement.h"

namespace gui_elements {

// The hotkey text as HotkeyBaseElement reads and writes it.
template <class Element> class HotkeyTextCommand : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        return static_cast<const Element*>(target)->getHotkeyText();
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        static_cast<Element*>(target)->setHotkey(value);
    }
};

// "ok", "cancel", "all" or empty.
template <class Element> class DialogKeyCommand : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        return static_cast<const Element*>(target)->getDialogKeyText();
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        static_cast<Element*>(target)->setDialogKey(value);
    }
};

// "true" or "false"; "true" or "1" sets the flag.
template <class Element> class AnyKeyCommand : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        return boolToString(static_cast<const Element*>(target)->getAnyKey());
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        static_cast<Element*>(target)->setAnyKey(value);
    }
};

} // namespace gui_elements
