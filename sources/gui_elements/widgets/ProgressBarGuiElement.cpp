/*
 * Draws a progress bar inside a bordered panel from two optional parts made from templates: a
 * progress part that fills a share of the inside and a text part that covers the whole bar as a
 * label. The template setters make the parts; setProgress stores the fraction and updateProgress
 * sizes the progress part to it within the margins, filling from the left when horizontal and from
 * the bottom otherwise. The margin and orientation setters recompute the part, and the dictionary
 * commands below reach all of this through the parameter names.
 */
#include "gui_elements/widgets/ProgressBarGuiElement.h"

#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gui_elements {

const char* const ProgressBarGuiElement::TypeName = "ProgressBar";

namespace {

constexpr float kDefaultMargin = 2.0f;
// An unfinished caller never shows the bar full.
constexpr float kMostUnlessFull = 0.95f;

ProgressBarGuiElement* bar(StringInterface* target)
{
    // These commands are registered only in this class's dictionary, so the target is taken to be
    // a progress bar.
    return static_cast<ProgressBarGuiElement*>(target);
}

const ProgressBarGuiElement* bar(const StringInterface* target)
{
    return static_cast<const ProgressBarGuiElement*>(target);
}

} // namespace

class ProgressBarGuiElement::CmdTextElement final : public CCmdString<ProgressBarGuiElement> {
public:
    CmdTextElement()
        : CCmdString(&ProgressBarGuiElement::getTextTemplate, &ProgressBarGuiElement::setTextTemplate)
    {
    }
};

class ProgressBarGuiElement::CmdProgressElement final : public CCmdString<ProgressBarGuiElement> {
public:
    CmdProgressElement()
        : CCmdString(&ProgressBarGuiElement::getProgressTemplate, &ProgressBarGuiElement::setProgressTemplate)
    {
    }
};

class ProgressBarGuiElement::CmdPosition final : public ParamCommand {
public:
    std::string doGet(const StringInterface* target) const override
    {
        // The margins as "x y", the form doSet reads back.
        return floatToText(bar(target)->getMarginX()) + " " + floatToText(bar(target)->getMarginY());
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        std::vector<std::string> parts = split(value, " ");
        // Empty pieces from doubled blanks are dropped: "5  3" gives 5 and 3, "5" gives 5 and the
        // default 2.
        parts.erase(std::remove(parts.begin(), parts.end(), std::string()), parts.end());
        const float x = parts.size() > 0 ? stringToFloat(parts[0]) : kDefaultMargin;
        const float y = parts.size() > 1 ? stringToFloat(parts[1]) : kDefaultMargin;
        bar(target)->setMargins(x, y);
    }
};

class ProgressBarGuiElement::CmdHorizontal final : public CCmdBool<ProgressBarGuiElement> {
public:
    CmdHorizontal()
        : CCmdBool(&ProgressBarGuiElement::isHorizontal, &ProgressBarGuiElement::setHorizontal)
    {
    }
};

ProgressBarGuiElement::ProgressBarGuiElement(const std::string& name)
    : CContainerHelper<BorderPanelGuiElement>(name)
{
    m_typeName = TypeName;
    if (createParamDictionary("ProgressBarGuiElement")) {
        ProgressBarGuiElement::addBaseParameters();
    }
}

ProgressBarGuiElement::~ProgressBarGuiElement() = default;

void ProgressBarGuiElement::addBaseParameters()
{
    // Static, so the addresses handed to the dictionary stay valid for every instance.
    static const CmdTextElement cmdTextElement;
    static const CmdProgressElement cmdProgressElement;
    static const CmdPosition cmdPosition;
    static const CmdHorizontal cmdHorizontal;

    BorderPanelGuiElement::addBaseParameters();
    ParamDictionary* dictionary = getParamDictionary();
    if (dictionary == nullptr) {
        return;
    }
    // "d_position" takes the margins as "x y".
    dictionary->addParameters({
        { "text_element", "Template for text element.", PT_STRING, &cmdTextElement },
        { "progress_element", "Template for progress element.", PT_STRING, &cmdProgressElement },
        { "d_position", "Template for progress element.", PT_STRING, &cmdPosition },
        { "horizontal", "Template for progress element.", PT_STRING, &cmdHorizontal },
    });
}

