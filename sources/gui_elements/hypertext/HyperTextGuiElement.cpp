/*
 * Keeps a flow of word, picture, gap and line-break widgets and turns it into lines of a panel
 * with an optional scroll bar. Widgets come from per-type pools through takeFromPool and go back
 * through releaseWidget, so their elements stay children of the panel and are only hidden.
 * updateLayout splits text runs into words, calls breakLines to fill m_lines and set contentHeight
 * and the bar's range, then placeLine positions what fits. m_lines holds raw pointers into
 * m_widgets, so each place that empties or rebuilds m_widgets clears or refills m_lines. Mouse
 * events from word elements are mapped back to widgets to highlight references and send action
 * events.
 */
#include "gui_elements/hypertext/HyperTextGuiElement.h"

#include "foundation/log/Log.h"
#include "foundation/math/Color.h"
#include "foundation/text/StringUtils.h"
#include "foundation/xml/XmlParse.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/widgets/ScrollBarGuiElement.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace gui_elements {

using ht_elem::HTBaseWidget;
using ht_elem::HTCarretReturnWidget;
using ht_elem::HTPicWidget;
using ht_elem::HTTabWidget;
using ht_elem::HTTextWidget;

const char* const HyperTextGuiElement::TypeName = "HyperTextPanel";
const char* const HyperTextGuiElement::kDefaultFont = "Verdana10";

namespace {

// Capacities only; kReservedPools follows the Pool enum order: text, picture, tab, line break.
constexpr size_t kReservedWidgets = 200;
constexpr size_t kReservedPools[4] = { 100, 20, 10, 20 };

// "true" only; "1" does not count for these two.
class CmdCentering final : public ParamCommand {
public:
    // The pointer to member lets one class serve both h_centering_enabled and v_centering_enabled.
    explicit CmdCentering(bool HyperTextGuiElement::*flag)
        : m_flag(flag)
    {
    }
    std::string doGet(const StringInterface* target) const override
    {
        return static_cast<const HyperTextGuiElement*>(target)->*m_flag ? "true" : "false";
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        // Only the exact string "true" sets the flag; "TRUE", "1" or "yes" all clear it.
        static_cast<HyperTextGuiElement*>(target)->*m_flag = value == "true";
    }

private:
    bool HyperTextGuiElement::*m_flag;
};

// Turns a pixel length into a scroll-bar position: NaN, infinities, zero and negatives give 0, and
// the clamp keeps the cast inside uint32_t. For example 12.9 gives 12 and -3 gives 0.
uint32_t truncToPosition(float value)
{
    if (!std::isfinite(value) || value <= 0.0f) {
        return 0;
    }
    return value >= 4294967040.0f ? 0xFFFFFF00u : static_cast<uint32_t>(value);
}

} // namespace

HyperTextGuiElement::HyperTextGuiElement(const std::string& name)
    : CContainerHelper<BorderPanelGuiElement>(name)
{
    m_typeName = TypeName;
    // The parameters are added only when createParamDictionary returns true.
    if (createParamDictionary("HyperTextGuiElement")) {
        HyperTextGuiElement::addBaseParameters();
    }
    m_widgets.reserve(kReservedWidgets);
    for (size_t i = 0; i < m_pools.size(); ++i) {
        m_pools[i].reserve(kReservedPools[i]);
    }
}

HyperTextGuiElement::~HyperTextGuiElement()
{
    // Widgets go first, while the panel and the wheel listener they refer to still exist.
    deleteAllWidgets();
    if (m_scrollBar != nullptr) {
        m_scrollBar->removeScrollListener(this);
    }
    if (m_wheelListener != nullptr) {
        removeMouseMotionListener(m_wheelListener.get());
        m_wheelListener->attachTo(nullptr);
    }
}

