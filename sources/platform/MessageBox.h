// Message boxes: a window with an OK button when there is a window system to
// show one, else the text on standard error.
//
// Boxes are never shown in windows while KELMO_NO_MESSAGE_BOX is set (to
// anything) or KELMO_RENDER_BACKEND is "null", which is how tests and
// headless runs keep them off the screen. Texts are in code page 1251.
#pragma once

#include <string>

namespace platform {

enum class MessageBoxIcon { information, warning, error };

// Whether showMessageBox would open a window: a display is named (DISPLAY
// or WAYLAND_DISPLAY) and boxes are not switched off.
bool messageBoxWindowsAllowed();

// Shows the text under the title and waits until the box is closed. Falls
// back to standard error when no window can be shown.
void showMessageBox(const std::string& title, const std::string& text, MessageBoxIcon icon);

} // namespace platform
