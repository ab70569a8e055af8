/*
 * Shows a message box through SDL when a window system is reachable and no environment variable
 * switches boxes off; otherwise, or when SDL fails, it prints the title and text to standard
 * error. Both texts are converted from the code page to UTF-8 before either path is taken.
 */
#include "platform/MessageBox.h"

#include "platform/CodePage.h"
#include "platform/Window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

Uint32 sdlFlags(MessageBoxIcon icon)
{
    switch (icon) {
    case MessageBoxIcon::warning:
        return SDL_MESSAGEBOX_WARNING;
    case MessageBoxIcon::error:
        return SDL_MESSAGEBOX_ERROR;
    // Any icon other than warning or error gets the information style.
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

} // namespace

bool messageBoxWindowsAllowed()
{
    if (std::getenv("KELMO_NO_MESSAGE_BOX") != nullptr || windowSystemLost()) {
        return false;
    }
    // Only the exact backend name "null" suppresses boxes; any other value leaves them allowed.
    const char* backend = std::getenv("KELMO_RENDER_BACKEND");
    if (backend != nullptr && std::strcmp(backend, "null") == 0) {
        return false;
    }
    return x11DisplayNamed() || waylandDisplayNamed();
}

void showMessageBox(const std::string& title, const std::string& text, MessageBoxIcon icon)
{
    const std::string utf8Title = ansiToUtf8(title);
    const std::string utf8Text = ansiToUtf8(text);
    // A failing SDL call falls through to standard error as well, so the text still appears
    // somewhere.
    if (messageBoxWindowsAllowed()
        && SDL_ShowSimpleMessageBox(sdlFlags(icon), utf8Title.c_str(), utf8Text.c_str(), nullptr) == 0) {
        return;
    }
    std::fprintf(stderr, "%s\n%s\n", utf8Title.c_str(), utf8Text.c_str());
    std::fflush(stderr);
}

} // namespace platform
