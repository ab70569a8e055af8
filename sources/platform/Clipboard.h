// The system clipboard's text, in UTF-8. SDL's clipboard while its video
// subsystem runs (the game's window); otherwise a clipboard of the process
// alone, so headless runs and tests copy and paste within the game.
#pragma once

#include <string>

namespace platform {

// True when the clipboard holds text.
bool clipboardHasText();
// The clipboard's text; empty when it holds none.
std::string getClipboardText();
// False when the system refused it.
bool setClipboardText(const std::string& utf8);

} // namespace platform