void HyperTextGuiElement::addBaseParameters()
{
    // Static commands are shared by every panel; each holds only member pointers, no panel state.
    static const CCmdString<HyperTextGuiElement> cmdScrollBar(
        &HyperTextGuiElement::getScrollBarTemplate, &HyperTextGuiElement::setScrollBarTemplate);
    static const CmdCentering cmdHCentering(&HyperTextGuiElement::hCenteringEnabled);
    static const CmdCentering cmdVCentering(&HyperTextGuiElement::vCenteringEnabled);

    // Base parameters first, so the panel's own are added to the same dictionary after them.
    BorderPanelGuiElement::addBaseParameters();
    ParamDictionary* dictionary = getParamDictionary();
    if (dictionary == nullptr) {
        return;
    }
    dictionary->addParameter(
        ParameterDef {
            "scroll_bar", "The template name of the scroll bar element to be used to show.", PT_STRING },
        &cmdScrollBar);
    dictionary->addParameter(ParameterDef { "h_centering_enabled", "", PT_STRING }, &cmdHCentering);
    dictionary->addParameter(ParameterDef { "v_centering_enabled", "", PT_STRING }, &cmdVCentering);
}

void HyperTextGuiElement::attachWidgetElement(GuiElement* element)
{
    if (element == nullptr) {
        return;
    }
    // Straight into the child list: renumbering the overlay for every word
    // of a long text would cost the square of its length.
    addChildElement(element);
    // updateLayout checks this flag and renumbers the overlay once.
    m_zOrderStale = true;
}

template <class Widget> std::unique_ptr<Widget> HyperTextGuiElement::takeFromPool(Pool pool)
{
    WidgetList& list = m_pools[pool];
    if (list.empty()) {
        return std::make_unique<Widget>();
    }
    // The static_cast relies on each pool holding only its own type; releaseWidget sorts by
    // dynamic type, so callers must pass the Pool that matches Widget. The most recently released
    // widget is reused first.
    std::unique_ptr<Widget> widget(static_cast<Widget*>(list.back().release()));
    list.pop_back();
    return widget;
}

void HyperTextGuiElement::releaseWidget(std::unique_ptr<HTBaseWidget> widget)
{
    if (widget == nullptr) {
        return;
    }
    // The element stays a child of the panel while pooled; it is only hidden and loses the wheel
    // listener added by splitIntoWords.
    if (widget->element != nullptr) {
        if (m_wheelListener != nullptr) {
            widget->element->removeMouseMotionListener(m_wheelListener.get());
        }
        widget->element->hide();
    }
    HTBaseWidget* raw = widget.get();
    if (auto* text = dynamic_cast<HTTextWidget*>(raw)) {
        // Cleared so a reused word does not look as if it still had the listener attached.
        text->wheelListener = nullptr;
        m_pools[TextPool].push_back(std::move(widget));
    } else if (dynamic_cast<HTPicWidget*>(raw) != nullptr) {
        m_pools[PicturePool].push_back(std::move(widget));
    } else if (dynamic_cast<HTTabWidget*>(raw) != nullptr) {
        m_pools[TabPool].push_back(std::move(widget));
    } else if (dynamic_cast<HTCarretReturnWidget*>(raw) != nullptr) {
        m_pools[LineBreakPool].push_back(std::move(widget));
    } else {
        // A widget of no known type is not pooled: its element leaves the panel and the widget is
        // deleted.
        if (widget->element != nullptr) {
            removeChild(widget->element->getName());
        }
        widget.reset();
    }
}

void HyperTextGuiElement::deleteAllWidgets()
{
    // Lines point into the widget lists, so they are dropped before the widgets are.
    m_lines.clear();
    // The elements leave the panel together: one by one, each would renumber the overlay.
    std::vector<GuiElement*> elements;
    const auto collect = [&](const WidgetList& list) {
        for (const auto& widget : list) {
            if (widget->element == nullptr) {
                continue;
            }
            if (m_wheelListener != nullptr) {
                widget->element->removeMouseMotionListener(m_wheelListener.get());
            }
            elements.push_back(widget->element);
        }
    };
    collect(m_widgets);
    for (const WidgetList& pool : m_pools) {
        collect(pool);
    }
    // The elements leave the panel before the lists are cleared, and clearing deletes the widgets.
    removeChildren(elements);
    m_widgets.clear();
    for (WidgetList& pool : m_pools) {
        pool.clear();
    }
}

