/*
 * Sends clipboard text to SDL while its video subsystem is up and the window system is not lost;
 * otherwise it keeps the text in one string that lives as long as the process.
 */
#include "platform/Clipboard.h"
#include "platform/Window.h"

#include <SDL.h>

namespace platform {

namespace {

std::string& processClipboard()
{
    static std::string text;
    return text;
}

bool sdlClipboard()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && !windowSystemLost();
}

} // namespace

bool clipboardHasText()
{
    return sdlClipboard() ? SDL_HasClipboardText() == SDL_TRUE : !processClipboard().empty();
}

std::string getClipboardText()
{
    if (!sdlClipboard()) {
        return processClipboard();
    }
    char* text = SDL_GetClipboardText();
    if (text == nullptr) {
        return std::string();
    }
    // Copied out before SDL_free releases the buffer SDL handed back.
    std::string result(text);
    SDL_free(text);
    return result;
}

bool setClipboardText(const std::string& utf8)
{
    if (!sdlClipboard()) {
        processClipboard() = utf8;
        return true;
    }
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

} // namespace platform
