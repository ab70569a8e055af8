/*
 * Passes script calls on to the game's message boxes through the application hooks. Plain boxes
 * get a kind number and a Lua action. Hypertext boxes are shown first, then filled, then laid out.
 * A button of the visible hypertext box can be made to blink. The narrow and wide argument-list
 * calls all end in applyWidgetTexts, which splits a separated list into name and text pairs and
 * hands each pair to a setter.
 */
#include "app/MsgBoxBridge.h"

#include "app/AppHooks.h"
#include "foundation/text/StringUtils.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/hypertext/HyperTextGuiElement.h"
#include "gui_elements/manager/GuiManager.h"

#include <vector>

namespace {

const char* const kFlashMaterial = "default_lighting_mat";
constexpr uint32_t kFlashPeriodMs = 500;

std::string stringField(const LuaPlus::LuaObject& table, const char* name)
{
    const LuaPlus::LuaObject field = table[name];
    return field.isString() ? field.getString() : std::string();
}

WString wideField(const LuaPlus::LuaObject& table, const char* name)
{
    const LuaPlus::LuaObject field = table[name];
    return field.isWString() ? field.getWString() : WString();
}

} // namespace

// Each separator found ends one part, and whatever follows the last separator is the final part.
// For "a|x|b|y" with "|" the parts are a, x, b and y, so the setter gets (a, x) and then (b, y).
// "a|x|" gives a, x and an empty part: three parts, so nothing is set. An empty separator is
// refused because find would return start every time and start would never move.
void applyWidgetTexts(const WString& texts, const WString& separator, const WidgetTextSetter& setText)
{
    if (texts.empty() || separator.empty()) {
        return;
    }
    std::vector<WString> parts;
    size_t start = 0;
    while (true) {
        const size_t end = texts.find(separator, start);
        if (end == WString::npos) {
            parts.push_back(texts.substr(start));
            break;
        }
        parts.push_back(texts.substr(start, end - start));
        start = end + separator.size();
    }
    if (parts.size() % 2 != 0) {
        return;
    }
    for (size_t i = 0; i < parts.size(); i += 2) {
        setText(wideToString(parts[i]), parts[i + 1]);
    }
}

void setMsgBoxArgs(const std::string& list, const WidgetTextSetter& setText)
{
    // The whole list is widened before it is split, so narrow and wide lists split at the same
    // places.
    applyWidgetTexts(stringToWide(list), u", ", setText);
}

void setMsgBoxArgsW(const WString& list, const WidgetTextSetter& setText)
{
    applyWidgetTexts(list, u", ", setText);
}

namespace {

WidgetTextSetter widgetsOf(gui_elements::HyperTextGuiElement* element)
{
    // The element is checked at each pair, so a null element turns every pair into a no-op.
    return [element](const std::string& name, const WString& text) {
        if (element != nullptr) {
            element->setWidgetText(std::string(), name, text, true);
        }
    };
}

} // namespace

void setMsgBoxArgs(const std::string& list, gui_elements::HyperTextGuiElement* element)
{
    setMsgBoxArgs(list, widgetsOf(element));
}

void setMsgBoxArgsW(const WString& list, gui_elements::HyperTextGuiElement* element)
{
    setMsgBoxArgsW(list, widgetsOf(element));
}

int32_t msgBoxKind(const std::string& name)
{
    if (name == "mbtYesNo") {
        return 1;
    }
    if (name == "mbtThreeButtons") {
        return 2;
    }
    return 0;
}

void scriptShowMsgBox(const WString& text, const std::string& kind, const std::string& action)
{
    callHook(appHooks().showMsgBox, msgBoxKind(kind), text, action);
}

void showFilledMsgBoxHT(int32_t kind, const WString& title, const std::string& actions,
    const std::string& argKey, const WString& widgetTexts, const std::string& captionKeys)
{
    AppHooks& hooks = appHooks();
    // Filling and layout happen only when the show hook answers true; otherwise nothing more is
    // done.
    if (!askHook(hooks.showMsgBoxHT, false, kind, title, actions, argKey, captionKeys)) {
        return;
    }
    applyWidgetTexts(widgetTexts, u"|", [&hooks](const std::string& name, const WString& text) {
        callHook(hooks.setMsgBoxHTWidgetText, name, text);
    });
    callHook(hooks.layoutMsgBoxHT);
}

void scriptShowMsgBoxHT(const LuaPlus::LuaObject& description)
{
    const LuaPlus::LuaObject ids = description["ids"];
    if (!ids.isString()) {
        return;
    }
    // captionKeys keeps its empty default here, and a non-string "ids" stops before any hook is
    // asked.
    showFilledMsgBoxHT(msgBoxKind(stringField(description, "mbt")), wideField(description, "title"),
        stringField(description, "hndl"), ids.getString(), wideField(description, "args"));
}

void scriptFlashMsgBoxHTButton(const std::string& button, bool on)
{
    AppHooks& hooks = appHooks();
    if (!askHook(hooks.msgBoxHTVisible, false)) {
        return;
    }
    gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance();
    const std::string box = askHook(hooks.msgBoxHTName, std::string());
    if (elements == nullptr || box.empty()) {
        return;
    }
    // For a box named "B" and the button "Yes" the element looked up is "B/Yes". The material and
    // the blink timing are set before the lighting is switched.
    gui_elements::GuiElement* element = elements->findElement(box + "/" + button);
    if (element == nullptr) {
        return;
    }
    element->setLightingMaterial(kFlashMaterial);
    element->setBlinkTiming(kFlashPeriodMs, 0);
    element->setLighting(on);
}
