// CTooltipGuiElement: the tooltip window and the controller that decides
// when it shows. The application makes one and registers it with the
// overlay manager, which feeds it every movement and click; once a frame it
// checks whether the mouse has rested for the delay over an element with a
// tooltip (or under an ancestor with one), fills its text area with that
// tooltip and the element's hotkey in parentheses, sizes itself to the text
// and shows itself near the mouse in the cursor overlay, above everything.
// Any movement or click hides it. An element may supply its own window
// through its ToolTipListener, which is told when the window goes.
// Type name "ToolTip", dictionary "CTooltipGuiElement". Main thread only.
#pragma once

#include "gui_elements/containers/CContainerHelper.h"
#include "gui_elements/events/EventListener.h"
#include "gui_elements/widgets/BorderPanelGuiElement.h"

#include <string>

namespace gui_elements {

class CTooltipGuiElement : public CContainerHelper<BorderPanelGuiElement>,
                           public MouseMotionListener,
                           public MouseListener,
                           public FrameListener {
public:
    static const char* const TypeName;
    // The tooltip stands this far right of and below its anchor, in pixels.
    static constexpr float kOffset = 32.0f;
    // Room between the frame and the text on each side, in pixels: the
    // frame (and the paper's edge) must never cover a letter.
    static constexpr float kTextMargin = 2.0f;

    explicit CTooltipGuiElement(const std::string& name);
    // Leaves the overlay manager's time listeners and the cursor overlay.
    ~CTooltipGuiElement() override;

    void addBaseParameters() override;
    // Joins the overlay manager's time listeners (not for a template).
    void initialise() override;
    void destroyChildren() override;
    // Sets the caption and, with a text area, sizes the window to the text:
    // the text, the margins and the frame's bands.
    void setCaption(const WString& text) override;
    // The text part fills the window inside its frame and margins.
    void layoutChildren() override;

    void mouseMoved(MouseEvent* event) override;
    void mouseDragged(MouseEvent* event) override;
    void mouseClicked(MouseEvent* event) override;
    void mouseEntered(MouseEvent* event) override;
    void mouseExited(MouseEvent* event) override;
    void mousePressed(MouseEvent* event) override;
    void mouseReleased(MouseEvent* event) override;
    // Shows the tooltip once the mouse has rested for the delay.
    void frameStarted(float timeSeconds) override;

    // Restarts the delay and hides the window shown, taking it out of the
    // cursor overlay and handing a listener's window back to its element.
    void reset();
    // The window for the element under the mouse with its text set, or
    // null: no such element, it is hidden, or (unless forced) its tooltip
    // shows already.
    GuiElement* prepare(bool force);
    // The element the tooltip is about, or null.
    GuiElement* getTarget() const;
    // Makes the text part from a text-area template (its name is this
    // tooltip's name, "//TextArea").
    void setTextAreaTemplate(const std::string& name);

    const std::string& getTextAreaTemplate() const { return m_textAreaTemplate; }
    float getDelay() const { return m_delay; }
    void setDelay(float seconds) { m_delay = seconds; }
    bool getRecalcSize() const { return m_recalcSize; }
    void setRecalcSize(bool on) { m_recalcSize = on; }
    GuiElement* getTextPart() const { return m_textPart; }
    GuiElement* getShown() const { return m_shown; }
    const std::string& getTargetName() const { return m_targetName; }
    bool isMouseDown() const { return m_mouseDown; }

private:
    // The element the mouse is over, or its nearest ancestor with a tooltip.
    GuiElement* findTooltipElement() const;
    // Shows the window at the anchor (pixels when anchorInPixels), inside the viewport.
    void place(GuiElement* window, float a, float b, bool anchorInPixels);
    void noteMovement(const MouseEvent* event);
    // The frame's bands plus the margins, in pixels: left + right, top + bottom.
    float horizontalInset() const;
    float verticalInset() const;

    float m_startTime = 0.0f;
    float m_delay = 3.0f;
    float m_mouseX = 0.0f;
    float m_mouseY = 0.0f;
    std::string m_targetName;
    std::string m_textAreaTemplate;
    GuiElement* m_textPart = nullptr;
    GuiElement* m_shown = nullptr;
    // The element whose listener gave the window shown, told when it goes.
    std::string m_shownFor;
    bool m_recalcSize = true;
    bool m_mouseDown = false;
};

} // namespace gui_elements