void HyperTextGuiElement::destroyChildren()
{
    deleteAllWidgets();
    if (m_scrollBar != nullptr) {
        m_scrollBar->removeScrollListener(this);
    }
    if (m_wheelListener != nullptr) {
        removeMouseMotionListener(m_wheelListener.get());
        m_wheelListener->attachTo(nullptr);
        m_wheelListener.reset();
    }
    // The pointer is nulled before the bar is destroyed, and the scroll listener was removed
    // above.
    if (m_scrollBar != nullptr) {
        GuiElement* scrollBar = m_scrollBar;
        m_scrollBar = nullptr;
        destroyWidgetChild(scrollBar, this);
    }
    // The base call runs last, after widgets and bar are gone.
    CContainerHelper<BorderPanelGuiElement>::destroyChildren();
}

HTTextWidget* HyperTextGuiElement::addText(const std::string& widgetName, const WString& text,
    const std::string& font, const std::string& reference, uint32_t colour, int32_t indent,
    const std::string& shadow)
{
    // An empty text adds nothing and takes nothing from the pool.
    if (text.empty()) {
        return nullptr;
    }
    std::unique_ptr<HTTextWidget> widget = takeFromPool<HTTextWidget>(TextPool);
    // The panel is passed both as owner and as mouse listener, so events from the word's element
    // come back to mouseEntered, mouseExited and mouseClicked here.
    widget->init(widgetName, text, font.empty() ? std::string(kDefaultFont) : font, reference, colour, indent,
        shadow, this, this);
    HTTextWidget* result = widget.get();
    m_widgets.push_back(std::move(widget));
    return result;
}

HTPicWidget* HyperTextGuiElement::addPicture(const std::string& widgetName, const std::string& material,
    const std::string& reference, int32_t width, int32_t height)
{
    std::unique_ptr<HTPicWidget> widget = takeFromPool<HTPicWidget>(PicturePool);
    widget->init(widgetName, material, reference, width, height, this, this);
    HTPicWidget* result = widget.get();
    m_widgets.push_back(std::move(widget));
    return result;
}

HTTabWidget* HyperTextGuiElement::addTab(float offset)
{
    std::unique_ptr<HTTabWidget> widget = takeFromPool<HTTabWidget>(TabPool);
    widget->init(offset, this);
    HTTabWidget* result = widget.get();
    m_widgets.push_back(std::move(widget));
    return result;
}

HTCarretReturnWidget* HyperTextGuiElement::addNewLine()
{
    // A line break has no init; a pooled one is reused as it was.
    std::unique_ptr<HTCarretReturnWidget> widget = takeFromPool<HTCarretReturnWidget>(LineBreakPool);
    HTCarretReturnWidget* result = widget.get();
    m_widgets.push_back(std::move(widget));
    return result;
}

void HyperTextGuiElement::clear()
{
    m_lines.clear();
    // Swapping leaves m_widgets empty while the old widgets are released; the reserve restores the
    // capacity given away by the swap.
    WidgetList widgets;
    widgets.swap(m_widgets);
    m_widgets.reserve(kReservedWidgets);
    for (auto& widget : widgets) {
        if (widget->element != nullptr) {
            // Tooltips are cleared so a pooled element does not carry one into its next use.
            widget->element->setToolTip(WString());
        }
        releaseWidget(std::move(widget));
    }
}

HTBaseWidget* HyperTextGuiElement::findWidget(const std::string& widgetName) const
{
    // Linear search; with duplicate names the earliest widget in the flow wins.
    for (const auto& widget : m_widgets) {
        if (widget->name == widgetName) {
            return widget.get();
        }
    }
    return nullptr;
}

