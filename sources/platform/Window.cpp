#include "platform/WindowInternal.h"

#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/LogSink.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace platform {

class Window {
public:
    WindowSettings settings;
    WNDPROC procedure = nullptr;
    SDL_Window* sdl = nullptr;
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    // Activation messages go out on a change only, as the window system's do.
    bool active = false;
};

namespace {

// How long a window manager may take to make a window full screen before
// the window counts as left as it was.
constexpr int kFullScreenWaitMs = 1000;

struct WindowSystem {
    std::vector<Window*> windows;
    std::deque<MSG> queue;
    std::map<int, std::function<void(const SDL_Event&)>> observers;
    int nextObserver = 1;
    int sdlVideoHolds = 0;
    bool sdlFailureLogged = false;
    bool quitPosted = false;
    int quitCode = 0;
    // The system pointer: its display counter and whether the window shows
    // its arrow (SetCursor).
    int pointerCount = 0;
    bool arrowSet = true;
    bool displayLost = false;
};

WindowSystem& windowSystem()
{
    static WindowSystem s;
    return s;
}

bool known(HWND window)
{
    auto& windows = windowSystem().windows;
    return window != nullptr && std::find(windows.begin(), windows.end(), window) != windows.end();
}

Window* windowOfSdl(Uint32 id)
{
    for (Window* w : windowSystem().windows) {
        if (w->sdl != nullptr && SDL_GetWindowID(w->sdl) == id) {
            return w;
        }
    }
    return nullptr;
}

void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg {};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = getTickCount();
    windowSystem().queue.push_back(msg);
}

// The one picture SetCursor knows besides none.
HCURSOR arrowCursor()
{
    static char arrow;
    return reinterpret_cast<HCURSOR>(&arrow);
}

void applyPointer()
{
    const auto& s = windowSystem();
    if (s.sdlVideoHolds > 0 && !s.displayLost) {
        SDL_ShowCursor(s.pointerCount >= 0 && s.arrowSet ? SDL_ENABLE : SDL_DISABLE);
    }
}

void postActivation(Window* w, bool active)
{
    if (w->active == active) {
        return;
    }
    w->active = active;
    if (active) {
        post(w, WM_ACTIVATEAPP, 1, 0);
        post(w, WM_ACTIVATE, WA_ACTIVE, 0);
        post(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), HTCLIENT | (LPARAM(WM_MOUSEMOVE) << 16));
    } else {
        post(w, WM_ACTIVATE, WA_INACTIVE, 0);
        post(w, WM_ACTIVATEAPP, 0, 0);
        // The pointer over an inactive window wears what that window gives it now.
        post(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), HTCLIENT | (LPARAM(WM_MOUSEMOVE) << 16));
    }
}

WPARAM virtualKey(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<WPARAM>('A' + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<WPARAM>('0' + (key - SDLK_0));
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return VK_F1 + static_cast<WPARAM>(key - SDLK_F1);
    }
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        return VK_NUMPAD0 + 1 + static_cast<WPARAM>(key - SDLK_KP_1);
    }
    switch (key) {
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_KP_0:
        return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDLK_KP_PLUS:
        return VK_ADD;
    case SDLK_KP_MINUS:
        return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
        return VK_DECIMAL;
    case SDLK_KP_DIVIDE:
        return VK_DIVIDE;
    case SDLK_BACKQUOTE:
        return VK_OEM_3;
    default:
        return 0;
    }
}

WPARAM mouseKeys()
{
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    SDL_Keymod mods = SDL_GetModState();
    WPARAM flags = 0;
    if (buttons & SDL_BUTTON_LMASK) {
        flags |= 0x0001;
    }
    if (buttons & SDL_BUTTON_RMASK) {
        flags |= 0x0002;
    }
    if (mods & KMOD_SHIFT) {
        flags |= 0x0004;
    }
    if (mods & KMOD_CTRL) {
        flags |= 0x0008;
    }
    if (buttons & SDL_BUTTON_MMASK) {
        flags |= 0x0010;
    }
    return flags;
}

