/*
 * Supplies the default element deletion that factories inherit unless they override it.
 */
#include "gui_elements/manager/GuiElementFactory.h"

#include "gui_elements/elements/GuiElement.h"

namespace gui_elements {

void GuiElementFactory::destroyElement(GuiElement* element)
{
    delete element;
}

} // namespace gui_elements
