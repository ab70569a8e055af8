// The bridge between scripts and the game's message boxes: the plain box
// with a Lua action, the hypertext box filled from an argument-string record
// with named text widgets, and the blinking of a hypertext box's button.
// The boxes themselves belong to the game GUI and are reached through the
// application hooks; without them every call does nothing. Main thread only.
#pragma once

#include "platform/CodePage.h"
#include "platform/lua/LuaObject.h"

#include <cstdint>
#include <functional>
#include <string>

namespace gui_elements {
class HyperTextGuiElement;
}

// Sets the text of one named text widget of a hypertext element.
using WidgetTextSetter = std::function<void(const std::string& name, const WString& text)>;

// Splits "name<sep>text<sep>name<sep>text..." and hands each pair on; an odd
// number of parts hands on nothing, an empty text nothing either.
void applyWidgetTexts(const WString& texts, const WString& separator, const WidgetTextSetter& setText);

// The argument lists of strategic hints and panels: "name, value, name,
// value..." (", " between parts), each value widened for a narrow list.
void setMsgBoxArgs(const std::string& list, const WidgetTextSetter& setText);
void setMsgBoxArgsW(const WString& list, const WidgetTextSetter& setText);
// The same into the named text widgets of a hypertext element; each filled
// widget loses its name, so a name given twice reaches the next widget.
void setMsgBoxArgs(const std::string& list, gui_elements::HyperTextGuiElement* element);
void setMsgBoxArgsW(const WString& list, gui_elements::HyperTextGuiElement* element);

// 1 for "mbtYesNo", 2 for "mbtThreeButtons", else 0 (one button).
int32_t msgBoxKind(const std::string& name);

// Shows (or queues) the hypertext box of the argument-string key, sets its
// text widgets from "name|text|..." and lays it out again. The captions are
// string keys of the buttons separated by "," (empty: the buttons' own).
void showFilledMsgBoxHT(int32_t kind, const WString& title, const std::string& actions,
    const std::string& argKey, const WString& widgetTexts, const std::string& captionKeys = std::string());

// The plain box; the action is the Lua call of its first button.
void scriptShowMsgBox(const WString& text, const std::string& kind, const std::string& action);
// The hypertext box of a script's description table: "ids" (string,
// required), "args" (wide "name|text|..."), "title" (wide), "mbt" (kind
// name), "hndl" (button actions); a field of another type counts as empty.
void scriptShowMsgBoxHT(const LuaPlus::LuaObject& description);
// Starts or stops the blink of a button of the hypertext box on top.
void scriptFlashMsgBoxHTButton(const std::string& button, bool on);