LPARAM pointParam(int x, int y)
{
    return static_cast<LPARAM>(
        (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x));
}

void translate(const SDL_Event& event)
{
    auto& s = windowSystem();
    switch (event.type) {
    case SDL_QUIT:
        for (Window* w : s.windows) {
            if (w->sdl != nullptr) {
                post(w, WM_CLOSE, 0, 0);
            }
        }
        break;
    case SDL_WINDOWEVENT: {
        Window* w = windowOfSdl(event.window.windowID);
        if (w == nullptr) {
            break;
        }
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            postActivation(w, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            postActivation(w, false);
            break;
        case SDL_WINDOWEVENT_ENTER:
            post(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w), HTCLIENT | (LPARAM(WM_MOUSEMOVE) << 16));
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            w->width = event.window.data1;
            w->height = event.window.data2;
            post(w, WM_SIZE, SIZE_RESTORED, pointParam(w->width, w->height));
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            post(w, WM_SIZE, SIZE_MINIMIZED, 0);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            post(w, WM_PAINT, 0, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            post(w, WM_CLOSE, 0, 0);
            break;
        default:
            break;
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        Window* w = windowOfSdl(event.key.windowID);
        WPARAM key = virtualKey(event.key.keysym.sym);
        if (w == nullptr || key == 0) {
            break;
        }
        bool down = event.type == SDL_KEYDOWN;
        bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        uint32_t lParam = 1u | ((static_cast<uint32_t>(event.key.keysym.scancode) & 0xFF) << 16);
        if (alt) {
            lParam |= 1u << 29;
        }
        if (!down || event.key.repeat) {
            lParam |= 1u << 30;
        }
        if (!down) {
            lParam |= 1u << 31;
        }
        UINT message = down ? (alt || key == VK_MENU ? WM_SYSKEYDOWN : WM_KEYDOWN)
                            : (alt || key == VK_MENU ? WM_SYSKEYUP : WM_KEYUP);
        post(w, message, key, static_cast<LPARAM>(lParam));
        break;
    }
    case SDL_TEXTINPUT: {
        Window* w = windowOfSdl(event.text.windowID);
        if (w == nullptr) {
            break;
        }
        std::string ansi = utf8ToAnsi(event.text.text);
        for (char c : ansi) {
            post(w, WM_CHAR, static_cast<uint8_t>(c), 1);
        }
        break;
    }
    case SDL_MOUSEMOTION: {
        Window* w = windowOfSdl(event.motion.windowID);
        if (w != nullptr) {
            post(w, WM_MOUSEMOVE, mouseKeys(), pointParam(event.motion.x, event.motion.y));
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        Window* w = windowOfSdl(event.button.windowID);
        if (w == nullptr) {
            break;
        }
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        UINT message = 0;
        switch (event.button.button) {
        case SDL_BUTTON_LEFT:
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            break;
        case SDL_BUTTON_RIGHT:
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            break;
        case SDL_BUTTON_MIDDLE:
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            break;
        default:
            break;
        }
        if (message != 0) {
            post(w, message, mouseKeys(), pointParam(event.button.x, event.button.y));
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        Window* w = windowOfSdl(event.wheel.windowID);
        if (w != nullptr) {
            int x = 0;
            int y = 0;
            SDL_GetMouseState(&x, &y);
            auto delta = static_cast<uint16_t>(static_cast<int16_t>(event.wheel.y * 120));
            post(w, WM_MOUSEWHEEL, (static_cast<WPARAM>(delta) << 16) | mouseKeys(), pointParam(x, y));
        }
        break;
    }
    default:
        break;
    }
}

bool takeMessage(MSG* message, HWND window, bool remove)
{
    auto& queue = windowSystem().queue;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (window == nullptr || it->hwnd == window || it->message == WM_QUIT) {
            *message = *it;
            if (remove) {
                queue.erase(it);
            }
            return true;
        }
    }
    return false;
}

} // namespace

namespace {

bool environmentNames(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

} // namespace

bool x11DisplayNamed()
{
    return environmentNames("DISPLAY");
}

bool waylandDisplayNamed()
{
    return environmentNames("WAYLAND_DISPLAY");
}

namespace {

// The window systems a named display is reached by. Left to itself, SDL
// takes its offscreen driver when the display refuses the connection, and
// the game runs on with a window nobody sees and a display it never hears
// from again. A driver named in SDL_VIDEODRIVER is the user's and stands.
bool limitToWindowSystems()
{
    if (environmentNames("SDL_VIDEODRIVER")) {
        return false;
    }
    const bool x11 = x11DisplayNamed();
    const bool wayland = waylandDisplayNamed();
    if (!x11 && !wayland) {
        return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : (x11 ? "x11" : "wayland"));
    return true;
}

// A busy display server refuses connections now and then (its queue of
// waiting connections is full): a few tries over about three seconds.
bool initSdlVideo()
{
    const bool named = limitToWindowSystems();
    constexpr int kTries = 5;
    for (int attempt = 1;; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            return true;
        }
        if (!named || attempt == kTries) {
            return false;
        }
        platform::logWarning("window: the display refused the connection (%s); trying again", SDL_GetError());
        std::this_thread::sleep_for(std::chrono::milliseconds(100 << attempt));
    }
}

} // namespace

bool holdSdlVideo()
{
    auto& s = windowSystem();
    if (s.sdlVideoHolds == 0 && !initSdlVideo()) {
        if (!s.sdlFailureLogged) {
            platform::logError("window: no window system (%s)", SDL_GetError());
            s.sdlFailureLogged = true;
        }
        return false;
    }
    s.sdlFailureLogged = false;
    ++s.sdlVideoHolds;
    return true;
}

bool windowSystemOpen()
{
    return windowSystem().sdlVideoHolds > 0 && !windowSystem().displayLost;
}

bool windowSystemLost()
{
    return windowSystem().displayLost;
}

void closeSdlWindow(Uint32 windowId)
{
    if (Window* w = windowOfSdl(windowId)) {
        post(w, WM_CLOSE, 0, 0);
    }
}

void onDisplayLost()
{
    auto& s = windowSystem();
    if (s.displayLost) {
        return;
    }
    s.displayLost = true;
    platform::logError("window: the connection to the display is lost; the game ends");
    for (Window* w : s.windows) {
        if (w->sdl != nullptr) {
            post(w, WM_CLOSE, 0, 0);
        }
    }
}

void releaseSdlVideo()
{
    auto& s = windowSystem();
    if (s.sdlVideoHolds == 0 || --s.sdlVideoHolds > 0) {
        return;
    }
    // The pointer's state was the windows'; the next window starts afresh.
    s.pointerCount = 0;
    s.arrowSet = true;
    if (s.displayLost) {
        // Closing the connection would talk to the server that is gone.
        return;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        SDL_Quit();
    }
}

SDL_Window* sdlWindow(HWND window)
{
    return known(window) ? window->sdl : nullptr;
}

int addSdlEventObserver(std::function<void(const SDL_Event&)> observer)
{
    auto& s = windowSystem();
    int id = s.nextObserver++;
    s.observers[id] = std::move(observer);
    return id;
}

void removeSdlEventObserver(int id)
{
    windowSystem().observers.erase(id);
}

void pumpSdlEvents()
{
    auto& s = windowSystem();
    if (takeTerminateRequest()) {
        for (Window* w : s.windows) {
            post(w, WM_CLOSE, 0, 0);
        }
    }
    if (s.sdlVideoHolds == 0 || s.displayLost) {
        return;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        // Observers may remove themselves; walk a copy.
        auto observers = s.observers;
        for (auto& [id, observer] : observers) {
            observer(event);
        }
        translate(event);
    }
}

namespace {

constexpr int kMinimumTrackSize = 1;

// The window procedure's smallest size for the window (WM_GETMINMAXINFO),
// kept by the window system from now on.
void applyMinimumSize(Window* w)
{
    MINMAXINFO limits {};
    limits.ptMinTrackSize = POINT { kMinimumTrackSize, kMinimumTrackSize };
    SendMessageA(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    SDL_SetWindowMinimumSize(w->sdl, std::max<int>(kMinimumTrackSize, limits.ptMinTrackSize.x),
        std::max<int>(kMinimumTrackSize, limits.ptMinTrackSize.y));
}

// Moves a window that reaches past its screen back onto it: a window
// resized where it stands (a mode change, no window manager to place it)
// would otherwise hang off the right and bottom edges. A full-screen window
// covers its screen from the screen's corner.
void keepOnScreen(Window* w)
{
    int display = SDL_GetWindowDisplayIndex(w->sdl);
    SDL_Rect bounds {};
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
        return;
    }
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(w->sdl, &x, &y);
    if (w->fullscreen) {
        if (x != bounds.x || y != bounds.y) {
            SDL_SetWindowPosition(w->sdl, bounds.x, bounds.y);
        }
        return;
    }
    SDL_Rect usable {};
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        bounds = usable;
    }
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    SDL_GetWindowBordersSize(w->sdl, &top, &left, &bottom, &right);
    // Too big for the screen: its top-left corner stays on it.
    const int newX = std::max(bounds.x + left, std::min(x, bounds.x + bounds.w - w->width - right));
    const int newY = std::max(bounds.y + top, std::min(y, bounds.y + bounds.h - w->height - bottom));
    if (newX != x || newY != y) {
        SDL_SetWindowPosition(w->sdl, newX, newY);
    }
}

// Whether the window's screen lists a mode of exactly that size.
// A mode of the screen other than the one it shows: only then is full
// screen a mode switch. The screen's own size is the desktop's full screen,
// which the window takes even where no window manager would switch a mode.
bool screenHasMode(SDL_Window* sdl, int width, int height)
{
    const int display = std::max(0, SDL_GetWindowDisplayIndex(sdl));
    SDL_DisplayMode desktop {};
    if (SDL_GetDesktopDisplayMode(display, &desktop) == 0 && desktop.w == width && desktop.h == height) {
        return false;
    }
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode {};
        if (SDL_GetDisplayMode(display, i, &mode) == 0 && mode.w == width && mode.h == height) {
            return true;
        }
    }
    return false;
}

} // namespace

