// The window system under a virtual display: SDL is open exactly while a
// real window or a GL device exists, the display a test program starts
// never outlives the program, even one that crashes, and a window changed
// in size or mode lies on its screen at the size it was told it has.
#include "platform/Window.h"
#include "platform/WindowInternal.h"
#include "platform/d3d9/D3D9Backend.h"

#include "support/GLTestEnvironment.h"
#include "support/RenderTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

using testing_support::GLTestEnvironment;

namespace {

HWND openWindow()
{
    platform::WindowSettings settings;
    settings.title = "window system";
    settings.clientWidth = 32;
    settings.clientHeight = 32;
    settings.openGL = true;
    return platform::createWindow(settings, nullptr);
}

// Gone, or a zombie no one has reaped yet.
bool processGone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    return !(stat >> number >> name >> state) || state == "Z" || state == "X";
}

} // namespace

TEST(WindowSystem, OpenFromTheFirstWindowOrDeviceToTheLast)
{
    if (!GLTestEnvironment::ready()) {
        GTEST_SKIP() << "Xvfb could not be started";
    }
    ASSERT_FALSE(platform::windowSystemOpen());
    HWND first = openWindow();
    HWND second = openWindow();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(platform::windowSystemOpen());

    IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(direct3D, nullptr);
    D3DPRESENT_PARAMETERS params {};
    params.Windowed = TRUE;
    params.hDeviceWindow = second;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, second, 0, &params, &device), D3D_OK);

    DestroyWindow(first);
    EXPECT_TRUE(platform::windowSystemOpen());
    // The device's context goes before SDL does, whichever goes last.
    DestroyWindow(second);
    EXPECT_TRUE(platform::windowSystemOpen());
    device->Release();
    direct3D->Release();
    EXPECT_FALSE(platform::windowSystemOpen());

    // And it opens again for the next window.
    HWND again = openWindow();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(platform::windowSystemOpen());
    DestroyWindow(again);
    EXPECT_FALSE(platform::windowSystemOpen());
}

TEST(WindowSystem, HeadlessWindowsLeaveItClosed)
{
    platform::WindowSettings settings;
    settings.headless = true;
    HWND window = platform::createWindow(settings, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(platform::windowSystemOpen());
    DestroyWindow(window);
}

TEST(VirtualDisplayDeathTest, GoesWithAProgramThatCrashes)
{
    // The child goes on from here, so it writes where this process reads.
    GTEST_FLAG_SET(death_test_style, "fast");
    testing_support::TempDir dir;
    const std::string pidFile = (dir.path() / "xvfb.pid").string();
    EXPECT_DEATH(
        {
            testing_support::VirtualDisplay display;
            std::ofstream(pidFile) << display.serverPid() << "\n";
            std::abort();
        },
        "");
    pid_t server = -1;
    std::ifstream(pidFile) >> server;
    if (server <= 0) {
        GTEST_SKIP() << "Xvfb could not be started";
    }
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = processGone(server);
        if (!gone) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_TRUE(gone) << "Xvfb " << server << " outlived its program";
    if (!gone) {
        kill(server, SIGKILL);
    }
}

namespace {

HWND openWindowOfSize(int width, int height)
{
    platform::WindowSettings settings;
    settings.title = "window system";
    settings.clientWidth = width;
    settings.clientHeight = height;
    settings.openGL = true;
    return platform::createWindow(settings, nullptr);
}

// The window system's events of the last moments read into the queue.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        platform::pumpSdlEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Pumps events until `done` holds, for at most five seconds: a loaded
// machine's window system answers late.
template <class Done> void settleUntil(Done done)
{
    for (int i = 0; i < 500 && !done(); ++i) {
        platform::pumpSdlEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int minimumSizeAsked = 0;

LRESULT askForMinimumSize(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETMINMAXINFO) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT { 100, 120 };
        ++minimumSizeAsked;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

TEST(WindowSystem, AWindowResizedWhereItStandsIsMovedBackOntoItsScreen)
{
    if (!GLTestEnvironment::ready()) {
        GTEST_SKIP() << "Xvfb could not be started";
    }
    HWND window = openWindowOfSize(320, 240);
    ASSERT_NE(window, nullptr);
    SDL_Window* sdl = platform::sdlWindow(window);
    SDL_Rect screen {};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
    // Opened centred, as the game's window is.
    int x = -1;
    int y = -1;
    SDL_GetWindowPosition(sdl, &x, &y);
    EXPECT_EQ(x, (screen.w - 320) / 2);

    struct Case {
        int width, height;
        bool fullscreen;
    };
    for (const Case& c : { Case { 800, 600, false }, Case { screen.w, screen.h, false },
             Case { screen.w, screen.h, true }, Case { 300, 200, false } }) {
        SDL_SetWindowPosition(sdl, screen.w - 100, screen.h - 100);
        ASSERT_TRUE(platform::setWindowMode(window, c.width, c.height, c.fullscreen));
        settle();
        SDL_GetWindowPosition(sdl, &x, &y);
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(sdl, &width, &height);
        EXPECT_GE(x, 0) << c.width << " x " << c.height;
        EXPECT_GE(y, 0) << c.width << " x " << c.height;
        EXPECT_LE(x + width, screen.w) << c.width << " x " << c.height;
        EXPECT_LE(y + height, screen.h) << c.width << " x " << c.height;
    }
    DestroyWindow(window);
}

TEST(WindowSystem, FullScreenInAModeTheScreenLacksTakesTheScreensOwnAtOnce)
{
    if (!GLTestEnvironment::ready()) {
        GTEST_SKIP() << "Xvfb could not be started";
    }
    HWND window = openWindowOfSize(320, 240);
    ASSERT_NE(window, nullptr);
    SDL_DisplayMode desktop {};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    // The virtual screen has one mode; whoever draws for the window must
    // know the size it gets when the change returns, not when the window
    // system gets round to saying so.
    for (const bool fullscreen : { true, false, true }) {
        ASSERT_TRUE(platform::setWindowMode(window, 640, 480, fullscreen));
        int width = 0;
        int height = 0;
        platform::windowClientSize(window, width, height);
        const int expectedWidth = fullscreen ? desktop.w : 640;
        const int expectedHeight = fullscreen ? desktop.h : 480;
        EXPECT_EQ(width, expectedWidth) << (fullscreen ? "full screen" : "window");
        EXPECT_EQ(height, expectedHeight);
        settleUntil([&] {
            SDL_GL_GetDrawableSize(platform::sdlWindow(window), &width, &height);
            return width == expectedWidth && height == expectedHeight;
        });
        EXPECT_EQ(width, expectedWidth) << "and the window system agrees";
        EXPECT_EQ(height, expectedHeight);
    }
    DestroyWindow(window);
}

TEST(WindowSystem, TheWindowProceduresMinimumSizeIsKept)
{
    if (!GLTestEnvironment::ready()) {
        GTEST_SKIP() << "Xvfb could not be started";
    }
    minimumSizeAsked = 0;
    platform::WindowSettings settings;
    settings.clientWidth = 320;
    settings.clientHeight = 240;
    HWND window = platform::createWindow(settings, askForMinimumSize);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(minimumSizeAsked, 1);
    int width = 0;
    int height = 0;
    SDL_GetWindowMinimumSize(platform::sdlWindow(window), &width, &height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 120);
    DestroyWindow(window);
}
