/*
 * Converts each base attribute between its text form and the element. doGet reads the element's
 * current value and turns it into text; doSet parses the text and hands it to the element's
 * setter. Each command casts its StringInterface target back to the GuiElement it belongs to.
 * Numbers, booleans and wide texts go through the shared conversion helpers. Enumerated attributes
 * map fixed words to constants: unknown words fall back to a default constant, or for the on/off
 * switches are ignored.
 */
#include "gui_elements/elements/GuiElementCommands.h"

#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"
#include "gui_elements/elements/GuiElement.h"

#include <vector>

namespace gui_elements::GuiElementCommands {

namespace {

// Precondition: target must be the StringInterface part of a GuiElement or a subclass. The
// static_cast only adjusts the pointer to the enclosing object and checks nothing at run time.
const GuiElement* element(const StringInterface* target)
{
    return static_cast<const GuiElement*>(target);
}

GuiElement* element(StringInterface* target)
{
    return static_cast<GuiElement*>(target);
}

} // namespace

std::string CmdLeft::doGet(const StringInterface* target) const
{
    // getLeft reports the value in the element's own metrics, so the text is a pixel count in
    // pixel mode and a fraction of the viewport otherwise.
    return floatToText(element(target)->getLeft());
}

void CmdLeft::doSet(StringInterface* target, const std::string& value) const
{
    // In pixel metrics the setter rounds to whole pixels, so setting "12.6" reads back as 13. The
    // position is marked dirty only when the stored value actually changes.
    element(target)->setLeft(stringToFloat(value));
}

std::string CmdTop::doGet(const StringInterface* target) const
{
    return floatToText(element(target)->getTop());
}

void CmdTop::doSet(StringInterface* target, const std::string& value) const
{
    element(target)->setTop(stringToFloat(value));
}

std::string CmdWidth::doGet(const StringInterface* target) const
{
    return floatToText(element(target)->getWidth());
}

void CmdWidth::doSet(StringInterface* target, const std::string& value) const
{
    element(target)->setWidth(stringToFloat(value));
}

std::string CmdHeight::doGet(const StringInterface* target) const
{
    return floatToText(element(target)->getHeight());
}

void CmdHeight::doSet(StringInterface* target, const std::string& value) const
{
    element(target)->setHeight(stringToFloat(value));
}

std::string CmdMaterial::doGet(const StringInterface* target) const
{
    return element(target)->getMaterialName();
}

void CmdMaterial::doSet(StringInterface* target, const std::string& value) const
{
    // An empty value keeps the current material. A non-empty name the material manager does not
    // know leaves the element with no material.
    if (!value.empty()) {
        element(target)->setMaterialName(value);
    }
}

std::string CmdCaption::doGet(const StringInterface* target) const
{
    // The caption is stored wide; both directions pass through the narrow/wide converters, so a
    // round trip depends on those conversions.
    return wideToString(element(target)->getCaption());
}

void CmdCaption::doSet(StringInterface* target, const std::string& value) const
{
    element(target)->setCaption(stringToWide(value));
}

std::string CmdMetricsMode::doGet(const StringInterface* target) const
{
    // Any mode other than GMM_PIXELS reads back as "relative", matching how the element treats it.
    return element(target)->getMetricsMode() == GMM_PIXELS ? "pixels" : "relative";
}

void CmdMetricsMode::doSet(StringInterface* target, const std::string& value) const
{
    // Only the exact word "pixels" selects pixel metrics. Switching to pixels reinterprets the
    // existing relative values as pixel counts, so position values set earlier change meaning.
    element(target)->setMetricsMode(value == "pixels" ? GMM_PIXELS : GMM_RELATIVE);
}

std::string CmdHorizontalAlign::doGet(const StringInterface* target) const
{
    // GHA_CENTER and any value outside the three constants both read back as "center".
    switch (element(target)->getHorizontalAlignment()) {
    case GHA_LEFT:
        return "left";
    case GHA_RIGHT:
        return "right";
    default:
        return "center";
    }
}

void CmdHorizontalAlign::doSet(StringInterface* target, const std::string& value) const
{
    // Any word other than "left" or "right", including an empty one, gives GHA_CENTER.
    element(target)->setHorizontalAlignment(value == "left" ? GHA_LEFT
            : value == "right"                              ? GHA_RIGHT
                                                            : GHA_CENTER);
}

std::string CmdVerticalAlign::doGet(const StringInterface* target) const
{
    switch (element(target)->getVerticalAlignment()) {
    case GVA_TOP:
        return "top";
    case GVA_BOTTOM:
        return "bottom";
    default:
        return "center";
    }
}

void CmdVerticalAlign::doSet(StringInterface* target, const std::string& value) const
{
    // Any word other than "top" or "bottom", including an empty one, gives GVA_CENTER.
    element(target)->setVerticalAlignment(value == "top" ? GVA_TOP
            : value == "bottom"                          ? GVA_BOTTOM
                                                         : GVA_CENTER);
}

std::string CmdToolTip::doGet(const StringInterface* target) const
{
    return wideToString(element(target)->getToolTip());
}

void CmdToolTip::doSet(StringInterface* target, const std::string& value) const
{
    element(target)->setToolTip(stringToWide(value));
}

std::string CmdVisible::doGet(const StringInterface* target) const
{
    // isVisible also requires every ancestor to be visible and the overlay to be shown. So after
    // setting "true" this can still read "false" while a parent is hidden.
    return boolToString(element(target)->isVisible());
}

void CmdVisible::doSet(StringInterface* target, const std::string& value) const
{
    // The virtual show and hide are called rather than the flag being set directly, so subclass
    // overrides run. Words other than "true" and "false" are ignored.
    if (value == "true") {
        element(target)->show();
    } else if (value == "false") {
        element(target)->hide();
    }
}

std::string CmdEvTransparent::doGet(const StringInterface* target) const
{
    return boolToString(element(target)->isEventTransparent());
}

void CmdEvTransparent::doSet(StringInterface* target, const std::string& value) const
{
    if (value == "true" || value == "false") {
        // The flag is written directly, so no virtual hook runs. Picking that asks to skip
        // transparent elements stops considering this element at once.
        element(target)->setFlag(GEF_EVENT_TRANSPARENT, value == "true");
    }
}

std::string CmdEnable::doGet(const StringInterface* target) const
{
    return boolToString(element(target)->isEnabled());
}

void CmdEnable::doSet(StringInterface* target, const std::string& value) const
{
    if (value == "true" || value == "false") {
        // Goes through the virtual setEnabled so subclasses can react. Any other word leaves the
        // element unchanged.
        element(target)->setEnabled(value == "true");
    }
}

std::string CmdToolTipType::doGet(const StringInterface* target) const
{
    switch (element(target)->getToolTipType()) {
    case TT_FREE:
        return "free";
    case TT_RIGHT:
        return "right";
    default:
        // A type outside TT_FREE and TT_RIGHT reads back as an empty string.
        return std::string();
    }
}

void CmdToolTipType::doSet(StringInterface* target, const std::string& value) const
{
    // Every word but "right" selects TT_FREE.
    element(target)->setToolTipType(value == "right" ? TT_RIGHT : TT_FREE);
}

std::string CmdContainsRadius::doGet(const StringInterface* target) const
{
    return floatToText(element(target)->getContainRadius());
}

void CmdContainsRadius::doSet(StringInterface* target, const std::string& value) const
{
    // A value above 0 makes contains() test the circle of the element's width instead of its
    // rectangle. The default of -1 keeps the rectangle test.
    element(target)->setContainRadius(stringToFloat(value));
}

std::string CmdOffsByPress::doGet(const StringInterface* target) const
{
    return boolToString(element(target)->testFlag(GEF_OFFSET_BY_PRESS));
}

void CmdOffsByPress::doSet(StringInterface* target, const std::string& value) const
{
    // Unlike "visible" and "enable", every value is passed to stringToBool rather than being
    // matched against "true" and "false".
    element(target)->setFlag(GEF_OFFSET_BY_PRESS, stringToBool(value));
}

std::string CmdSndFx::doGet(const StringInterface* target) const
{
    // Gives each entry as name|key| in name order, and an empty string when the table is empty.
    return element(target)->getSoundTableText();
}

void CmdSndFx::doSet(StringInterface* target, const std::string& value) const
{
    // Pairs of event name and sound key; an odd count changes nothing.
    std::vector<std::string> parts = split(value, "|");
    // Fewer than two parts also covers an empty value. For example, "press|click|enter|hover"
    // splits into four parts and sets two sounds.
    if (parts.size() < 2 || parts.size() % 2 != 0) {
        return;
    }
    for (size_t i = 0; i < parts.size(); i += 2) {
        // Pairs are applied in order; entries for names that are not mentioned stay as they are.
        element(target)->setSound(parts[i], parts[i + 1]);
    }
}

} // namespace gui_elements::GuiElementCommands