HWND createWindow(const WindowSettings& settings, WNDPROC procedure)
{
    auto window = std::make_unique<Window>();
    window->settings = settings;
    window->procedure = procedure;
    window->width = std::max(1, settings.clientWidth);
    window->height = std::max(1, settings.clientHeight);
    window->fullscreen = settings.fullscreen;
    if (!settings.headless) {
        if (!holdSdlVideo()) {
            return nullptr;
        }
        Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL;
        if (settings.fullscreen) {
            flags |= SDL_WINDOW_FULLSCREEN;
        }
        if (settings.openGL) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        }
        window->sdl = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
            window->width, window->height, flags);
        if (window->sdl == nullptr) {
            platform::logError(
                "window: \"%s\" could not be opened (%s)", settings.title.c_str(), SDL_GetError());
            releaseSdlVideo();
            return nullptr;
        }
        SDL_GetWindowSize(window->sdl, &window->width, &window->height);
        SDL_StartTextInput();
        watchDisplay(window->sdl);
    }
    HWND handle = window.release();
    windowSystem().windows.push_back(handle);
    if (handle->sdl != nullptr) {
        applyMinimumSize(handle);
        keepOnScreen(handle);
    }
    post(handle, WM_CREATE, 0, 0);
    postActivation(handle, true);
    return handle;
}