void HyperTextGuiElement::setWidgetText(
    const std::string& reference, const std::string& widgetName, const WString& text, bool clearName)
{
    // Both a missing name and a widget of another type give null here and leave the flow
    // unchanged.
    auto* widget = dynamic_cast<HTTextWidget*>(findWidget(widgetName));
    if (widget == nullptr) {
        return;
    }
    widget->setText(text);
    // An empty reference keeps the widget's current one.
    if (!reference.empty()) {
        widget->setReference(reference);
    }
    if (clearName) {
        widget->name.clear();
    }
}

bool HyperTextGuiElement::loadXml(const char* data, size_t size, const std::string& fileName)
{
    return xmlVisitRootChildren(
        data, size, fileName, [&](const TiXmlElement& child, const std::string& kind, int line) {
            // The child's tag picks the pool; each widget reads its own attributes in loadFromXml.
            std::unique_ptr<HTBaseWidget> widget;
            if (kind == "text") {
                widget = takeFromPool<HTTextWidget>(TextPool);
            } else if (kind == "picture") {
                widget = takeFromPool<HTPicWidget>(PicturePool);
            } else if (kind == "tab") {
                widget = takeFromPool<HTTabWidget>(TabPool);
            } else if (kind == "newline") {
                widget = takeFromPool<HTCarretReturnWidget>(LineBreakPool);
            } else {
                logWarning("hypertext %s: \"%s\" line %d: unknown element \"%s\" skipped", m_name.c_str(),
                    fileName.c_str(), line, kind.c_str());
                return;
            }
            widget->loadFromXml(&child, this, this);
            m_widgets.push_back(std::move(widget));
        });
}

// Cuts a run into words, each keeping its trailing space or no-break space; the last word ends at
// the run's end. For example "ab cd" gives "ab " and "cd", and an empty run gives none. Each word
// is named after its own text and copies the run's font, colour, indent, reference, shadow and
// tooltip.
void HyperTextGuiElement::splitIntoWords(const HTTextWidget& run, WidgetList& out)
{
    WString word;
    const size_t length = run.text.size();
    for (size_t i = 0; i < length; ++i) {
        const WChar c = run.text[i];
        word.push_back(c);
        if (c != u' ' && c != u'\u00A0' && i + 1 != length) {
            continue;
        }
        std::unique_ptr<HTTextWidget> widget = takeFromPool<HTTextWidget>(TextPool);
        widget->init(wideToString(word), word, run.font, run.reference, run.colour, run.indent, run.shadow,
            this, this);
        // Wheel movement over a word then reaches the scroll bar; the field records it for
        // releaseWidget.
        if (m_wheelListener != nullptr && widget->element != nullptr) {
            widget->element->addMouseMotionListener(m_wheelListener.get());
            widget->wheelListener = m_wheelListener.get();
        }
        if (widget->element != nullptr && run.element != nullptr) {
            widget->element->setToolTip(run.element->getToolTip());
        }
        out.push_back(std::move(widget));
        word.clear();
    }
}