void ProgressBarGuiElement::destroyChildren()
{
    // Both pointers are cleared before the parts are destroyed, so updateProgress and setText see
    // no part.
    GuiElement* progress = m_progressPart;
    GuiElement* text = m_textPart;
    m_progressPart = nullptr;
    m_textPart = nullptr;
    GuiContainer::destroyWidgetChild(progress, this);
    GuiContainer::destroyWidgetChild(text, this);
    CContainerHelper<BorderPanelGuiElement>::destroyChildren();
}

void ProgressBarGuiElement::setProgress(float value, bool add, bool allowFull)
{
    // With add, the value is an increment: 0.5 plus 0.3 gives 0.8.
    const float wanted = add ? m_fraction + value : value;
    // Checked before the clamp, since std::clamp lets NaN through and the bar would be sized by
    // it.
    if (std::isnan(wanted)) {
        logWarning("progress bar \"%s\": a progress that is not a number is ignored", m_name.c_str());
        return;
    }
    m_fraction = std::clamp(wanted, 0.0f, 1.0f);
    // Example: 0.99 or 1.2 without allowFull ends at 0.95; 0.99 with it stays 0.99 and 1.2 becomes
    // 1.
    if (m_fraction > kMostUnlessFull && !allowFull) {
        m_fraction = kMostUnlessFull;
    }
    updateProgress();
}

void ProgressBarGuiElement::updateProgress()
{
    if (m_progressPart == nullptr) {
        return;
    }
    const float width = getWidth();
    const float height = getHeight();
    if (m_horizontal) {
        // Example: width 100, margins 2 and fraction 0.5 give a part 48 wide at x 2.
        m_progressPart->setDimensions((width - 2.0f * m_marginX) * m_fraction, height - 2.0f * m_marginY);
        m_progressPart->setPosition(m_marginX, m_marginY);
        return;
    }
    // Fills from the bottom: height 50, margins 2 and fraction 0.25 give 11.5 tall at y 36.5.
    const float partHeight = (height - 2.0f * m_marginY) * m_fraction;
    m_progressPart->setDimensions(width - 2.0f * m_marginX, partHeight);
    m_progressPart->setPosition(m_marginX, height - m_marginY - partHeight);
}

void ProgressBarGuiElement::setText(const WString& text)
{
    if (m_textPart == nullptr) {
        return;
    }
    // The label takes the bar's current size before its caption, as the bar may have been resized
    // since the label was made.
    m_textPart->setDimensions(getWidth(), getHeight());
    m_textPart->setCaption(text);
}

void ProgressBarGuiElement::setTextTemplate(const std::string& name)
{
    // An empty name keeps both the existing part and the stored template name.
    if (name.empty()) {
        return;
    }
    m_textTemplate = name;
    if (m_textPart != nullptr) {
        GuiElement* old = m_textPart;
        m_textPart = nullptr;
        GuiContainer::destroyWidgetChild(old, this);
    }
    m_textPart = GuiContainer::createWidgetChild(this, name, "", "TextPart", this);
    if (m_textPart == nullptr) {
        return;
    }
    // The label has no background of its own.
    m_textPart->setMaterialName("");
    m_textPart->setDimensions(getWidth(), getHeight());
    m_textPart->setPosition(0.0f, 0.0f);
    // A vertical bar hides its label.
    if (!m_horizontal) {
        m_textPart->hide();
    }
}

void ProgressBarGuiElement::setProgressTemplate(const std::string& name)
{
    if (name.empty()) {
        return;
    }
    m_progressTemplate = name;
    if (m_progressPart != nullptr) {
        GuiElement* old = m_progressPart;
        m_progressPart = nullptr;
        GuiContainer::destroyWidgetChild(old, this);
    }
    m_progressPart = GuiContainer::createWidgetChild(this, name, "", "ProgressPart", this);
    if (m_progressPart == nullptr) {
        return;
    }
    // The progress part takes the bar's own event transparency.
    m_progressPart->setFlag(GEF_EVENT_TRANSPARENT, isEventTransparent());
    updateProgress();
    if (m_textPart != nullptr) {
        // Added again, the label comes in front of the new progress part.
        removeChild(m_textPart->getName());
        addChild(m_textPart);
    }
}

void ProgressBarGuiElement::setMargins(float x, float y)
{
    m_marginX = x;
    m_marginY = y;
    updateProgress();
}

void ProgressBarGuiElement::setHorizontal(bool horizontal)
{
    m_horizontal = horizontal;
    updateProgress();
}

} // namespace gui_elements
