// The window system under a virtual display: SDL is open exactly while a
// real window or a GL device exists, and the display a test program starts
// never outlives the program, even one that crashes.
#include "platform/Window.h"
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
