/*
 * Keeps a text area child and a scroll bar child, both built from templates, in step with each
 * other. The template setters destroy the old child before building the new one. layoutChildren
 * and each scroll call end in updateScrollBar, which hides the bar when the text fits, narrows the
 * text area when it does not, and pushes line count, first line and page size into the bar. Bar
 * moves arrive in scrollPerformed, which scrolls the text. The wheel listener is hooked to the
 * text area and pointed at the bar.
 */
#include "gui_elements/widgets/CMultiStringGuiElement.h"

#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/text/TextAreaGuiElement.h"
#include "gui_elements/widgets/ScrollBarGuiElement.h"

namespace gui_elements {

const char* const CMultiStringGuiElement::TypeName = "MultiString";

CMultiStringGuiElement::CMultiStringGuiElement(const std::string& name)
    : CContainerHelper(name)
    , m_wheelListener(std::make_unique<CScrollBarMotionListener>())
{
    m_typeName = TypeName;
    createWidgetDictionary("CMultiStringGuiElement");
}

CMultiStringGuiElement::~CMultiStringGuiElement()
{
    // The bar is cast dynamically here because a bar template may have made an element of another
    // type.
    if (m_textArea != nullptr) {
        m_textArea->removeMouseMotionListener(m_wheelListener.get());
    }
    if (auto* bar = dynamic_cast<ScrollBarGuiElement*>(m_scrollBar)) {
        bar->removeScrollListener(this);
    }
    m_wheelListener->attachTo(nullptr);
}

void CMultiStringGuiElement::addParameters(ParamDictionary& dictionary)
{
    static const CCmdString<CMultiStringGuiElement> cmdScrollBar(
        &CMultiStringGuiElement::getScrollBarTemplate, &CMultiStringGuiElement::setScrollBarTemplate);
    static const CCmdString<CMultiStringGuiElement> cmdTextArea(
        &CMultiStringGuiElement::getTextAreaTemplate, &CMultiStringGuiElement::setTextAreaTemplate);
    dictionary.addParameter(
        ParameterDef { "scroll_bar", "Scroll bar template name", PT_STRING }, &cmdScrollBar);
    dictionary.addParameter(ParameterDef { "text_area", "Text area template name", PT_STRING }, &cmdTextArea);
}

bool CMultiStringGuiElement::isScrollBarType() const
{
    // Guards every static_cast of m_scrollBar below: a bar of another type is only laid out, never
    // listened to.
    return m_scrollBar != nullptr && m_scrollBar->getTypeName() == ScrollBarGuiElement::TypeName;
}

void CMultiStringGuiElement::dropTextArea()
{
    if (m_textArea == nullptr) {
        return;
    }
    // The member is cleared and the wheel listener taken off before the child is destroyed, so
    // neither refers to a destroyed element.
    TextAreaGuiElement* old = m_textArea;
    m_textArea = nullptr;
    old->removeMouseMotionListener(m_wheelListener.get());
    destroyWidgetChild(old, this);
}

void CMultiStringGuiElement::dropScrollBar()
{
    m_wheelListener->attachTo(nullptr);
    if (m_scrollBar == nullptr) {
        return;
    }
    GuiElement* old = m_scrollBar;
    if (isScrollBarType()) {
        static_cast<ScrollBarGuiElement*>(old)->removeScrollListener(this);
    }
    m_scrollBar = nullptr;
    destroyWidgetChild(old, this);
}

void CMultiStringGuiElement::setTextAreaTemplate(const std::string& name)
{
    // A template element only records the name and builds no child.
    m_textAreaTemplate = name;
    if (isTemplate()) {
        return;
    }
    dropTextArea();
    GuiElement* created = createWidgetChild(this, name, "", "textArea", this);
    m_textArea = dynamic_cast<TextAreaGuiElement*>(created);
    if (m_textArea == nullptr) {
        // Only a text area can show the text.
        destroyWidgetChild(created, this);
        return;
    }
    m_textArea->setPosition(0.0f, 0.0f);
    // Pushes the stored text into the new area, so a text given before the area existed is shown.
    setCaption(m_caption);
    m_textArea->addMouseMotionListener(m_wheelListener.get());
}

void CMultiStringGuiElement::setScrollBarTemplate(const std::string& name)
{
    m_scrollBarTemplate = name;
    if (isTemplate()) {
        return;
    }
    dropScrollBar();
    m_scrollBar = createWidgetChild(this, name, "", "scrollBar", this);
    if (m_scrollBar == nullptr) {
        return;
    }
    if (isScrollBarType()) {
        static_cast<ScrollBarGuiElement*>(m_scrollBar)->addScrollListener(this);
    }
    updateScrollBar();
    // A bar of another type is laid out but never scrolls the text.
    m_wheelListener->attachTo(isScrollBarType() ? static_cast<ScrollBarGuiElement*>(m_scrollBar) : nullptr);
}

void CMultiStringGuiElement::setCaption(const WString& caption)
{
    if (m_textArea != nullptr) {
        m_textArea->setCaption(caption);
        m_textArea->setWidth(getWidth());
    }
    m_caption = caption;
    if (m_textArea != nullptr) {
        // A new text always starts at its first line.
        m_textArea->firstVisibleLine = 0;
        m_textArea->refreshText();
    }
    runLayout();
}

WString CMultiStringGuiElement::getCaption() const
{
    return m_textArea != nullptr ? m_textArea->getCaption() : m_caption;
}

void CMultiStringGuiElement::setFirstVisibleLine(int32_t line)
{
    if (m_textArea == nullptr || line > m_textArea->getScrollRange() || line < 0) {
        return;
    }
    m_textArea->firstVisibleLine = line;
    m_textArea->refreshText();
}

void CMultiStringGuiElement::updateScrollBar()
{
    if (m_textArea == nullptr || m_scrollBar == nullptr) {
        return;
    }
    // A scroll range of 0 means all lines are on view, so the bar is hidden and the text takes the
    // full width; otherwise the text gives up the bar's width plus 1.
    if (m_textArea->getScrollRange() == 0) {
        m_textArea->setWidth(getWidth());
        m_textArea->_update();
        m_scrollBar->hide();
    } else {
        m_textArea->setWidth(getWidth() - m_scrollBar->getWidth() - 1.0f);
        m_textArea->_update();
        m_scrollBar->show();
    }
    m_scrollPosition = m_textArea->firstVisibleLine;
    if (isScrollBarType()) {
        // Page is the number of lines on view: 30 lines with a scroll range of 20 give the bar
        // range 30 and page 10. Negative values are clamped to 0 before the unsigned casts.
        const int32_t total = m_textArea->getTotalLines();
        const int32_t page = total - m_textArea->getScrollRange();
        static_cast<ScrollBarGuiElement*>(m_scrollBar)
            ->setRange(static_cast<uint32_t>(std::max(total, 0)),
                static_cast<uint32_t>(std::max(m_scrollPosition, 0)),
                static_cast<uint32_t>(std::max(page, 0)));
    }
}

void CMultiStringGuiElement::layoutChildren()
{
    if (m_scrollBar != nullptr) {
        m_scrollBar->setHeight(getHeight());
        m_scrollBar->setPosition(getWidth() - m_scrollBar->getWidth(), 0.0f);
    }
    // Runs before the text area is sized, so the bar visibility it sets decides the width reserved
    // below.
    updateScrollBar();
    if (m_textArea != nullptr) {
        const bool barShown = m_scrollBar != nullptr && m_scrollBar->testFlag(GEF_VISIBLE);
        const float reserve = barShown ? m_scrollBar->getWidth() + 1.0f : 0.0f;
        m_textArea->setDimensions(getWidth() - reserve, getHeight());
        m_textArea->_update();
    }
}

void CMultiStringGuiElement::scrollPerformed(ScrollEvent* event)
{
    if (event == nullptr || m_textArea == nullptr) {
        return;
    }
    // A value one above or below the last synced position is one step of one line, stopped at
    // either end; any other value is a jump.
    const auto p = static_cast<int64_t>(event->value);
    const int32_t first = m_textArea->firstVisibleLine;
    if (p == m_scrollPosition + 1LL) {
        if (first < m_textArea->getScrollRange()) {
            setFirstVisibleLine(first + 1);
        }
    } else if (p == m_scrollPosition - 1LL) {
        if (first != 0) {
            setFirstVisibleLine(first - 1);
        }
    } else if (event->range != 0) {
        // A jump: the same share of the text as of the bar. A range of 0 has no share.
        const uint32_t total = static_cast<uint32_t>(std::max(m_textArea->getTotalLines(), 0));
        const uint64_t line = static_cast<uint64_t>(total) * event->value / event->range;
        if (line <= static_cast<uint64_t>(std::max(m_textArea->getScrollRange(), 0))) {
            m_textArea->firstVisibleLine = static_cast<int32_t>(line);
            m_textArea->refreshText();
        }
    }
    // Syncs the bar back to the line actually shown, also after an ignored jump or a step at
    // either end.
    updateScrollBar();
}

void CMultiStringGuiElement::destroyChildren()
{
    // The own children go first so their members are cleared and listeners removed before the base
    // destroys the rest.
    dropTextArea();
    dropScrollBar();
    CContainerHelper::destroyChildren();
}

} // namespace gui_elements