void HyperTextGuiElement::updateLayout(bool allowScrollBar)
{
    // Rebuilds the flow: text runs are replaced by their words, in order, and the runs go back to
    // the pool.
    WidgetList flow;
    flow.reserve(std::max(m_widgets.size(), kReservedWidgets));
    WidgetList old;
    old.swap(m_widgets);
    for (auto& widget : old) {
        if (auto* text = dynamic_cast<HTTextWidget*>(widget.get())) {
            if (text->element != nullptr) {
                // The caption wins over the stored text, so text set on the element itself
                // survives the re-split.
                text->text = text->element->getCaption();
            }
            splitIntoWords(*text, flow);
            releaseWidget(std::move(widget));
            continue;
        }
        // Non-text widgets lose their names on each layout, so findWidget no longer finds them
        // afterwards.
        widget->name.clear();
        flow.push_back(std::move(widget));
    }
    m_widgets.swap(flow);

    bool broken = false;
    // A first pass at full width gives contentHeight, which decides whether the bar is needed.
    if (!alwaysShowScrollBar) {
        breakLines();
        broken = true;
    }
    const float panelWidth = getWidth();
    float vOffset = 0.0f;
    if (m_scrollBar != nullptr && (alwaysShowScrollBar || (allowScrollBar && getHeight() < contentHeight))) {
        m_scrollBar->show();
        // With the bar shown, lines are broken again at the width left beside it; the width is
        // restored below.
        setWidth(panelWidth - m_scrollBar->getWidth());
        breakLines();
    } else {
        if (!broken) {
            breakLines();
        }
        if (m_scrollBar != nullptr) {
            m_scrollBar->hide();
        }
        if (vCenteringEnabled) {
            // Only without a bar. For example a panel 200 high with content 120 high gives an
            // offset of 40; content taller than the panel gives a negative offset.
            vOffset = (getHeight() - contentHeight) * 0.5f;
        }
    }
    setWidth(panelWidth);

    float y = 0.0f;
    const float panelHeight = getHeight();
    for (const HyperTextLine& line : m_lines) {
        if (y + line.height < panelHeight) {
            placeLine(line, y, vOffset);
        } else {
            hideLine(line);
        }
        y += line.height;
    }

    if (m_zOrderStale) {
        m_zOrderStale = false;
        if (m_overlay != nullptr) {
            m_overlay->renumberZOrders();
        }
    }

    if (scrollToEndOnLayout && m_scrollBar != nullptr) {
        // Positions are units of kScrollStep pixels: content 560 high in a panel 200 high gives
        // position 36.
        const uint32_t p
            = contentHeight >= panelHeight ? truncToPosition(0.1f * (contentHeight - panelHeight)) : 0;
        const uint32_t count = m_scrollBar->getRange();
        // The selected value is kept below the range; with an empty range nothing is set.
        const uint32_t last = count > 0 ? std::min(p, count - 1) : 0;
        if (count > last) {
            m_scrollBar->setRange(count, last, m_scrollBar->getPage());
        }
        m_scrollBar->ensureVisible(p);
    }
}

// Fills m_lines from the flow. c is the width used on the current line (indent included) and is
// checked before advance; advance itself may also ask for a new line. On a new line the current
// one closes with height h, the pen resets and the widget is advanced again at the start of the
// fresh line.
void HyperTextGuiElement::breakLines()
{
    m_lines.clear();
    const float panelWidth = getWidth();
    float x = 0.0f;
    float y = 0.0f;
    float h = 0.0f;
    float total = 0.0f;
    float c = 0.0f;
    HyperTextLine current;
    for (const auto& owned : m_widgets) {
        HTBaseWidget* w = owned.get();
        // A widget that would reach the panel's width starts a new line without its advance being
        // called first.
        bool newLine = w->width + c >= panelWidth;
        if (!newLine) {
            newLine = w->advance(x, y, h);
        }
        if (newLine) {
            current.height = h;
            total += h;
            m_lines.push_back(std::move(current));
            current = HyperTextLine();
            x = y = h = c = 0.0f;
            w->advance(x, y, h);
        }
        current.widgets.push_back(w);
        // Only a text widget that starts a line adds its indent; placeLine and getCentringOffset
        // use the same rule.
        if (auto* text = dynamic_cast<HTTextWidget*>(w); text != nullptr && c <= kLineStart) {
            c = static_cast<float>(text->indent);
        }
        c += w->width;
    }
    // The last line is always added, so m_lines holds at least one line even for an empty flow.
    current.height = h;
    total += h;
    m_lines.push_back(std::move(current));

    layoutWidth = panelWidth;
    contentHeight = total + 2.0f * h;

    if (m_scrollBar == nullptr) {
        return;
    }
    const float panelHeight = getHeight();
    const uint32_t page = truncToPosition(panelHeight);
    uint32_t count = page;
    if (!m_widgets.empty()) {
        // The range is the page plus one position per kScrollStep pixels of overflow, never below
        // the page: a panel 200 high and content 560 high give 236. An empty flow gets just the
        // page.
        count = std::max(truncToPosition(panelHeight + 0.1f * (contentHeight - panelHeight)), page);
    }
    m_scrollBar->setRange(count, 0, page);
}

