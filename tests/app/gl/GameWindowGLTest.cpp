// The real game's window under a virtual display: in full screen the frame,
// the GUI and the window have one size, the window never shrinks below its
// minimum, the system pointer gives way to the GUI's own while the game has
// the focus, and the main menu's EXIT ends the game.
#include "app/CInterfaceAll.h"
#include "app/CTorvane.h"
#include "app/input/CDirectInput8.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "frontend/MainMenu.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "platform/WindowInternal.h"
#include "render/device/CD3DDevice.h"
#include "render/device/CMyD3DApplication.h"
#include "support/GLTestEnvironment.h"
#include "support/GameFolderSupport.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

class GameWindow : public testing_support::GameFolderTest {
protected:
    // The game in full screen (the shipped setting) or in a window.
    void start(bool windowed)
    {
        makeGame(std::string("startUpVideo\tfalse\nwndModeScreen\t") + (windowed ? "true" : "false") + "\n");
        ASSERT_TRUE(application->StartUp(""));
        cv_d_grPerf->setBool(true);
        window = platform::sdlWindow(renderWindow);
        ASSERT_NE(window, nullptr);
        // The first tick opens the main menu; the window's own events settle.
        runTicks(3);
    }

    void TearDown() override
    {
        GameFolderTest::TearDown();
        cv_d_grPerf->setBool(false);
        cv_wndModeScreen->setBool(false);
    }

    // The main loop's share: the window's messages, then a tick and its frame.
    void runTicks(int count)
    {
        for (int i = 0; i < count; ++i) {
            MSG message {};
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            if (application->Tick()) {
                application->Render();
            }
        }
    }

    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    void moveMouseTo(float x, float y)
    {
        CDirectInput8* input = CDirectInput8::getInstance();
        SDL_Event event {};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(window);
        event.motion.xrel = static_cast<int>(x - input->mouse.CurPos.x);
        event.motion.yrel = static_cast<int>(y - input->mouse.CurPos.y);
        push(event);
    }

    void clickLeft()
    {
        for (const bool down : { true, false }) {
            SDL_Event event {};
            event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.windowID = SDL_GetWindowID(window);
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            push(event);
            runTicks(1);
        }
    }

    SDL_Window* window = nullptr;
};

// The game on a screen larger than its 1024 x 768 window, with no window
// manager (the screen run.sh makes when there is none): whether the window
// goes full screen or stays as it is, the frame, the GUI and the pointer
// take the size the screen shows.
class GameOnALargerScreen : public GameWindow {
protected:
    void SetUp() override
    {
        screen = std::make_unique<testing_support::VirtualDisplay>(1280, 1024);
        if (screen->display().empty()) {
            GTEST_SKIP() << "no virtual display";
        }
        if (const char* display = std::getenv("DISPLAY")) {
            savedDisplay = display;
        }
        setenv("DISPLAY", screen->display().c_str(), 1);
    }
    void TearDown() override
    {
        GameWindow::TearDown();
        if (savedDisplay.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", savedDisplay.c_str(), 1);
        }
    }

    // Every part of the element lies inside the frame.
    static void expectInside(const char* name, int width, int height)
    {
        gui_elements::GuiElement* element = gui_elements::GuiManager::getInstance()->findElement(name);
        ASSERT_NE(element, nullptr) << name;
        const float left = element->_getDerivedLeft(false) * static_cast<float>(width);
        const float top = element->_getDerivedTop(false) * static_cast<float>(height);
        EXPECT_GE(left, -0.5f) << name;
        EXPECT_GE(top, -0.5f) << name;
        EXPECT_LE(left + element->getPixelWidth(), static_cast<float>(width) + 0.5f) << name;
        EXPECT_LE(top + element->getPixelHeight(), static_cast<float>(height) + 0.5f) << name;
    }

    std::unique_ptr<testing_support::VirtualDisplay> screen;
    std::string savedDisplay;
};

bool pointerShown()
{
    return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

} // namespace

TEST_F(GameWindow, InFullScreenTheFrameTheGuiAndTheWindowHaveOneSize)
{
    if (!testing_support::GLTestEnvironment::ready()) {
        GTEST_SKIP() << "no virtual display";
    }
    start(false);
    CMyD3DApplication* d3d = d3dApplication();
    ASSERT_NE(d3d, nullptr);
    ASSERT_FALSE(d3d->isWindowed());
    // The main menu asked for 1024 x 768 after start-up took the screen's size.
    for (int pass = 0; pass < 2; ++pass) {
        int drawableWidth = 0;
        int drawableHeight = 0;
        SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
        int backWidth = 0;
        int backHeight = 0;
        testing_support::readBackBuffer(renderDevice, backWidth, backHeight);
        EXPECT_EQ(backWidth, drawableWidth) << "a frame of another size is stretched onto the window";
        EXPECT_EQ(backHeight, drawableHeight);
        EXPECT_EQ(d3d->getClientWidth(), drawableWidth);
        auto* overlays = gui_elements::OverlayManager::getInstance();
        EXPECT_EQ(overlays->getViewportWidth(), drawableWidth) << "the GUI is laid out for another size";
        EXPECT_EQ(overlays->getViewportHeight(), drawableHeight);
        int x = -1;
        int y = -1;
        SDL_GetWindowPosition(window, &x, &y);
        EXPECT_EQ(x, 0) << "a full-screen window covers its screen from the corner";
        EXPECT_EQ(y, 0);
        // And the same once the window system's late reports are in.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        runTicks(2);
    }
}

