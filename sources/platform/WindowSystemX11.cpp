// What the X display library would otherwise do on its own: end the process
// when the connection to the server breaks (the server was stopped), and on
// any protocol error (a window destroyed by another program). A broken
// connection becomes a log line and the close of every window; an error
// becomes a log line, and the close of the window when it names one of the
// game's windows.
#include "platform/LogSink.h"
#include "platform/WindowInternal.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>
#include <vector>

namespace platform {

namespace {

struct WatchedWindow {
    ::Window system;
    Uint32 sdlId;
    // Its close was asked for already.
    bool closing;
};

std::vector<WatchedWindow>& watched()
{
    static std::vector<WatchedWindow> windows;
    return windows;
}

int onIOError(Display*)
{
    // Returning hands over to the exit handler below.
    return 0;
}

void onIOErrorExit(Display*, void*)
{
    // Xlib leaves the connection alone from here on; so does the game.
    onDisplayLost();
}

int onProtocolError(Display* display, XErrorEvent* error)
{
    char text[160] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    for (WatchedWindow& window : watched()) {
        if (window.system == error->resourceid) {
            if (!window.closing) {
                window.closing = true;
                logError("window: the window system reports \"%s\" for the game's window; it closes", text);
                closeSdlWindow(window.sdlId);
            }
            return 0;
        }
    }
    logWarning("window: the window system reports \"%s\" (request %d)", text, error->request_code);
    return 0;
}

} // namespace

void watchDisplay(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    std::vector<WatchedWindow>& windows = watched();
    // A window of the same number on an earlier connection is long gone.
    std::erase_if(windows, [&](const WatchedWindow& w) { return w.system == info.info.x11.window; });
    windows.push_back(WatchedWindow { info.info.x11.window, SDL_GetWindowID(window), false });
    // The error handlers are the process's; SDL puts its own in whenever it
    // opens the display, so they go in again with every window.
    XSetErrorHandler(onProtocolError);
    XSetIOErrorHandler(onIOError);
    XSetIOErrorExitHandler(info.info.x11.display, onIOErrorExit, nullptr);
}

bool waitForSystemWindowSize(
    SDL_Window* window, int wantedWidth, int wantedHeight, int waitMs, int& width, int& height)
{
    width = wantedWidth;
    height = wantedHeight;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE
        || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        XSync(info.info.x11.display, False);
        XWindowAttributes attributes {};
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) {
            return true;
        }
        width = attributes.width;
        height = attributes.height;
        if ((width == wantedWidth && height == wantedHeight) || std::chrono::steady_clock::now() >= end) {
            return width == wantedWidth && height == wantedHeight;
        }
        // SDL finishes some changes only as it reads the window's events.
        SDL_PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace platform
