// The application window and its message queue, in the shape the engine's
// Windows code expects: window handles, a window procedure, and messages
// read with PeekMessageA / GetMessageA and handed on with DispatchMessageA.
//
// A window is either real (an SDL window; its events become messages) or
// headless (no display: the null render back end and tests). Headless
// windows have a client size and a queue like real ones, but no events of
// their own. Main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>
#include <string>

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_POWERBROADCAST = 0x0218;
constexpr UINT WM_USER = 0x0400;

constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr LPARAM HTCLIENT = 1;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Virtual-key codes the window produces.
constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_SHIFT = 0x10;
constexpr WPARAM VK_CONTROL = 0x11;
constexpr WPARAM VK_MENU = 0x12;
constexpr WPARAM VK_PAUSE = 0x13;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_PRIOR = 0x21;
constexpr WPARAM VK_NEXT = 0x22;
constexpr WPARAM VK_END = 0x23;
constexpr WPARAM VK_HOME = 0x24;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;
constexpr WPARAM VK_INSERT = 0x2D;
constexpr WPARAM VK_DELETE = 0x2E;
constexpr WPARAM VK_NUMPAD0 = 0x60;
constexpr WPARAM VK_MULTIPLY = 0x6A;
constexpr WPARAM VK_ADD = 0x6B;
constexpr WPARAM VK_SUBTRACT = 0x6D;
constexpr WPARAM VK_DECIMAL = 0x6E;
constexpr WPARAM VK_DIVIDE = 0x6F;
constexpr WPARAM VK_F1 = 0x70;
constexpr WPARAM VK_OEM_3 = 0xC0; // the key left of 1

constexpr uint16_t loWord(uintptr_t value)
{
    return static_cast<uint16_t>(value & 0xFFFF);
}
constexpr uint16_t hiWord(uintptr_t value)
{
    return static_cast<uint16_t>((value >> 16) & 0xFFFF);
}

namespace platform {

struct WindowSettings {
    std::string className;
    std::string title;
    int clientWidth = 1024;
    int clientHeight = 768;
    bool fullscreen = false;
    // True: open no window system window at all.
    bool headless = false;
    // The window will carry an OpenGL context.
    bool openGL = false;
};

// A new window whose messages go to `procedure`; null (logged) when the
// window system refuses, never for a headless window.
HWND createWindow(const WindowSettings& settings, WNDPROC procedure);
bool isHeadless(HWND window);
void setWindowProcedure(HWND window, WNDPROC procedure);
// Client size in pixels (0, 0 for a null handle): the size the last mode
// change gave it, or the last the window system reported since.
void windowClientSize(HWND window, int& width, int& height);
// Resizes the client area; switches full screen on or off (at that size).
// In full screen on a screen without that mode the window takes the
// nearest mode the screen has: windowClientSize tells the size it got.
bool setWindowMode(HWND window, int clientWidth, int clientHeight, bool fullscreen);
bool isWindowFullscreen(HWND window);
void setWindowTitle(HWND window, const std::string& title);
// Size of the desktop, 1024 x 768 without a display.
void desktopSize(int& width, int& height);
// The environment names an X display (DISPLAY) or a Wayland one
// (WAYLAND_DISPLAY); an empty value names none.
bool x11DisplayNamed();
bool waylandDisplayNamed();
// From now on SIGTERM and SIGINT reach every window as WM_CLOSE at the next
// look at the queue, headless windows included, as closing a window would.
// When the main loop has not ended `graceMilliseconds` after the signal, or
// shutdown as long after the loop, the process ends by the signal anyway.
void closeWindowsOnTerminate(int graceMilliseconds = 5000);
// The main loop runs: from now on a quit must be answered within the grace
// time. Start-up (a slow load, an init script) is given twenty seconds.
void noteMainLoopStarted();
// The main loop has ended: shutdown gets its own grace time.
void noteMainLoopEnded();
// The process ends of itself now: a signal no longer ends it by force.
void standDownQuitWatchdog();
// Waits, without using the processor, until a message is queued or the
// window system has an event, at most `milliseconds`; true when there is
// something to read. Main thread.
bool waitForMessages(uint32_t milliseconds);
// True once the connection to the display has broken (the X server went
// away): every window got WM_CLOSE and nothing talks to the display again.
bool windowSystemLost();
// Whether the window system is open: from the first real window or GL device
// to the last one gone, after which its connection to the display is closed.
bool windowSystemOpen();

} // namespace platform

// The Win32-shaped entry points of the message queue. The queue is shared by
// all windows; `window` filters are honoured, message ranges are not.
BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits for a message; FALSE for WM_QUIT, TRUE otherwise.
BOOL GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL DestroyWindow(HWND window);
HWND GetDesktopWindow();
BOOL GetWindowRect(HWND window, RECT* rect);
// The system pointer over the game's windows: a display counter (shown at
// 0 and above; returns the new count) and the picture set on WM_SETCURSOR,
// none (null) or the window's own arrow, which DefWindowProcA sets again
// at every WM_SETCURSOR the window procedure leaves to it.
int ShowCursor(BOOL show);
HCURSOR SetCursor(HCURSOR cursor);
