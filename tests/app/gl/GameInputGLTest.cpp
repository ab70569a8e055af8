// The real game under a virtual display, fed with window-system events as a
// player's mouse and keyboard make them: the mouse moves the GUI's cursor,
// a click and a key reach the overlays, and losing the window's focus stops
// the input until it returns.
#include "app/AppHooks.h"
#include "app/CInterfaceAll.h"
#include "app/CTorvane.h"
#include "app/cursors/CMouseCursorFactory.h"
#include "app/input/CDirectInput8.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/EventListener.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "platform/WindowInternal.h"
#include "render/device/CD3DDevice.h"
#include "render/device/CMyD3DApplication.h"
#include "support/GLTestEnvironment.h"
#include "support/GameFolderSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What the overlays hear of the keyboard.
struct KeyJournal : gui_elements::KeyListener {
    // Only `keyPressed` records a code, despite the vector's name. A press followed by a release
    // therefore adds exactly one entry.
    void keyPressed(gui_elements::KeyEvent* e) override { released.push_back(e->keyCode); }
    void keyReleased(gui_elements::KeyEvent*) override { }
    void keyClicked(gui_elements::KeyEvent*) override { }
    std::vector<int32_t> released;
};

// Windowed mode is set before the game is made and started. `cv_d_grPerf` is set only after
// StartUp. TearDown restores both switches after the base class has shut the game down.
class GameInput : public testing_support::GameFolderTest {
protected:
    void SetUp() override
    {
        if (!testing_support::GLTestEnvironment::ready()) {
            GTEST_SKIP() << "no virtual display";
        }
        cv_wndModeScreen->setBool(true);
        makeGame();
        ASSERT_TRUE(application->StartUp(""));
        // Every tick runs, however close to the last (the configuration is read by now).
        cv_d_grPerf->setBool(true);
        // The window's id is stored so that every synthetic event names the game's window.
        SDL_Window* window = platform::sdlWindow(renderWindow);
        ASSERT_NE(window, nullptr);
        windowId = SDL_GetWindowID(window);
        // The first tick opens the main menu; the window's own events settle.
        runTicks(2);
    }

    void TearDown() override
    {
        GameFolderTest::TearDown();
        cv_d_grPerf->setBool(false);
        cv_wndModeScreen->setBool(false);
    }

    // The main loop's share: the window's messages, then a tick.
    void runTicks(int count)
    {
        // Each round empties the window's message queue before it ticks. The tests push their
        // events first and then call this, so the events are handled before the expectations are
        // checked.
        for (int i = 0; i < count; ++i) {
            MSG message {};
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            application->Tick();
        }
    }

    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    // Only relative motion is sent. Any absolute position the game reports comes from summing
    // these deltas onto its own stored position.
    void moveMouse(int dx, int dy)
    {
        SDL_Event event {};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = windowId;
        event.motion.xrel = dx;
        event.motion.yrel = dy;
        push(event);
    }

    void pressKey(SDL_Scancode scancode, bool down)
    {
        SDL_Event event {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = windowId;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        push(event);
    }

    void focus(bool gained)
    {
        SDL_Event event {};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = windowId;
        event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        push(event);
    }

    static gui_elements::GuiElement* cursorElement()
    {
        return gui_elements::OverlayManager::getInstance()->getCursorElement();
    }

    Uint32 windowId = 0;
};

} // namespace

// Traced: the moves 40,25 and -10,5 sum to 30,30, and that offset shows up both in the input's
// position and on the cursor element. The huge move then pins the element at x 0 and at y equal to
// the screen's height.
TEST_F(GameInput, TheMouseMovesTheGuisCursor)
{
    ASSERT_NE(cursorElement(), nullptr);
    CDirectInput8* input = CDirectInput8::getInstance();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(application->cursorFactory->getCursorName(), "default") << "the main menu's cursor";
    EXPECT_EQ(cursorElement()->getMaterialName(), "Cursor_default");
    const Vector3 start = input->mouse.CurPos;

    moveMouse(40, 25);
    moveMouse(-10, 5);
    runTicks(1);
    EXPECT_FLOAT_EQ(input->mouse.CurPos.x, start.x + 30.0f);
    EXPECT_FLOAT_EQ(input->mouse.CurPos.y, start.y + 30.0f);
    EXPECT_FLOAT_EQ(cursorElement()->getLeft(), start.x + 30.0f) << "the cursor element follows";
    EXPECT_FLOAT_EQ(cursorElement()->getTop(), start.y + 30.0f);

    moveMouse(-100000, 100000);
    runTicks(1);
    EXPECT_FLOAT_EQ(cursorElement()->getLeft(), 0.0f) << "held inside the back buffer";
    EXPECT_FLOAT_EQ(cursorElement()->getTop(), static_cast<float>(application->screenSize[1]));
}

// F is pressed and released on separate ticks and is recorded once as `DIK_F`. While the window
// has lost focus, G is read on neither of the two ticks. After focus returns, H arrives. The
// journal is a local, so it is removed at the end before it goes out of scope.
TEST_F(GameInput, KeysReachTheOverlaysAndFocusLossStopsThem)
{
    KeyJournal journal;
    gui_elements::OverlayManager::getInstance()->addKeyListener(&journal);
    pressKey(SDL_SCANCODE_F, true);
    runTicks(1);
    pressKey(SDL_SCANCODE_F, false);
    runTicks(1);
    EXPECT_EQ(journal.released, (std::vector<int32_t> { DIK_F }));

    focus(false);
    runTicks(1);
    pressKey(SDL_SCANCODE_G, true);
    pressKey(SDL_SCANCODE_G, false);
    runTicks(2);
    EXPECT_EQ(journal.released.size(), 1u) << "nothing is read while the window has no focus";

    focus(true);
    runTicks(1);
    pressKey(SDL_SCANCODE_H, true);
    pressKey(SDL_SCANCODE_H, false);
    runTicks(1);
    EXPECT_EQ(journal.released, (std::vector<int32_t> { DIK_F, DIK_H }));
    gui_elements::OverlayManager::getInstance()->removeKeyListener(&journal);
}
