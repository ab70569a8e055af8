/*
 * Implements the pieces that a hypertext panel lays out: text runs, pictures, tab gaps and line
 * breaks, each read from its XML element. Text and picture widgets create a GUI element through
 * GuiManager under a generated name in the instances map. They attach it to the owning
 * HyperTextGuiElement and keep it hidden until show. Layout moves a pen: each advance either moves
 * x past the widget or starts a new line and returns true. The base class destroys the element by
 * name when the widget goes.
 */
#include "gui_elements/hypertext/HTBaseWidget.h"

#include "foundation/log/Log.h"
#include "foundation/math/Color.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"
#include "foundation/xml/XmlValues.h"
#include "gui_elements/hypertext/HyperTextGuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/text/TextAreaGuiElement.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace gui_elements::ht_elem {

namespace {

// The attribute's text, or the default with a warning when it is missing.
std::string requiredAttribute(
    const TiXmlElement* xml, const char* widget, const char* attribute, const std::string& defaultValue)
{
    std::string value;
    if (!xmlFindAttribute(xml, attribute, value)) {
        logWarning("hypertext: a %s has no \"%s\"; it takes \"%s\"", widget, attribute, defaultValue.c_str());
        return defaultValue;
    }
    return value;
}

// The reference is optional: most words link nowhere.
std::string optionalAttribute(const TiXmlElement* xml, const char* attribute)
{
    return xmlGetAttribute(xml, attribute, std::string());
}

// A whole-pixel size from a number text: truncated, and 0 for what is no
// number or lies outside an int.
int32_t pixelSize(const std::string& text)
{
    // Truncates toward zero, so "12.9" gives 12 and "-3.5" gives -3. The range check keeps the
    // cast to int32_t defined for huge or infinite values.
    const double value = std::trunc(xmlTextToDouble(text, 0.0));
    if (!std::isfinite(value) || value < std::numeric_limits<int32_t>::min()
        || value > std::numeric_limits<int32_t>::max()) {
        return 0;
    }
    return static_cast<int32_t>(value);
}

GuiManager* manager()
{
    return GuiManager::getInstance();
}

} // namespace

HTBaseWidget::~HTBaseWidget()
{
    // The element is destroyed by its name in the instances map; with no manager only the pointer
    // is dropped.
    if (element != nullptr && manager() != nullptr) {
        manager()->destroyElement(element->getName(), ElementMap::Instances);
    }
    element = nullptr;
}

void HTBaseWidget::show()
{
    if (element != nullptr) {
        element->show();
    }
}

void HTBaseWidget::hide()
{
    if (element != nullptr) {
        element->hide();
    }
}

void HTBaseWidget::releaseElement()
{
    if (element != nullptr && manager() != nullptr) {
        manager()->destroyElement(element->getName(), ElementMap::Instances);
    }
    element = nullptr;
}

float HTBaseWidget::panelWidth(const HyperTextGuiElement* owner) const
{
    // The parent is normally the owner the element was attached to. Without either the width is 0,
    // and advance then breaks the line before every widget.
    if (element != nullptr && element->getParent() != nullptr) {
        return element->getParent()->getWidth();
    }
    return owner != nullptr ? owner->getWidth() : 0.0f;
}

HTTextWidget::~HTTextWidget()
{
    // Runs before the base destructor destroys the element, so the listener is removed while the
    // element still exists.
    if (element != nullptr && listenerAttached) {
        element->removeMouseListener(mouseListener);
    }
}

void HTTextWidget::init(const std::string& widgetName, const WString& widgetText, const std::string& fontName,
    const std::string& widgetReference, uint32_t argb, int32_t widgetIndent, const std::string& shadowText,
    HyperTextGuiElement* panel, MouseListener* listener)
{
    name = widgetName;
    text = widgetText;
    font = fontName;
    colour = argb;
    indent = widgetIndent;
    shadow = shadowText;
    owner = panel;
    mouseListener = listener;
    refresh();
    setReference(widgetReference);
}

