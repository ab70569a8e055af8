/*
 * Groups check boxes, and apart from them buttons used as radio buttons, under one action listener
 * that keeps the group's state and then forwards performed actions through
 * GroupActionTarget::passOn. Boxes are keyed by element name and buttons by the name they were
 * found under. In exclusive mode, a box action or a check call unchecks every box before checking
 * one. Each container adds itself as a listener to a member when the member is added, and removes
 * itself from every member in its destructor, so members must still exist then.
 */
#include "gamegui/widgets/CheckBoxContainer.h"

#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/widgets/ButtonGuiElement.h"
#include "gui_elements/widgets/CCheckBoxGuiElement.h"

void GroupActionTarget::passOn(gui_elements::ActionEvent* event) const
{
    // Only performed actions reach the listener; other events and a missing listener end here.
    if (m_listener != nullptr && event != nullptr && event->id == gui_elements::AE_PERFORMED) {
        m_listener->actionPerformed(event);
    }
}

// Check boxes ----------------------------------------------------------------

CheckBoxContainer::CheckBoxContainer(bool exclusive)
    : m_exclusive(exclusive)
{
}

CheckBoxContainer::~CheckBoxContainer()
{
    for (auto& [name, box] : m_boxes) {
        // Removed, so the boxes no longer call a destroyed container.
        box->removeActionListener(this);
    }
    m_boxes.clear();
}

void CheckBoxContainer::addCheckBox(gui_elements::CCheckBoxGuiElement* box)
{
    if (box == nullptr) {
        return;
    }
    box->addActionListener(this);
    box->setState(false, false, nullptr);
    // A second box of the same name replaces the first in the map.
    m_boxes[box->getName()] = box;
}

void CheckBoxContainer::uncheckAll()
{
    for (auto& [name, box] : m_boxes) {
        box->setState(false, false, nullptr);
    }
}

void CheckBoxContainer::check(const std::string& name)
{
    auto it = m_boxes.find(name);
    if (it == m_boxes.end()) {
        return;
    }
    // Without exclusive mode, other checked boxes stay checked. m_lastChecked is set only here,
    // not by box actions.
    if (m_exclusive) {
        uncheckAll();
    }
    it->second->setState(true, false, nullptr);
    m_lastChecked = name;
}

void CheckBoxContainer::actionPerformed(gui_elements::ActionEvent* event)
{
    if (event == nullptr) {
        return;
    }
    if (m_exclusive) {
        uncheckAll();
        // The action command is taken as the box's name; when no box matches, every box stays
        // unchecked. Without exclusive mode, a box keeps the state it gave itself.
        auto it = m_boxes.find(event->getActionCommand());
        if (it != m_boxes.end()) {
            it->second->setState(true, false, nullptr);
        }
    }
    passOn(event);
}

const std::vector<std::string>& CheckBoxContainer::getCheckedNames() const
{
    // One buffer for every container: the reference stays valid, but the next call from any
    // container replaces its contents.
    static std::vector<std::string> names;
    names.clear();
    for (const auto& [name, box] : m_boxes) {
        if (box->isChecked()) {
            names.push_back(name);
        }
    }
    return names;
}

const std::string& CheckBoxContainer::getCheckedName() const
{
    static std::string joined;
    joined.clear();
    // With boxes "a" and "c" checked this gives "a c", in the map's name order.
    for (const std::string& name : getCheckedNames()) {
        if (!joined.empty()) {
            joined += ' ';
        }
        joined += name;
    }
    return joined;
}

// Radio buttons --------------------------------------------------------------

RadioBtnContainer::~RadioBtnContainer()
{
    for (auto& [name, button] : m_buttons) {
        button->removeActionListener(this);
    }
    m_buttons.clear();
}

void RadioBtnContainer::addButton(const std::string& name)
{
    gui_elements::GuiManager* manager = gui_elements::GuiManager::getInstance();
    auto* button
        = dynamic_cast<gui_elements::ButtonGuiElement*>(manager ? manager->findElement(name) : nullptr);
    if (button == nullptr) {
        return;
    }
    button->addActionListener(this);
    // select sets each button's pressed state.
    button->setAutoChange(false);
    m_buttons[name] = button;
}

void RadioBtnContainer::select(const std::string& name)
{
    auto selected = m_buttons.find(name);
    // An unknown name changes nothing, not even the pressed states.
    if (selected == m_buttons.end()) {
        return;
    }
    // Releasing all before pressing one leaves exactly one button pressed.
    for (auto& [buttonName, button] : m_buttons) {
        button->setPressed(0);
        button->updateState(false);
    }
    selected->second->setPressed(1);
    selected->second->updateState(false);
    m_selected = name;
}

void RadioBtnContainer::actionPerformed(gui_elements::ActionEvent* event)
{
    if (event == nullptr) {
        return;
    }
    // The action command is taken as the name the button was added under; an unknown one still
    // passes the event on.
    select(event->getActionCommand());
    passOn(event);
}
