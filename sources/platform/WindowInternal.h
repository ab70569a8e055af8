// Inside the platform layer only: the SDL side of windows, for the render
// and input back ends.
#pragma once

#include "platform/Window.h"

#include <SDL.h>

#include <functional>

namespace platform {

// The SDL window of a real window; null for headless ones.
SDL_Window* sdlWindow(HWND window);
// Makes sure SDL's video is up; false (logged once) when there is no display.
bool ensureSdlVideo();
// Called with every SDL event the message pump reads, before it becomes a
// message. Returns an id for removeSdlEventObserver.
int addSdlEventObserver(std::function<void(const SDL_Event&)> observer);
void removeSdlEventObserver(int id);
// Reads the pending SDL events into the message queue.
void pumpSdlEvents();

} // namespace platform