bool isHeadless(HWND window)
{
    return !known(window) || window->sdl == nullptr;
}

void setWindowProcedure(HWND window, WNDPROC procedure)
{
    if (known(window)) {
        window->procedure = procedure;
    }
}

void windowClientSize(HWND window, int& width, int& height)
{
    width = 0;
    height = 0;
    if (!known(window)) {
        return;
    }
    // The size the window was given, or the last the window system reported:
    // asked straight after a change the window system may still answer
    // with the old one.
    width = window->width;
    height = window->height;
}

bool setWindowMode(HWND window, int clientWidth, int clientHeight, bool fullscreen)
{
    if (!known(window) || clientWidth <= 0 || clientHeight <= 0) {
        return false;
    }
    window->fullscreen = fullscreen;
    if (window->sdl == nullptr) {
        window->width = clientWidth;
        window->height = clientHeight;
        return true;
    }
    if (windowSystem().displayLost) {
        return false;
    }
    if (fullscreen) {
        SDL_DisplayMode mode {};
        mode.w = clientWidth;
        mode.h = clientHeight;
        // Full screen from the screen's corner. The window takes the mode's
        // size by itself: resizing it as a window first races with that
        // where no window manager answers, and may leave it the old size.
        SDL_SetWindowDisplayMode(window->sdl, &mode);
        // A screen without that exact mode keeps its own: no mode switch is
        // tried, since a refused one (a virtual screen) may leave the window
        // at the asked size while it counts as full screen.
        const Uint32 flag = screenHasMode(window->sdl, clientWidth, clientHeight)
            ? SDL_WINDOW_FULLSCREEN
            : SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (SDL_SetWindowFullscreen(window->sdl, flag) != 0) {
            platform::logWarning(
                "window: full screen %dx%d refused (%s)", clientWidth, clientHeight, SDL_GetError());
            window->fullscreen = false;
        }
        // A screen that cannot take the mode keeps the nearest one it has, and
        // the window covers that: its size is the mode's, known now, while
        // the window system reports the new size only some time later.
        SDL_DisplayMode actual {};
        const int display = SDL_GetWindowDisplayIndex(window->sdl);
        const bool known = flag == SDL_WINDOW_FULLSCREEN
            ? SDL_GetWindowDisplayMode(window->sdl, &actual) == 0
            : SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &actual) == 0;
        if (window->fullscreen && known && actual.w > 0 && actual.h > 0) {
            clientWidth = actual.w;
            clientHeight = actual.h;
        }
        // A screen with no window manager (a bare virtual one) leaves the
        // window as it was, whatever SDL took for granted. The game then
        // runs in a window of the mode's size, laid out for what the screen
        // really shows.
        int shownWidth = 0;
        int shownHeight = 0;
        if (window->fullscreen
            && !waitForSystemWindowSize(
                window->sdl, clientWidth, clientHeight, kFullScreenWaitMs, shownWidth, shownHeight)) {
            platform::logMessage("window: the window system did not make the window full screen at %dx%d; "
                                 "it stays a window of that size",
                clientWidth, clientHeight);
            SDL_SetWindowFullscreen(window->sdl, 0);
            SDL_SetWindowSize(window->sdl, clientWidth, clientHeight);
            window->fullscreen = false;
            waitForSystemWindowSize(
                window->sdl, clientWidth, clientHeight, kFullScreenWaitMs, shownWidth, shownHeight);
            if (shownWidth > 0 && shownHeight > 0) {
                clientWidth = shownWidth;
                clientHeight = shownHeight;
            }
        }
    } else {
        SDL_SetWindowFullscreen(window->sdl, 0);
        SDL_SetWindowSize(window->sdl, clientWidth, clientHeight);
    }
    window->width = clientWidth;
    window->height = clientHeight;
    keepOnScreen(window);
    return true;
}

