/*
 * Slides a panel element off the screen and back, showing a collapsed tab element while the panel
 * is away. The constructor measures both elements once and records orientation and alignment as
 * flags. startHiding and startShowing set a sliding flag, and prepareMove picks the target and the
 * first step. Each move then advances one step until the target is reached, swaps the displayed
 * element and calls onShown or onHidden. The step is multiplied by kStepGrowth on every call, so
 * slides speed up as they go.
 */
#include "gamegui/panels/CBaseHideShowPanel.h"

#include "foundation/log/Log.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"

namespace {

// Logs a missing element once, with its role, and returns null; callers treat a null element as
// inert.
gui_elements::GuiElement* findNamed(const std::string& name, const char* role)
{
    gui_elements::GuiManager* manager = gui_elements::GuiManager::getInstance();
    gui_elements::GuiElement* element = manager != nullptr ? manager->findElement(name) : nullptr;
    if (element == nullptr) {
        logError("Sliding panel: the %s \"%s\" does not exist; that part of the panel does nothing", role,
            name.c_str());
    }
    return element;
}

// The element still registered under its name: the GUI may have gone first.
gui_elements::GuiElement* stillThere(gui_elements::GuiElement* element, const std::string& name)
{
    gui_elements::GuiManager* manager = gui_elements::GuiManager::getInstance();
    // Also compared by pointer, so a different element now registered under the same name is not
    // touched.
    return element != nullptr && manager != nullptr && manager->findElement(name) == element ? element
                                                                                             : nullptr;
}

} // namespace

CBaseHideShowPanel::CBaseHideShowPanel(const std::string& panelName, const std::string& collapsedName,
    const std::string& showButtonName, const std::string& hideButtonName, float step)
    : m_showButtonName(showButtonName)
    , m_hideButtonName(hideButtonName)
    , m_panelName(panelName)
    , m_collapsedName(collapsedName)
    , m_step(step)
{
    m_panel = findNamed(panelName, "panel element");
    m_collapsed = findNamed(collapsedName, "collapsed element");
    // Listening starts even when an element is missing.
    listenToButtons(true);
    if (m_panel == nullptr || m_collapsed == nullptr) {
        return;
    }
    // Vertical when the tab is less tall than the panel. For example, a panel 300 high with a tab
    // 20 high slides vertically.
    const bool vertical = m_collapsed->getHeight() < m_panel->getHeight();
    setFlag(HSP_VERTICAL, vertical);
    // Edge panels record sizes and all other panels record positions; prepareMove and move read
    // the measures to match.
    const bool edge = vertical ? m_panel->getVerticalAlignment() != gui_elements::GVA_BOTTOM
                               : m_panel->getHorizontalAlignment() != gui_elements::GHA_RIGHT;
    setFlag(HSP_EDGE, edge);
    if (edge) {
        m_panelMeasure = vertical ? m_panel->getHeight() : m_panel->getWidth();
        m_collapsedMeasure = vertical ? m_collapsed->getHeight() : m_collapsed->getWidth();
    } else {
        m_panelMeasure = vertical ? m_panel->getTop() : m_panel->getLeft();
        m_collapsedMeasure = vertical ? m_collapsed->getTop() : m_collapsed->getLeft();
    }
    // Left positions are kept in both cases, because horizontal edge slides end exactly on them.
    m_panelLeft = m_panel->getLeft();
    m_collapsedLeft = m_collapsed->getLeft();
    // Starts shown, with neither the hidden flag nor a sliding flag set.
    m_panel->show();
    m_collapsed->hide();
}

CBaseHideShowPanel::~CBaseHideShowPanel()
{
    listenToButtons(false);
    // The GUI may be gone already: only elements it still has are touched.
    m_panel = stillThere(m_panel, m_panelName);
    m_collapsed = stillThere(m_collapsed, m_collapsedName);
    if (gui_elements::GuiElement* displayed = getDisplayedElement()) {
        displayed->hide();
    }
    // Called qualified, so no derived override runs during destruction. When hidden, immediate
    // completes the slide back in a single move.
    CBaseHideShowPanel::startShowing(true);
}

void CBaseHideShowPanel::listenToButtons(bool listen)
{
    // Both names must be set, or neither button is listened to.
    if (m_hideButtonName.empty() || m_showButtonName.empty()) {
        return;
    }
    gui_elements::GuiManager* manager = gui_elements::GuiManager::getInstance();
    for (const std::string* name : { &m_hideButtonName, &m_showButtonName }) {
        // When the show and hide names are the same, that element is visited once, so its listener
        // is added or removed only once.
        if (name == &m_showButtonName && m_showButtonName == m_hideButtonName) {
            break;
        }
        // Removal looks the button up without logging, so teardown adds no errors.
        gui_elements::GuiElement* button = listen ? findNamed(*name, "button")
            : manager != nullptr                  ? manager->findElement(*name)
                                                  : nullptr;
        if (button == nullptr) {
            continue;
        }
        if (listen) {
            button->addActionListener(this);
        } else {
            button->removeActionListener(this);
        }
    }
}

gui_elements::GuiElement* CBaseHideShowPanel::getDisplayedElement() const
{
    return isHidden() ? m_collapsed : m_panel;
}

