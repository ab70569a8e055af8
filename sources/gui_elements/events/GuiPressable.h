// GuiPressable: the mouse listener that turns clicks on its element into
// action events (id 1001) whose action command is the name it was given.
// A double-click press fires at once. Buttons read its pressed state.
#pragma once

#include "gui_elements/events/EventListener.h"

#include <cstdint>
#include <string>

namespace gui_elements {

class GuiElement;

class GuiPressable : public MouseListener {
public:
    explicit GuiPressable(const std::string& commandName);
    // Stops listening to its element, when it has one.
    ~GuiPressable() override;

    void mouseClicked(MouseEvent* event) override;
    void mouseEntered(MouseEvent*) override { }
    void mouseExited(MouseEvent*) override { }
    void mousePressed(MouseEvent* event) override;
    void mouseReleased(MouseEvent* event) override;
    virtual void setPressed(int32_t value) { m_pressed = value; }

    // An action event (modifiers = the button, the click count, the element's
    // action-target part as source, the command name as text) goes to the
    // element's processEvent, which hands it to its action listener when the
    // element is visible, enabled and not event transparent.
    void fireAction(int32_t button, int32_t clickCount);

    const std::string& getCommandName() const { return m_commandName; }
    int32_t getPressed() const { return m_pressed; }
    GuiElement* getElement() const { return m_element; }
    // The owner sets the element it serves; the pressable does not attach itself.
    void setElement(GuiElement* element) { m_element = element; }

private:
    std::string m_commandName;
    int32_t m_pressed = 0;
    GuiElement* m_element = nullptr;
};

} // namespace gui_elements