bool isWindowFullscreen(HWND window)
{
    return known(window) && window->fullscreen;
}

void setWindowTitle(HWND window, const std::string& title)
{
    if (!known(window)) {
        return;
    }
    window->settings.title = title;
    if (window->sdl != nullptr && !windowSystem().displayLost) {
        SDL_SetWindowTitle(window->sdl, ansiToUtf8(title).c_str());
    }
}

void desktopSize(int& width, int& height)
{
    width = 1024;
    height = 768;
    if (windowSystem().displayLost
        || (windowSystem().sdlVideoHolds == 0 && (!x11DisplayNamed() && !waylandDisplayNamed()))) {
        return;
    }
    if (!holdSdlVideo()) {
        return;
    }
    SDL_DisplayMode mode {};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    }
    releaseSdlVideo();
}

bool waitForMessages(uint32_t milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        pumpSdlEvents();
        auto& s = windowSystem();
        if (!s.queue.empty()) {
            return true;
        }
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            return false;
        }
        // In short slices, so that a closing signal is seen soon.
        const auto slice = std::min<Clock::duration>(left, std::chrono::milliseconds(10));
        if (s.sdlVideoHolds > 0 && !s.displayLost) {
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(slice).count();
            SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
        } else {
            std::this_thread::sleep_for(slice);
        }
    }
}

} // namespace platform

