/*
 * Serves the toolkit's tick count from a replaceable function pointer, falling back to the
 * platform tick count while it is null.
 */
#include "gui_elements/GuiClock.h"

#include "platform/Clock.h"

namespace gui_elements {

namespace {

uint32_t (*g_tickSource)() = nullptr;

} // namespace

uint32_t guiTickCount()
{
    return g_tickSource != nullptr ? g_tickSource() : platform::getTickCount();
}

void setGuiTickSource(uint32_t (*source)())
{
    g_tickSource = source;
}

} // namespace gui_elements
