// The flow items of the hypertext panel: a text run or word, a picture, a
// horizontal gap ("tab") and a forced line break. They are not elements: a
// text widget owns a text area and a picture widget a panel, each a child
// of the owning panel, which moves, shows and hides them. Each class says
// how it advances the pen while lines are broken. The panel makes widgets,
// keeps released ones in pools for reuse and deletes them; a widget's
// element goes with the widget. Lengths are pixels. Main thread only.
#pragma once

#include "platform/CodePage.h"

#include <cstdint>
#include <string>

class TiXmlElement;

namespace gui_elements {

class GuiElement;
class HyperTextGuiElement;
class MouseListener;
class MouseMotionListener;

namespace ht_elem {

class HTBaseWidget {
public:
    HTBaseWidget() = default;
    HTBaseWidget(const HTBaseWidget&) = delete;
    HTBaseWidget& operator=(const HTBaseWidget&) = delete;
    // Has the GUI manager destroy the element.
    virtual ~HTBaseWidget();

    virtual void setReference(const std::string& text) { reference = text; }
    // Moves the pen (x, y) over the widget and raises the line height; true
    // when the widget did not fit and a new line was begun.
    virtual bool advance(float& x, float& y, float& lineHeight) = 0;
    // Fills the widget from the element's attributes; a missing one takes
    // its default with a warning. True when the widget is usable.
    virtual bool loadFromXml(const TiXmlElement* xml, HyperTextGuiElement* owner, MouseListener* listener)
        = 0;
    virtual void show();
    virtual void hide();
    // Destroys the element now and forgets it.
    virtual void releaseElement();

    float width = 0.0f;
    float height = 0.0f;
    // What HyperTextGuiElement::findWidget looks for.
    std::string name;
    GuiElement* element = nullptr;
    // The link target reported by clicks and hovers.
    std::string reference;
    // Shift of the element inside its line.
    float offsetX = 0.0f;
    float offsetY = 0.0f;

protected:
    // The width of the panel the widget is laid out in (0 without one).
    float panelWidth(const HyperTextGuiElement* owner) const;
};

class HTTextWidget : public HTBaseWidget {
public:
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;

    HTTextWidget() = default;
    // Takes the mouse listener off the element when it put it there.
    ~HTTextWidget() override;

    void setReference(const std::string& text) override;
    bool advance(float& x, float& y, float& lineHeight) override;
    bool loadFromXml(const TiXmlElement* xml, HyperTextGuiElement* owner, MouseListener* listener) override;

    void init(const std::string& widgetName, const WString& widgetText, const std::string& fontName,
        const std::string& widgetReference, uint32_t argb, int32_t widgetIndent,
        const std::string& shadowText, HyperTextGuiElement* panel, MouseListener* listener);
    // Makes the text area when there is none, then font, text, colour,
    // shadow and size; the element stays hidden.
    void refresh();
    // New text measured in the element's font; colour and shadow stay.
    void setText(const WString& newText);
    // The element's colour back from the widget's own (after a highlight).
    void restoreColour();

    WString text;
    std::string font;
    int32_t indent = 0;
    uint32_t colour = kWhite;
    // "r g b a|x y z": a shadow colour and offset; empty for none.
    std::string shadow;
    HyperTextGuiElement* owner = nullptr;
    MouseListener* mouseListener = nullptr;
    MouseMotionListener* wheelListener = nullptr;
    bool listenerAttached = false;

private:
    void applyShadow();
};

class HTPicWidget : public HTBaseWidget {
public:
    HTPicWidget() = default;
    ~HTPicWidget() override;

    bool advance(float& x, float& y, float& lineHeight) override;
    bool loadFromXml(const TiXmlElement* xml, HyperTextGuiElement* owner, MouseListener* listener) override;

    void init(const std::string& widgetName, const std::string& materialName,
        const std::string& widgetReference, int32_t w, int32_t h, HyperTextGuiElement* panel,
        MouseListener* listener);

    std::string material;
    HyperTextGuiElement* owner = nullptr;

private:
    MouseListener* m_listener = nullptr;
};

class HTTabWidget : public HTBaseWidget {
public:
    HTTabWidget() = default;
    ~HTTabWidget() override;

    bool advance(float& x, float& y, float& lineHeight) override;
    bool loadFromXml(const TiXmlElement* xml, HyperTextGuiElement* owner, MouseListener* listener) override;
    void show() override { }
    void hide() override { }

    void init(float gap, HyperTextGuiElement* panel);

    float offset = 0.0f;
    HyperTextGuiElement* owner = nullptr;
};

class HTCarretReturnWidget : public HTBaseWidget {
public:
    // A line that holds a break is at least this high.
    static constexpr float kMinLineHeight = 10.0f;

    HTCarretReturnWidget() = default;
    ~HTCarretReturnWidget() override;

    bool advance(float& x, float& y, float& lineHeight) override;
    bool loadFromXml(const TiXmlElement* xml, HyperTextGuiElement* owner, MouseListener* listener) override;
    void show() override { }
    void hide() override { }
};

} // namespace ht_elem
} // namespace gui_elements