void HTTextWidget::refresh()
{
    // The element is made once; later calls only update font, text, colour and shadow.
    if (element == nullptr && manager() != nullptr) {
        element = manager()->createAndRegisterElement(
            "HTTextWidget_" + generateUniqueName(), TextAreaGuiElement::TypeName, ElementMap::Instances);
        if (element != nullptr) {
            element->setMetricsMode(GMM_PIXELS);
            if (owner != nullptr) {
                owner->attachWidgetElement(element);
            }
        }
    }
    if (element == nullptr) {
        return;
    }
    auto* area = static_cast<TextAreaGuiElement*>(element);
    if (area->getFontName() != font) {
        area->setFontName(font);
    }
    area->setTextAndColour(text, colorFromARGB(colour), width, height);
    applyShadow();
    element->setDimensions(width, height);
    // Each refresh hides the element again, and show makes it visible.
    element->hide();
}

void HTTextWidget::applyShadow()
{
    auto* area = static_cast<TextAreaGuiElement*>(element);
    if (shadow.empty()) {
        area->setShadow(Color { 1.0f, 1.0f, 1.0f, 1.0f }, Vector3 { 0.0f, 0.0f, 0.0f }, false);
        return;
    }
    // The text is colour, "|", offset: "0 0 0 1|1 1 0" gives the colour 0 0 0 1 and the offset 1 1
    // 0.
    const size_t bar = shadow.find('|');
    if (bar == std::string::npos) {
        logWarning(
            "hypertext: the shadow \"%s\" has no \"|\" between colour and offset; no shadow", shadow.c_str());
        area->setShadow(Color { 1.0f, 1.0f, 1.0f, 1.0f }, Vector3 { 0.0f, 0.0f, 0.0f }, false);
        return;
    }
    const std::string colourText = shadow.substr(0, bar);
    const std::string offsetText = shadow.substr(bar + 1);
    // A wrong count only warns; the shadow is still switched on with whatever the converters read.
    if (split(colourText, " \t\n").size() != 4 || split(offsetText, " \t\n").size() != 3) {
        // The converters give black and no offset for what they cannot read.
        logWarning("hypertext: the shadow \"%s\" wants four colour and three offset numbers", shadow.c_str());
    }
    area->setShadow(stringToColor(colourText), stringToVector3(offsetText), true);
}

void HTTextWidget::setText(const WString& newText)
{
    text = newText;
    if (element == nullptr) {
        return;
    }
    // Puts the element back under the owner if it was moved elsewhere, before it is measured.
    if (owner != nullptr && element->getParent() != owner) {
        owner->attachWidgetElement(element);
    }
    auto* area = static_cast<TextAreaGuiElement*>(element);
    float w = 0.0f;
    float h = 0.0f;
    // The measured size becomes the widget's width and height, which advance uses for wrapping.
    area->layoutText(text, w, h);
    area->setCaption(text);
    width = w;
    height = h;
    element->setDimensions(w, h);
}

void HTTextWidget::setReference(const std::string& newReference)
{
    // The listener is attached once and only for a non-empty reference; clearing the reference
    // later does not detach it.
    if (element != nullptr && mouseListener != nullptr && !listenerAttached && !newReference.empty()) {
        element->addMouseListener(mouseListener);
        listenerAttached = true;
    }
    reference = newReference;
}

void HTTextWidget::restoreColour()
{
    if (element == nullptr) {
        return;
    }
    if (owner != nullptr && element->getParent() != owner) {
        owner->attachWidgetElement(element);
    }
    element->setColour(colorFromARGB(colour));
}

bool HTTextWidget::advance(float& x, float& y, float& lineHeight)
{
    // lineHeight grows before the check, so the line this widget ends still counts this widget's
    // height.
    lineHeight = std::max(lineHeight, height);
    // With a 200-pixel panel, x 150 and width 60, the sum 210 reaches 200. x goes to 0 and y grows
    // by the line height, without adding this widget's width.
    if (width + x >= panelWidth(owner)) {
        x = 0.0f;
        y += lineHeight;
        return true;
    }
    // At or before kLineStart the pen jumps to the indent: indent 20 and width 50 leave x at 70.
    if (x <= HyperTextGuiElement::kLineStart) {
        x = static_cast<float>(indent);
    }
    x += width;
    return false;
}