void CBaseHideShowPanel::actionPerformed(gui_elements::ActionEvent* event)
{
    // Presses are ignored while a slide runs.
    if (event == nullptr || isSliding()) {
        return;
    }
    const std::string& command = event->getActionCommand();
    // When both names match, both checks run on one press, and the hidden flag decides which start
    // call acts.
    if (command == m_hideButtonName) {
        startHiding(false);
    }
    if (command == m_showButtonName) {
        startShowing(false);
    }
    // The event is consumed only when a slide actually started, so other presses pass on to
    // derived panels.
    if (isSliding()) {
        event->consumed = true;
    }
}

void CBaseHideShowPanel::update()
{
    move(false);
}

void CBaseHideShowPanel::hidePanel()
{
    if (gui_elements::GuiElement* displayed = getDisplayedElement()) {
        displayed->hide();
    }
}

void CBaseHideShowPanel::showPanel()
{
    if (gui_elements::GuiElement* displayed = getDisplayedElement()) {
        displayed->show();
    }
}

void CBaseHideShowPanel::startHiding(bool immediate)
{
    // Nothing happens while already hidden or while an element is missing.
    if (isHidden() || m_panel == nullptr || m_collapsed == nullptr) {
        return;
    }
    setFlag(HSP_HIDING, true);
    prepareMove();
    move(immediate);
}

void CBaseHideShowPanel::startShowing(bool immediate)
{
    if (!isHidden() || m_panel == nullptr || m_collapsed == nullptr) {
        return;
    }
    // The tab is hidden and the panel shown before the panel slides in.
    m_collapsed->hide();
    m_panel->show();
    if (testFlag(HSP_EDGE)) {
        // A vertical edge panel unrolls from the tab's height; a horizontal
        // one comes in from the left.
        if (testFlag(HSP_VERTICAL)) {
            m_panel->setHeight(m_collapsedMeasure);
        } else {
            // Places the panel off to the left so the slide starts outside. For example, left 10,
            // width 200 and tab width 20 give 20 - 200 - 10 = -190.
            m_panel->setLeft(m_collapsedMeasure - m_panelMeasure - m_panelLeft);
        }
    }
    setFlag(HSP_SHOWING, true);
    prepareMove();
    move(immediate);
}

void CBaseHideShowPanel::prepareMove()
{
    // Hiding while the hidden bit is still clear.
    const bool hiding = !isHidden();
    // There are three cases. Vertical edge panels change their height, horizontal edge panels
    // change their left, and all other panels move their top or left toward a recorded position.
    if (testFlag(HSP_EDGE) && testFlag(HSP_VERTICAL)) {
        // Rolled up to the tab's height and down again to its own.
        m_target = hiding ? m_collapsedMeasure : m_panelMeasure;
        m_step = hiding ? -1.0f : 1.0f;
    } else if (testFlag(HSP_EDGE)) {
        // A horizontal edge panel hides by moving left past its own width. For example, left 10
        // and width 200 give a target of -210, and showing returns it to 10.
        m_target = hiding ? -m_panelMeasure - m_panelLeft : m_panelLeft;
        m_step = hiding ? -1.0f : 1.0f;
    } else {
        // Non-edge panels hide toward the tab's recorded position with a positive step and return
        // to their own position with a negative step.
        m_target = hiding ? m_collapsedMeasure : m_panelMeasure;
        m_step = hiding ? 1.0f : -1.0f;
    }
}

bool CBaseHideShowPanel::move(bool immediate)
{
    if (!isSliding() || m_panel == nullptr || m_collapsed == nullptr) {
        return false;
    }
    const bool vertical = testFlag(HSP_VERTICAL);
    const bool edge = testFlag(HSP_EDGE);
    const bool showing = testFlag(HSP_SHOWING);
    float value = 0.0f;
    // The value read here must match the one written below for the same case.
    if (!edge) {
        value = vertical ? m_panel->getTop() : m_panel->getLeft();
    } else {
        value = vertical ? m_panel->getHeight() : m_panel->getLeft();
    }
    bool ended = immediate;
    if (!immediate) {
        // Steps grow by 1.7 on each call: 1, 1.7, 2.89, 4.91. The panel therefore covers about
        // 10.5 units in four steps.
        value += m_step;
        // The slide ends when a step reaches or passes the target in its direction of travel.
        ended = (m_step > 0.0f && value >= m_target) || (m_step < 0.0f && value <= m_target);
    }
    if (ended) {
        value = m_target;
        // Horizontal edge slides end on the recorded left positions instead of the target: the
        // panel's own left when showing and the tab's left when hiding.
        if (edge && !vertical) {
            value = showing ? m_panelLeft : m_collapsedLeft;
        }
    }
    if (edge && vertical) {
        m_panel->setHeight(value);
    } else if (vertical) {
        m_panel->setTop(value);
    } else {
        m_panel->setLeft(value);
    }
    if (ended) {
        if (showing) {
            // Clears the hidden and showing flags together in one call.
            setFlag(HSP_HIDDEN | HSP_SHOWING, false);
            onShown();
        } else {
            // The panel is hidden only after its last step, and only then is the tab shown.
            m_panel->hide();
            setFlag(HSP_HIDING, false);
            setFlag(HSP_HIDDEN, true);
            m_collapsed->show();
            onHidden();
        }
    }
    // The step grows after the final step too; the next prepareMove resets it.
    m_step *= kStepGrowth;
    return true;
}
