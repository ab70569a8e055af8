/*
 * Mouse callbacks update the pressed state, and clicks or repeat presses build an action event
 * that is sent through the element.
 */
#include "gui_elements/events/GuiPressable.h"

#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/GuiEvent.h"

namespace gui_elements {

GuiPressable::GuiPressable(const std::string& commandName)
    : m_commandName(commandName)
{
}

GuiPressable::~GuiPressable()
{
    if (m_element != nullptr) {
        // This takes the pressable out of the element's mouse chain and the element out of its
        // target set.
        m_element->removeMouseListener(this);
    }
}

void GuiPressable::mouseClicked(MouseEvent* event)
{
    fireAction(event->button, event->clickCount);
}

void GuiPressable::mousePressed(MouseEvent* event)
{
    // A first press (clickCount 1) sets pressed to 1. The second press of a double click
    // (clickCount 2) sets it to 0 and fires at once, for example button 0 gives an action with
    // modifiers 0 and clickCount 2.
    setPressed(event->clickCount == 1 ? 1 : 0);
    if (event->clickCount > 1) {
        mouseClicked(event);
    }
}

void GuiPressable::mouseReleased(MouseEvent*)
{
    setPressed(0);
}

void GuiPressable::fireAction(int32_t button, int32_t clickCount)
{
    if (m_element == nullptr) {
        return;
    }
    // The record lives on the stack and is gone as soon as processEvent returns.
    ActionEvent action;
    action.id = AE_PERFORMED;
    action.modifiers = static_cast<uint32_t>(button);
    action.clickCount = clickCount;
    // The static_cast picks the element's action-target part as the source.
    action.source = static_cast<ActionTarget*>(m_element);
    action.text = m_commandName;
    m_element->processEvent(&action);
}

} // namespace gui_elements