bool HTTextWidget::loadFromXml(const TiXmlElement* xml, HyperTextGuiElement* panel, MouseListener* listener)
{
    // name, indent and shadow keep their current values; only text, font, reference and colour
    // come from the XML.
    text = stringToWide(requiredAttribute(xml, "text", "value", ""));
    font = requiredAttribute(xml, "text", "font", HyperTextGuiElement::kDefaultFont);
    reference = optionalAttribute(xml, "reference");
    const std::string colourText = requiredAttribute(xml, "text", "col", "FFFFFFFF");
    char* end = nullptr;
    // Read as hexadecimal, so "FF00FF00" gives 0xFF00FF00 and "FFzz" stops at "z", giving 0xFF. No
    // hex digit, or a value above 0xFFFFFFFF, turns white.
    const unsigned long value = std::strtoul(colourText.c_str(), &end, 16);
    if (end == colourText.c_str() || value > 0xFFFFFFFFul) {
        logWarning("hypertext: a text's colour \"%s\" is no ARGB number; it is white", colourText.c_str());
        colour = kWhite;
    } else {
        colour = static_cast<uint32_t>(value);
    }
    owner = panel;
    mouseListener = listener;
    refresh();
    return true;
}

bool HTPicWidget::advance(float& x, float& y, float& lineHeight)
{
    lineHeight = std::max(lineHeight, height);
    if (width + x >= panelWidth(owner)) {
        x = 0.0f;
        y += lineHeight;
        return true;
    }
    x += width;
    return false;
}

HTPicWidget::~HTPicWidget()
{
    // m_listener is set only when init attached it, so only then is it removed.
    if (element != nullptr && m_listener != nullptr) {
        element->removeMouseListener(m_listener);
    }
}

void HTPicWidget::init(const std::string& widgetName, const std::string& materialName,
    const std::string& widgetReference, int32_t w, int32_t h, HyperTextGuiElement* panel,
    MouseListener* listener)
{
    name = widgetName;
    material = materialName;
    reference = widgetReference;
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    owner = panel;
    // The element and its listener are set up only on the first init; later calls update size and
    // material.
    if (element == nullptr && manager() != nullptr) {
        element = manager()->createAndRegisterElement(
            "HTPicWidget_" + generateUniqueName(), "Panel", ElementMap::Instances);
        if (element != nullptr) {
            element->setMetricsMode(GMM_PIXELS);
            if (owner != nullptr) {
                owner->attachWidgetElement(element);
            }
            if (!reference.empty() && listener != nullptr) {
                element->addMouseListener(listener);
                m_listener = listener;
            }
        }
    }
    if (element == nullptr) {
        return;
    }
    element->setDimensions(width, height);
    element->setMaterialName(material);
    element->hide();
}

bool HTPicWidget::loadFromXml(const TiXmlElement* xml, HyperTextGuiElement* panel, MouseListener* listener)
{
    const int32_t w = pixelSize(requiredAttribute(xml, "picture", "w", "0"));
    const int32_t h = pixelSize(requiredAttribute(xml, "picture", "h", "0"));
    const std::string ref = optionalAttribute(xml, "reference");
    const std::string mat = requiredAttribute(xml, "picture", "mat", "");
    // The widget gets an empty name; the GUI element's own name is generated in init.
    init("", mat, ref, w, h, panel, listener);
    return true;
}

HTTabWidget::~HTTabWidget() = default;

void HTTabWidget::init(float gap, HyperTextGuiElement* panel)
{
    // The gap is both the tab's offset and the width it moves the pen.
    offset = gap;
    width = gap;
    owner = panel;
}

bool HTTabWidget::advance(float& x, float& y, float& lineHeight)
{
    // Tabs compare against the owner's width rather than the element's parent, and leave the line
    // height unchanged.
    if (width + x >= (owner != nullptr ? owner->getWidth() : 0.0f)) {
        x = 0.0f;
        y += lineHeight;
        return true;
    }
    x += width;
    return false;
}

bool HTTabWidget::loadFromXml(const TiXmlElement* xml, HyperTextGuiElement* panel, MouseListener*)
{
    const double gap = xmlTextToDouble(requiredAttribute(xml, "tab", "offset", "0"), 0.0);
    init(std::isfinite(gap) ? static_cast<float>(gap) : 0.0f, panel);
    return true;
}

HTCarretReturnWidget::~HTCarretReturnWidget() = default;

bool HTCarretReturnWidget::advance(float& x, float& y, float& lineHeight)
{
    // A carriage return always starts a new line; the minimum height makes even an empty line move
    // y down.
    lineHeight = std::max(lineHeight, kMinLineHeight);
    x = 0.0f;
    y += lineHeight;
    return true;
}

bool HTCarretReturnWidget::loadFromXml(const TiXmlElement*, HyperTextGuiElement*, MouseListener*)
{
    return true;
}

} // namespace gui_elements::ht_elem
