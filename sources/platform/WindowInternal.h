// Inside the platform layer only: the SDL side of windows, for the render
// and input back ends.
#pragma once

#include "platform/Window.h"

#include <SDL.h>

#include <functional>

namespace platform {

// The SDL window of a real window; null for headless ones.
SDL_Window* sdlWindow(HWND window);
// SDL's video is up while anything holds it: every real window and every GL
// device holds it, and when the last hold goes SDL shuts down, closing the
// connection to the display (so a display may go away after its last
// window, and the game ends with SDL closed). holdSdlVideo is false, and
// holds nothing, when there is no display (logged once until one appears).
bool holdSdlVideo();
void releaseSdlVideo();
// Called with every SDL event the message pump reads, before it becomes a
// message. Returns an id for removeSdlEventObserver.
int addSdlEventObserver(std::function<void(const SDL_Event&)> observer);
void removeSdlEventObserver(int id);
// Reads the pending SDL events into the message queue.
void pumpSdlEvents();
// Whether SIGTERM or SIGINT came since the last call.
bool takeTerminateRequest();
// Watches the connection to the display of the window: when it breaks, a
// log line and onDisplayLost instead of the display library ending the
// process. Once per display connection; nothing for other window systems.
void watchDisplay(SDL_Window* window);
// Waits (at most `waitMs`) until the window system has given the window the
// size; true when it has. `width` and `height` are what it has now: the
// size the screen shows, whatever SDL took for granted. Where the size
// cannot be asked (another window system) the wanted size counts as given.
bool waitForSystemWindowSize(
    SDL_Window* window, int wantedWidth, int wantedHeight, int waitMs, int& width, int& height);
// The window system destroyed the window behind our back: it gets WM_CLOSE.
void closeSdlWindow(Uint32 windowId);
// The display is gone: every window gets WM_CLOSE and nothing talks to the
// display again (windowSystemLost).
void onDisplayLost();

} // namespace platform
