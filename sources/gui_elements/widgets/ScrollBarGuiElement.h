// ScrollBarGuiElement: a bordered panel that shows and edits a position in
// a list: an up (left) button, a down (right) button, a draggable thumb (the
// "scroll bit") and an invisible track between the buttons that jumps a
// page when clicked. Horizontal when wider than high, vertical otherwise.
//
// It never scrolls anything itself: every change of position goes out as a
// scroll event (id 2001) to its one scroll listener, the widget that owns
// it, which redraws and usually calls setRange back. The parts exist only
// once their templates are set, and never in a template. Positions are
// unsigned; a range smaller than the page leaves nothing to scroll.
// Type name "ScrollBar", dictionary "ScrollBarGuiElement". Main thread only.
#pragma once

#include "gui_elements/events/EventListener.h"
#include "gui_elements/widgets/BorderPanelGuiElement.h"

#include <cstdint>
#include <string>

namespace gui_elements {

class ScrollBarGuiElement : public BorderPanelGuiElement,
                            public ActionListener,
                            public ScrollTarget,
                            public MouseMotionListener,
                            public MouseListener,
                            public KeyListener {
public:
    static const char* const TypeName;
    // Repeat period of a held button, in milliseconds.
    static constexpr uint32_t kRepeatMs = 100;

    class CmdUpButton;
    class CmdDownButton;
    class CmdScrollBit;
    class CmdScrollBitSize;
    class CmdScrollBitSizeX;
    class CmdScrollBitSizeY;

    explicit ScrollBarGuiElement(const std::string& name);
    ~ScrollBarGuiElement() override;

    // The border panel's geometry, then the parts' layout when any exists.
    void updatePositionGeometry() override;
    void addBaseParameters() override;
    void destroyChildren() override;
    // Buttons follow; the thumb shows only while enabled. Nothing for a template.
    void setEnabled(bool enabled) override;
    // Makes the transparent track on the first call (not for a template).
    void setMaterialName(const std::string& name) override;
    // Track size and auto-repeat of a held button, then the panel's update.
    void _update() override;
    // The element's delivery; then an unconsumed scroll event to the listener.
    void processEvent(GuiEvent* event) override;

    // A click on a button: one step.
    void actionPerformed(ActionEvent* event) override;
    // From the thumb: passed on to the scroll bar's own motion listeners.
    void mouseMoved(MouseEvent* event) override;
    void mouseDragged(MouseEvent* event) override;
    // Thumb: starts a drag. Track: a page jump.
    void mousePressed(MouseEvent* event) override;
    void mouseReleased(MouseEvent* event) override;
    void mouseClicked(MouseEvent*) override { }
    void mouseEntered(MouseEvent*) override { }
    void mouseExited(MouseEvent*) override { }
    void keyPressed(KeyEvent*) override { }
    void keyReleased(KeyEvent*) override { }
    void keyClicked(KeyEvent*) override { }

    // Stores the three values and lays the parts out; sends no event.
    void setRange(uint32_t range, uint32_t position, uint32_t page);
    // Scrolls just far enough to show the index; then layout and an event.
    void ensureVisible(uint32_t index);
    void setUpButtonTemplate(const std::string& name);
    void setDownButtonTemplate(const std::string& name);
    void setScrollBitTemplate(const std::string& name);
    // A negative size makes a proportional thumb; see the layout.
    void setScrollBitSizeX(float size) { m_scrollBitSizeX = size; }
    void setScrollBitSizeY(float size) { m_scrollBitSizeY = size; }
    float getScrollBitSizeX() const { return m_scrollBitSizeX; }
    float getScrollBitSizeY() const { return m_scrollBitSizeY; }
    // The size along the bar: x when horizontal, else y.
    float getScrollBitSize() const;
    void setScrollBitSize(float size);

    const std::string& getUpButtonTemplate() const { return m_upButtonTemplate; }
    const std::string& getDownButtonTemplate() const { return m_downButtonTemplate; }
    const std::string& getScrollBitTemplate() const { return m_scrollBitTemplate; }
    uint32_t getRange() const { return m_range; }
    uint32_t getPosition() const { return m_position; }
    uint32_t getPage() const { return m_page; }
    // The last position the thumb can show a whole page from: range - page,
    // or 0 when the range is no larger than the page.
    uint32_t getLastPosition() const { return m_range > m_page ? m_range - m_page : 0; }
    bool isHorizontal() const { return getWidth() > getHeight(); }
    bool isDragging() const { return m_dragging; }
    GuiElement* getUpButton() const { return m_upButton; }
    GuiElement* getDownButton() const { return m_downButton; }
    GuiElement* getScrollBit() const { return m_scrollBit; }
    GuiElement* getTrack() const { return m_track; }
    float getButtonLength() const { return m_buttonLength; }
    float getButtonThickness() const { return m_buttonThickness; }
    float getTrackOffset() const { return m_trackOffset; }
    void setTrackOffset(float offset) { m_trackOffset = offset; }

    // The longest proportional vertical thumb (-1: no limit). One value for
    // the whole process; the application sets it at start-up.
    static void setMaxThumbLength(float length) { s_maxThumbLength = length; }
    static float getMaxThumbLength() { return s_maxThumbLength; }

private:
    // Makes one button part from its template (replacing the old one).
    GuiElement* makeButton(GuiElement* old, const std::string& templateName, const char* partName);
    void dropButton(GuiElement*& button);
    void dropScrollBit();
    void dropTrack();
    void layoutParts();
    void placeThumbHorizontal();
    void placeThumbVertical();
    void placeThumb();
    void dragTo(float dx, float dy);
    // One step by a button (-1 up, +1 down); true when the position moved.
    bool step(int direction);
    void fireScrollEvent();
    // A fixed thumb size in the bar's metrics (0 for a proportional one).
    float fixedSize(float size, int32_t viewport) const;
    bool isPressed(const GuiElement* button) const;

    std::string m_upButtonTemplate;
    std::string m_downButtonTemplate;
    std::string m_scrollBitTemplate;
    float m_scrollBitSizeX = -1.0f;
    float m_scrollBitSizeY = -1.0f;
    GuiElement* m_upButton = nullptr;
    GuiElement* m_downButton = nullptr;
    GuiElement* m_scrollBit = nullptr;
    GuiElement* m_track = nullptr;
    uint32_t m_range = 100;
    uint32_t m_position = 0;
    uint32_t m_page = 1;
    float m_trackOffset = 0.0f;
    float m_dragStartY = 0.0f;
    float m_dragStartX = 0.0f;
    float m_thumbStartX = 0.0f;
    float m_thumbStartY = 0.0f;
    bool m_dragging = false;
    float m_buttonLength = 0.0f;
    float m_buttonThickness = 0.0f;
    uint32_t m_lastRepeat = 0;

    static float s_maxThumbLength;
};

// Mouse-wheel scrolling over a scroll bar: a motion listener that sends the
// bar's scroll listener the position one step up or down. It keeps only the
// bar's name, so a bar destroyed under it is simply not found.
class CScrollBarMotionListener : public MouseMotionListener {
public:
    CScrollBarMotionListener() = default;
    // Detaches from the bar it was attached to, when that still exists.
    ~CScrollBarMotionListener() override;

    // Moves the listener from the previous bar (if any) to this one (or none).
    void attachTo(ScrollBarGuiElement* scrollBar);
    void mouseMoved(MouseEvent* event) override;
    void mouseDragged(MouseEvent*) override { }

    const std::string& getScrollBarName() const { return m_scrollBarName; }

private:
    ScrollBarGuiElement* findScrollBar() const;

    std::string m_scrollBarName;
};

} // namespace gui_elements