using platform::takeMessage;
using platform::windowSystem;

BOOL PeekMessageA(MSG* message, HWND window, UINT, UINT, UINT removeFlags)
{
    if (message == nullptr) {
        return FALSE;
    }
    platform::pumpSdlEvents();
    return takeMessage(message, window, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* message, HWND window, UINT, UINT)
{
    if (message == nullptr) {
        return FALSE;
    }
    for (;;) {
        platform::pumpSdlEvents();
        if (takeMessage(message, window, true)) {
            return message->message == WM_QUIT ? FALSE : TRUE;
        }
        platform::waitForMessages(10);
    }
}

BOOL TranslateMessage(const MSG* message)
{
    // Characters come from the window system's text input already.
    return message != nullptr && (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN)
        ? TRUE
        : FALSE;
}

LRESULT DispatchMessageA(const MSG* message)
{
    if (message == nullptr || !platform::known(message->hwnd)) {
        return 0;
    }
    return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window != nullptr && !platform::known(window)) {
        return FALSE;
    }
    platform::post(window, message, wParam, lParam);
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!platform::known(window)) {
        return 0;
    }
    if (window->procedure != nullptr) {
        return window->procedure(window, message, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    platform::post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_SETCURSOR && loWord(static_cast<uintptr_t>(lParam)) == HTCLIENT) {
        SetCursor(platform::arrowCursor());
        return FALSE;
    }
    if (message == WM_CLOSE && platform::known(window)) {
        // The owner destroys the window; its procedure hears of the request.
        if (window->procedure != nullptr) {
            window->procedure(window, WM_DESTROY, 0, 0);
        }
    }
    return 0;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    if (rect == nullptr || !platform::known(window)) {
        return FALSE;
    }
    int width = 0;
    int height = 0;
    platform::windowClientSize(window, width, height);
    *rect = RECT { 0, 0, width, height };
    return TRUE;
}

BOOL DestroyWindow(HWND window)
{
    auto& s = windowSystem();
    auto it = std::find(s.windows.begin(), s.windows.end(), window);
    if (it == s.windows.end()) {
        return FALSE;
    }
    s.windows.erase(it);
    s.queue.erase(
        std::remove_if(s.queue.begin(), s.queue.end(), [&](const MSG& m) { return m.hwnd == window; }),
        s.queue.end());
    if (window->sdl != nullptr) {
        // A window of a display that is gone is left to the process's end.
        if (!s.displayLost) {
            SDL_DestroyWindow(window->sdl);
        }
        platform::releaseSdlVideo();
    }
    delete window;
    return TRUE;
}

int ShowCursor(BOOL show)
{
    auto& s = windowSystem();
    s.pointerCount += show != FALSE ? 1 : -1;
    platform::applyPointer();
    return s.pointerCount;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    auto& s = windowSystem();
    HCURSOR previous = s.arrowSet ? platform::arrowCursor() : nullptr;
    s.arrowSet = cursor != nullptr;
    platform::applyPointer();
    return previous;
}

HWND GetDesktopWindow()
{
    // A handle no window has: only GetWindowRect answers for it.
    static platform::Window desktop;
    return &desktop;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    if (rect == nullptr) {
        return FALSE;
    }
    if (window == GetDesktopWindow()) {
        int width = 0;
        int height = 0;
        platform::desktopSize(width, height);
        *rect = RECT { 0, 0, width, height };
        return TRUE;
    }
    return GetClientRect(window, rect);
}
