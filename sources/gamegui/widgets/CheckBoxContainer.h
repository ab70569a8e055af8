// Button groups: check boxes (optionally exclusive: checking one unchecks
// the rest) and radio buttons (exactly one down). A group listens to its
// members and passes their action events (1001) on to its one listener.
// Groups do not own their members; the owner keeps the members alive while
// the group lives. Names that are not members are ignored. Main thread only.
#pragma once

#include "gui_elements/events/EventListener.h"
#include "gui_elements/events/EventTargets.h"

#include <map>
#include <string>
#include <vector>

namespace gui_elements {
class ButtonGuiElement;
class CCheckBoxGuiElement;
} // namespace gui_elements

// The one listener of a group, set and cleared through the target part.
class GroupActionTarget : public gui_elements::ActionTarget {
public:
    void addActionListener(gui_elements::ActionListener* listener) override { m_listener = listener; }
    void removeActionListener(gui_elements::ActionListener* listener) override
    {
        if (m_listener == listener) {
            m_listener = nullptr;
        }
    }
    void processEvent(gui_elements::GuiEvent*) override { }
    gui_elements::ActionListener* getListener() const { return m_listener; }

protected:
    // Tells the listener of a member's action event.
    void passOn(gui_elements::ActionEvent* event) const;

    gui_elements::ActionListener* m_listener = nullptr;
};

class CheckBoxContainer : public gui_elements::ActionListener, public GroupActionTarget {
public:
    explicit CheckBoxContainer(bool exclusive);
    // Stops listening to every member.
    ~CheckBoxContainer() override;

    bool isMulticaster() const override { return false; }
    // Null is ignored; the box is unchecked and joins under its full name.
    void addCheckBox(gui_elements::CCheckBoxGuiElement* box);
    void uncheckAll();
    void check(const std::string& name);
    void actionPerformed(gui_elements::ActionEvent* event) override;

    // The checked boxes' full names in name order. Shared results,
    // overwritten by the next call.
    const std::vector<std::string>& getCheckedNames() const;
    // The same joined by single blanks ("" when none).
    const std::string& getCheckedName() const;
    const std::string& getLastChecked() const { return m_lastChecked; }
    bool isExclusive() const { return m_exclusive; }

private:
    std::map<std::string, gui_elements::CCheckBoxGuiElement*> m_boxes;
    std::string m_lastChecked;
    bool m_exclusive;
};

class RadioBtnContainer : public gui_elements::ActionListener, public GroupActionTarget {
public:
    RadioBtnContainer() = default;
    ~RadioBtnContainer() override;

    bool isMulticaster() const override { return false; }
    // The registered button of that name joins: its highlight no longer
    // follows the mouse, the group sets it down. Unknown names are ignored.
    void addButton(const std::string& name);
    // Every member up, the named one down.
    void select(const std::string& name);
    void actionPerformed(gui_elements::ActionEvent* event) override;
    const std::string& getSelected() const { return m_selected; }

private:
    std::map<std::string, gui_elements::ButtonGuiElement*> m_buttons;
    std::string m_selected;
};