void HyperTextGuiElement::placeLine(const HyperTextLine& line, float y, float vOffset)
{
    const float hOffset = getCentringOffset(line);
    float x = 0.0f;
    for (HTBaseWidget* w : line.widgets) {
        if (auto* text = dynamic_cast<HTTextWidget*>(w); text != nullptr && x <= kLineStart) {
            x += static_cast<float>(text->indent);
        }
        if (w->element != nullptr) {
            // Widgets are bottom-aligned in their line: the gap between line and widget height is
            // added before offsetY.
            w->element->setPosition(
                x + w->offsetX + hOffset, y + vOffset + (line.height - w->height) + w->offsetY);
            w->show();
        }
        // Widgets without an element, such as gaps, still move the pen by their width.
        x += w->width;
    }
}

void HyperTextGuiElement::hideLine(const HyperTextLine& line)
{
    for (HTBaseWidget* w : line.widgets) {
        if (w->element != nullptr) {
            w->hide();
        }
    }
}

bool HyperTextGuiElement::barShown() const
{
    return m_scrollBar != nullptr && m_scrollBar->isVisible();
}

float HyperTextGuiElement::getCentringOffset(const HyperTextLine& line) const
{
    if (!hCenteringEnabled) {
        return 0.0f;
    }
    float width = 0.0f;
    for (const HTBaseWidget* w : line.widgets) {
        if (const auto* text = dynamic_cast<const HTTextWidget*>(w); text != nullptr && width <= kLineStart) {
            width += static_cast<float>(text->indent);
        }
        width += w->width;
    }
    // The bar's width counts only while it is visible; a line wider than the rest is not shifted
    // left.
    const float available = getWidth() - (barShown() ? m_scrollBar->getWidth() : 0.0f);
    return std::max(0.0f, (available - width) * 0.5f);
}

void HyperTextGuiElement::scrollPerformed(ScrollEvent* event)
{
    if (event == nullptr) {
        return;
    }
    const uint32_t p = event->value;
    const auto position = static_cast<float>(p);
    if (m_scrollBar != nullptr) {
        const uint32_t count = m_scrollBar->getRange();
        // The bar's selected value is clamped to the last position of its range.
        if (count > p) {
            m_scrollBar->setRange(count, p, m_scrollBar->getPage());
        } else if (count >= 1) {
            m_scrollBar->setRange(count, count - 1, m_scrollBar->getPage());
        }
    }
    const float offset = position * kScrollStep;
    const float panelHeight = getHeight();
    float bottom = 0.0f;
    float drawn = 0.0f;
    for (const HyperTextLine& line : m_lines) {
        bottom += line.height;
        if (bottom < offset) {
            hideLine(line);
        } else if (drawn + line.height < panelHeight) {
            placeLine(line, drawn, 0.0f);
            drawn += line.height;
        } else {
            hideLine(line);
        }
    }
}

HTBaseWidget* HyperTextGuiElement::widgetOfSource(const GuiEvent* event) const
{
    if (event == nullptr || event->source == nullptr) {
        return nullptr;
    }
    for (const auto& widget : m_widgets) {
        // Matched against the element's position target, which is what event sources are.
        if (widget->element != nullptr && widget->element->asPositionTarget() == event->source) {
            return widget.get();
        }
    }
    return nullptr;
}

void HyperTextGuiElement::mouseClicked(MouseEvent* event)
{
    const HTBaseWidget* widget = widgetOfSource(event);
    if (widget == nullptr) {
        return;
    }
    // Sent even when the widget has no reference; the text is then empty.
    ActionEvent action;
    action.id = AE_PERFORMED;
    action.source = static_cast<ActionTarget*>(this);
    action.modifiers = 0;
    action.clickCount = 1;
    action.text = widget->reference;
    processEvent(&action);
}

