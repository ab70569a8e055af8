/*
 * Defines the type names under which the fly panel factories know these classes.
 */
#include "gui_elements/widgets/CFlyEngine.h"

namespace gui_elements {

const char* const CFlyBorderPanelGuiElement::TypeName = "FlyBorderPanel";
const char* const CFlyPanelGuiElement::TypeName = "FlyPanel";

} // namespace gui_elements
