// HyperTextGuiElement: the rich-text panel. It shows a flat flow of widgets
// (HTBaseWidget.h): runs of coloured text in named fonts, pictures, gaps and
// forced line breaks. A layout cuts the runs into words, breaks the flow
// into lines at the panel's width, optionally centres each line and the
// whole block, and shows the vertical scroll bar when the text is taller
// than the panel; one scroll position stands for 10 pixels and scrolling
// moves by whole lines. Words and pictures may carry a reference: hovering
// a word highlights every word with the same reference, and a click sends
// the panel's action listeners an action event whose command is the
// reference.
//
// Callers fill the flow with the add operations (or loadXml), then call
// updateLayout and may read contentHeight. Widgets and their elements are
// recycled through pools rather than destroyed. Type name
// "HyperTextPanel", dictionary "HyperTextGuiElement". Main thread only.
#pragma once

#include "gui_elements/containers/CContainerHelper.h"
#include "gui_elements/events/EventListener.h"
#include "gui_elements/hypertext/HTBaseWidget.h"
#include "gui_elements/widgets/BorderPanelGuiElement.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gui_elements {

class CScrollBarMotionListener;
class ScrollBarGuiElement;

class HyperTextGuiElement : public CContainerHelper<BorderPanelGuiElement>,
                            public ScrollListener,
                            public MouseListener {
public:
    static const char* const TypeName;
    static const char* const kDefaultFont;
    // A pen position at most this far right still counts as a line's start.
    static constexpr float kLineStart = 0.001f;
    // Lengths one scroll position stands for.
    static constexpr float kScrollStep = 10.0f;

    struct HyperTextLine {
        float height = 0.0f;
        std::vector<ht_elem::HTBaseWidget*> widgets; // not owned
    };
    using WidgetList = std::vector<std::unique_ptr<ht_elem::HTBaseWidget>>;

    explicit HyperTextGuiElement(const std::string& name);
    ~HyperTextGuiElement() override;

    void addBaseParameters() override;
    // Deletes every widget (their elements go with them), the wheel listener
    // and then the children, the bar among them.
    void destroyChildren() override;

    // Each appends a widget to the flow and returns it; none lays out.
    // Null and nothing added for an empty text; an empty font is "Verdana10".
    ht_elem::HTTextWidget* addText(const std::string& widgetName, const WString& text,
        const std::string& font, const std::string& reference, uint32_t colour, int32_t indent,
        const std::string& shadow);
    ht_elem::HTPicWidget* addPicture(const std::string& widgetName, const std::string& material,
        const std::string& reference, int32_t width, int32_t height);
    ht_elem::HTTabWidget* addTab(float offset);
    ht_elem::HTCarretReturnWidget* addNewLine();
    // Empties the lines and returns every widget to its pool.
    void clear();

    // The first widget of that name (exact), or null.
    ht_elem::HTBaseWidget* findWidget(const std::string& widgetName) const;
    // A text widget's new text (and reference when one is given); with
    // clearName the widget loses its name, so the next call with that name
    // reaches the next widget. Anything but a text widget is left alone.
    void setWidgetText(
        const std::string& reference, const std::string& widgetName, const WString& text, bool clearName);

    // Appends the widgets of a hypertext document: a root element whose
    // children "text", "picture", "tab" and "newline" are read by the
    // widgets' loadFromXml. False (logged) when the text is no XML; unknown
    // children are skipped with a warning. Does not lay out.
    bool loadXml(const char* data, size_t size, const std::string& fileName);

    // Splits, breaks and places the flow; shows the bar when the text is
    // taller than the panel and allowScrollBar is set.
    void updateLayout(bool allowScrollBar);
    void scrollPerformed(ScrollEvent* event) override;

    void mouseClicked(MouseEvent* event) override;
    void mousePressed(MouseEvent* event) override { mouseClicked(event); }
    void mouseEntered(MouseEvent* event) override;
    void mouseExited(MouseEvent* event) override;
    void mouseReleased(MouseEvent*) override { }

    // Makes the bar "ScrollBarHT" from the template, at the right edge, hidden.
    void setScrollBarTemplate(const std::string& name);
    const std::string& getScrollBarTemplate() const { return m_scrollBarTemplate; }
    ScrollBarGuiElement* getScrollBar() const { return m_scrollBar; }
    bool getHCenteringEnabled() const { return hCenteringEnabled; }
    void setHCenteringEnabled(bool on) { hCenteringEnabled = on; }
    bool getVCenteringEnabled() const { return vCenteringEnabled; }
    void setVCenteringEnabled(bool on) { vCenteringEnabled = on; }

    const WidgetList& getWidgets() const { return m_widgets; }
    const std::vector<HyperTextLine>& getLines() const { return m_lines; }
    // Widgets waiting for reuse: text, picture, tab, line break.
    size_t getPoolSize(size_t pool) const { return pool < m_pools.size() ? m_pools[pool].size() : 0; }

    // A widget's element joins the panel; the overlay is renumbered once
    // after the layout instead of once a word.
    void attachWidgetElement(GuiElement* element);

    // Set by panels that keep a log: the bar always shows and every layout
    // ends scrolled to the last line.
    bool alwaysShowScrollBar = false;
    bool scrollToEndOnLayout = false;
    // Valid after updateLayout.
    float layoutWidth = 0.0f;
    float contentHeight = 0.0f;
    bool hCenteringEnabled = false;
    bool vCenteringEnabled = false;

private:
    enum Pool : size_t { TextPool = 0, PicturePool = 1, TabPool = 2, LineBreakPool = 3 };

    template <class Widget> std::unique_ptr<Widget> takeFromPool(Pool pool);
    void releaseWidget(std::unique_ptr<ht_elem::HTBaseWidget> widget);
    void deleteAllWidgets();
    void splitIntoWords(const ht_elem::HTTextWidget& run, WidgetList& out);
    void breakLines();
    void placeLine(const HyperTextLine& line, float y, float vOffset);
    void hideLine(const HyperTextLine& line);
    float getCentringOffset(const HyperTextLine& line) const;
    // The widget whose element sent the event, or null.
    ht_elem::HTBaseWidget* widgetOfSource(const GuiEvent* event) const;
    void setHighlight(const std::string& reference, bool on);
    bool barShown() const;

    std::string m_scrollBarTemplate;
    ScrollBarGuiElement* m_scrollBar = nullptr;
    std::vector<HyperTextLine> m_lines;
    WidgetList m_widgets;
    std::array<WidgetList, 4> m_pools;
    std::unique_ptr<CScrollBarMotionListener> m_wheelListener;
    bool m_zOrderStale = false;
};

} // namespace gui_elements
