// CBaseHideShowPanel: a side panel that slides off the screen and back. It
// owns no elements: it drives two elements of the GUI scripts, the panel
// element (the whole panel) and the collapsed element (the tab left on
// screen while the panel is away), and listens to a hide button and a show
// button. Each step of a slide moves 1.7 times as far as the one before.
// While a slide runs, button presses are ignored.
//
// A vertical panel that is not bottom-aligned rolls its height up to the
// tab's and down again. Derived panels call update once per frame. A missing element is logged
// at construction and that part stays inert. Main thread only.
#pragma once

#include "foundation/FlagObject.h"
#include "gui_elements/events/EventListener.h"

#include <cstdint>
#include <string>

namespace gui_elements {
class GuiElement;
}

class CBaseHideShowPanel : public gui_elements::ActionListener,
                           public gui_elements::MouseListener,
                           public QCC::FlagObject<uint8_t> {
public:
    enum : uint8_t {
        HSP_HIDDEN = 0x01, // the collapsed element is displayed
        HSP_HIDING = 0x02, // a slide out runs
        HSP_SHOWING = 0x04, // a slide in runs
        HSP_VERTICAL = 0x08, // the collapsed element is less tall: slides up and down
        HSP_EDGE = 0x10, // the panel is not aligned to the far edge of its axis
    };
    // Each step moves this many times as far as the one before.
    static constexpr float kStepGrowth = 1.7f;

    // Finds both elements, listens to both buttons when both are named,
    // measures the elements and starts shown.
    CBaseHideShowPanel(const std::string& panelName, const std::string& collapsedName,
        const std::string& showButtonName, const std::string& hideButtonName, float step);
    // Stops listening, hides what it displays, then puts the panel element
    // back at its starting place.
    ~CBaseHideShowPanel() override;

    bool isMulticaster() const override { return false; }
    // The hide or show button starts a slide, unless one runs; the event is
    // consumed while a slide runs afterwards.
    void actionPerformed(gui_elements::ActionEvent* event) override;
    // One step of a running slide; false when none runs.
    virtual bool move(bool immediate);
    // One step; derived panels call it once per frame.
    virtual void update();
    // Hide or show the displayed element without changing the state.
    virtual void hidePanel();
    virtual void showPanel();
    // Nothing when hidden already; else starts a slide out (to its end at
    // once with `immediate`).
    virtual void startHiding(bool immediate);
    // Nothing unless hidden; else starts a slide in.
    virtual void startShowing(bool immediate);
    // A slide in or out has ended.
    virtual void onShown() { }
    virtual void onHidden() { }

    void mouseClicked(gui_elements::MouseEvent*) override { }
    void mouseEntered(gui_elements::MouseEvent*) override { }
    void mouseExited(gui_elements::MouseEvent*) override { }
    void mousePressed(gui_elements::MouseEvent*) override { }
    void mouseReleased(gui_elements::MouseEvent*) override { }

    // Sets the target and the first step of a slide.
    void prepareMove();

    // The collapsed element while hidden, else the panel element (null when
    // that element is missing).
    gui_elements::GuiElement* getDisplayedElement() const;
    gui_elements::GuiElement* getPanelElement() const { return m_panel; }
    gui_elements::GuiElement* getCollapsedElement() const { return m_collapsed; }
    bool isHidden() const { return testFlag(HSP_HIDDEN); }
    bool isSliding() const { return testFlag(HSP_HIDING | HSP_SHOWING); }
    float getStep() const { return m_step; }
    float getTarget() const { return m_target; }

private:
    void listenToButtons(bool listen);

    std::string m_showButtonName;
    std::string m_hideButtonName;
    std::string m_panelName;
    std::string m_collapsedName;
    float m_step;
    float m_target = 0.0f;
    gui_elements::GuiElement* m_panel = nullptr;
    gui_elements::GuiElement* m_collapsed = nullptr;
    float m_panelMeasure = 0.0f;
    float m_collapsedMeasure = 0.0f;
    float m_panelLeft = 0.0f;
    float m_collapsedLeft = 0.0f;
};