TEST_F(GameWindow, TheWindowKeepsItsMinimumSize)
{
    if (!testing_support::GLTestEnvironment::ready()) {
        GTEST_SKIP() << "no virtual display";
    }
    start(true);
    int width = 0;
    int height = 0;
    SDL_GetWindowMinimumSize(window, &width, &height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 100);
}

TEST_F(GameWindow, TheGuiDrawsThePointerWhileTheGameHasTheFocus)
{
    if (!testing_support::GLTestEnvironment::ready()) {
        GTEST_SKIP() << "no virtual display";
    }
    start(true);
    ASSERT_TRUE(isMainMenuVisible());
    EXPECT_FALSE(pointerShown()) << "the system pointer is hidden over the active game";
    moveMouseTo(100.0f, 120.0f);
    runTicks(2);
    testing_support::saveScreenshot(renderDevice, "main_menu_pointer");
    // The cursor's arrow points with its top-left pixel; inside it is pale.
    const uint32_t inside = testing_support::backBufferPixel(renderDevice, 102, 128);
    EXPECT_GT((inside >> 16) & 0xFF, 200u) << std::hex << inside << ": no cursor at the mouse";
    EXPECT_GT((inside >> 8) & 0xFF, 200u) << std::hex << inside;

    // Activation as the window system reports it (sent, so that no real
    // focus change of the virtual display can come between).
    const LPARAM overClient = HTCLIENT | (LPARAM(WM_MOUSEMOVE) << 16);
    SendMessageA(renderWindow, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessageA(renderWindow, WM_SETCURSOR, 0, overClient);
    EXPECT_TRUE(pointerShown()) << "another program's turn: the system pointer is back";
    SendMessageA(renderWindow, WM_ACTIVATE, WA_ACTIVE, 0);
    SendMessageA(renderWindow, WM_SETCURSOR, 0, overClient);
    EXPECT_FALSE(pointerShown());
}

TEST_F(GameWindow, ExitOnTheMainMenuEndsTheGame)
{
    if (!testing_support::GLTestEnvironment::ready()) {
        GTEST_SKIP() << "no virtual display";
    }
    start(true);
    ASSERT_TRUE(isMainMenuVisible());
    int width = 0;
    int height = 0;
    platform::windowClientSize(renderWindow, width, height);
    // The 256 x 448 panel is centred; its EXIT plaque spans (28, 324) to (228, 364).
    const float panelLeft = static_cast<float>(width - 256) / 2.0f;
    const float panelTop = static_cast<float>(height - 448) / 2.0f;
    moveMouseTo(panelLeft + 128.0f, panelTop + 280.0f);
    runTicks(1);
    clickLeft();
    EXPECT_FALSE(application->quitRequested) << "the plaque above EXIT does not end the game";
    moveMouseTo(panelLeft + 128.0f, panelTop + 344.0f);
    runTicks(1);
    clickLeft();
    EXPECT_TRUE(application->quitRequested);
}

TEST_F(GameOnALargerScreen, TheGuiThePointerAndTheFrameFollowTheWindowNotTheScreen)
{
    // The shipped content starts the game and its campaign without a warning.
    QCC::LogCapture log;
    start(false);
    int shownWidth = 0;
    int shownHeight = 0;
    platform::waitForSystemWindowSize(window, 0, 0, 0, shownWidth, shownHeight);
    ASSERT_GT(shownWidth, 0);
    CMyD3DApplication* d3d = d3dApplication();
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->getClientWidth(), shownWidth);
    EXPECT_EQ(d3d->getClientHeight(), shownHeight);
    int backWidth = 0;
    int backHeight = 0;
    testing_support::readBackBuffer(renderDevice, backWidth, backHeight);
    EXPECT_EQ(backWidth, shownWidth);
    EXPECT_EQ(backHeight, shownHeight);
    auto* overlays = gui_elements::OverlayManager::getInstance();
    EXPECT_EQ(overlays->getViewportWidth(), shownWidth);
    EXPECT_EQ(overlays->getViewportHeight(), shownHeight);
    CDirectInput8* input = CDirectInput8::getInstance();
    ASSERT_NE(input, nullptr);
    EXPECT_FLOAT_EQ(input->mouse.PosRangeMax.x, static_cast<float>(shownWidth))
        << "the pointer leaves the window";
    EXPECT_FLOAT_EQ(input->mouse.PosRangeMax.y, static_cast<float>(shownHeight));

    // The menu in the middle of the window.
    gui_elements::GuiElement* menu = gui_elements::GuiManager::getInstance()->findElement("MainMenuPanel");
    ASSERT_NE(menu, nullptr);
    const float middle
        = menu->_getDerivedLeft(false) * static_cast<float>(shownWidth) + menu->getPixelWidth() / 2;
    EXPECT_NEAR(middle, shownWidth / 2.0f, 2.0f) << "the menu is off centre";
    testing_support::saveScreenshot(renderDevice, "larger_screen_menu");

    // The campaign: its main bar and its date in the window.
    ASSERT_NE(MainMenu::getInstance(), nullptr);
    ASSERT_TRUE(MainMenu::getInstance()->startNewCampaign());
    runTicks(3);
    testing_support::saveScreenshot(renderDevice, "larger_screen_campaign");
    expectInside("sl_mb_panel", shownWidth, shownHeight);
    expectInside("sl_mb/datetime", shownWidth, shownHeight);
    for (const QCC::LogRecord& record : log.records()) {
        EXPECT_EQ(record.level, "MESSAGE") << record.text;
    }
}
