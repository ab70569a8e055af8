// CMultiStringGuiElement: a long text in a text area with a vertical scroll
// bar beside it. Both are children made from templates; the element keeps
// the bar's range in step with the text's line count, scrolls the text
// when the bar moves and lets the mouse wheel over the text drive the bar.
// Without children it keeps its text as its caption. Type name
// "MultiString", dictionary "CMultiStringGuiElement". Main thread only.
#pragma once

#include "gui_elements/containers/CContainerHelper.h"
#include "gui_elements/events/EventListener.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gui_elements {

class CScrollBarMotionListener;
class TextAreaGuiElement;

class CMultiStringGuiElement : public CContainerHelper<PanelGuiElement>, public ScrollListener {
public:
    static const char* const TypeName;

    explicit CMultiStringGuiElement(const std::string& name);
    ~CMultiStringGuiElement() override;

    void addParameters(ParamDictionary& dictionary) override;
    void destroyChildren() override;
    // Shows the text from its first line.
    void setCaption(const WString& caption) override;
    WString getCaption() const override;
    void layoutChildren() override;
    void scrollPerformed(ScrollEvent* event) override;

    void setTextAreaTemplate(const std::string& name);
    const std::string& getTextAreaTemplate() const { return m_textAreaTemplate; }
    void setScrollBarTemplate(const std::string& name);
    const std::string& getScrollBarTemplate() const { return m_scrollBarTemplate; }
    // Ignored past the text's scroll range.
    void setFirstVisibleLine(int32_t line);

    TextAreaGuiElement* getTextArea() const { return m_textArea; }
    GuiElement* getScrollBar() const { return m_scrollBar; }
    int32_t getScrollPosition() const { return m_scrollPosition; }

private:
    void updateScrollBar();
    void dropScrollBar();
    void dropTextArea();
    bool isScrollBarType() const;

    std::unique_ptr<CScrollBarMotionListener> m_wheelListener;
    int32_t m_scrollPosition = 0;
    TextAreaGuiElement* m_textArea = nullptr;
    GuiElement* m_scrollBar = nullptr;
    std::string m_scrollBarTemplate;
    std::string m_textAreaTemplate;
};

} // namespace gui_elements