void HyperTextGuiElement::setHighlight(const std::string& reference, bool on)
{
    for (const auto& widget : m_widgets) {
        auto* text = dynamic_cast<HTTextWidget*>(widget.get());
        if (text == nullptr || text->reference != reference || text->element == nullptr) {
            continue;
        }
        if (on) {
            const Color c = text->element->getColour();
            // The highlight inverts red, green and blue and forces full opacity; every text widget
            // with that reference, such as all words of one run, is changed.
            text->element->setColour(Color { 1.0f - c.r, 1.0f - c.g, 1.0f - c.b, 1.0f });
        } else {
            text->restoreColour();
        }
    }
}

void HyperTextGuiElement::mouseEntered(MouseEvent* event)
{
    const HTBaseWidget* widget = widgetOfSource(event);
    // Words without a reference, and events whose id does not match the handler, are ignored and
    // left unconsumed.
    if (widget == nullptr || widget->reference.empty() || event->id != ME_ENTERED) {
        return;
    }
    const std::string reference = widget->reference;
    setHighlight(reference, true);
    // The copy is sent on with the panel as source and the reference as text, so the listener sees
    // the panel rather than the word.
    MouseEvent copy = *event;
    copy.source = asPositionTarget();
    copy.text = reference;
    if (m_mouseListener != nullptr) {
        m_mouseListener->mouseEntered(&copy);
    }
    event->consumed = true;
}

void HyperTextGuiElement::mouseExited(MouseEvent* event)
{
    const HTBaseWidget* widget = widgetOfSource(event);
    if (widget == nullptr || widget->reference.empty() || event->id != ME_EXITED) {
        return;
    }
    const std::string reference = widget->reference;
    setHighlight(reference, false);
    MouseEvent copy = *event;
    copy.source = asPositionTarget();
    copy.text = reference;
    if (m_mouseListener != nullptr) {
        m_mouseListener->mouseExited(&copy);
    }
    event->consumed = true;
}

void HyperTextGuiElement::setScrollBarTemplate(const std::string& name)
{
    m_scrollBarTemplate = name;
    // A template only records the name; the bar is made when a real panel gets the template.
    if (isTemplate()) {
        return;
    }
    // The wheel listener is made once and kept across template changes.
    if (m_wheelListener == nullptr) {
        m_wheelListener = std::make_unique<CScrollBarMotionListener>();
        addMouseMotionListener(m_wheelListener.get());
    }
    if (m_scrollBar != nullptr) {
        m_scrollBar->removeScrollListener(this);
        GuiElement* old = m_scrollBar;
        m_scrollBar = nullptr;
        m_wheelListener->attachTo(nullptr);
        destroyWidgetChild(old, this);
    }
    GuiElement* created = createWidgetChild(this, name, "", "ScrollBarHT", this);
    m_scrollBar = dynamic_cast<ScrollBarGuiElement*>(created);
    // When the template does not make a scroll bar, the panel has none, and the wheel listener
    // stays detached.
    if (m_scrollBar == nullptr) {
        if (created != nullptr) {
            logWarning("hypertext %s: the scroll bar template \"%s\" is no scroll bar", m_name.c_str(),
                name.c_str());
            destroyWidgetChild(created, this);
        }
        return;
    }
    m_scrollBar->addScrollListener(this);
    const float w = m_scrollBar->getWidth();
    m_scrollBar->setMetricsMode(GMM_PIXELS);
    m_scrollBar->setPosition(getWidth() - w, 0.0f);
    m_scrollBar->setDimensions(w, getHeight());
    m_wheelListener->attachTo(m_scrollBar);
    // The bar stays hidden until updateLayout decides it is needed.
    m_scrollBar->hide();
}

} // namespace gui_elements
