// Input events as the input's callbacks hand them to the application: the
// GUI sees them first in its relative units, then (unless something stops
// them) the camera and the active level in pixels; modal overlays block
// the game; the cheat-mode key.
#include "EngineApplicationTest.h"
#include "IdleLevels.h"
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/console/CConsole.h"
#include "app/messages/TMessage.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/widgets/ButtonGuiElement.h"
#include "platform/DirectInputFeed.h"
#include "render/device/CD3DDevice.h"
#include "render/device/CMyD3DApplication.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using testing_support::GuiToolkitScope;
using testing_support::Journal;
using testing_support::keyEvent;
using testing_support::mouseEvent;
using testing_support::RecordingListener;

namespace {

// A strategic level that writes the events it gets into the journal.
struct JournalLevel : testing_support::IdleStrategicLevel {
    // The journal is held by reference and must outlive the level; the fixture declares it first
    // for this.
    explicit JournalLevel(Journal& j)
        : journal(j)
    {
    }
    // Keeps the event's position too, so tests can see that the level gets pixels while the GUI
    // gets relative units.
    void onMouseEvent(gui_elements::MouseEvent* e) override
    {
        journal.push_back("level:" + std::to_string(e->id));
        lastX = e->x;
        lastY = e->y;
    }
    void onKeyEvent(gui_elements::KeyEvent* e) override
    {
        journal.push_back("level:" + std::to_string(e->id));
    }
    // Records what the application last asked for, for the pause test.
    void setPause(bool on) override { paused = on; }

    Journal& journal;
    float lastX = 0.0f;
    float lastY = 0.0f;
    bool paused = false;
};

// A global key listener that takes every released key.
struct ConsumingKeyListener : gui_elements::KeyListener {
    // Only keyPressed marks the event consumed; the released and clicked calls leave it alone.
    void keyPressed(gui_elements::KeyEvent* e) override { e->consumed = true; }
    void keyReleased(gui_elements::KeyEvent*) override { }
    void keyClicked(gui_elements::KeyEvent*) override { }
};

// The engine (a 1024 x 768 null device, the toolkit) and the application
// with its input; a shown overlay whose panel covers the top left quarter
// of the screen and is heard by listener "A"; the level as the active one.
class InputRouting : public testing_support::EngineApplicationTest {
protected:
    void SetUp() override
    {
        // The base's SetUp runs under ASSERT_NO_FATAL_FAILURE so that a failure there stops this
        // one too.
        ASSERT_NO_FATAL_FAILURE(EngineApplicationTest::SetUp());
        ASSERT_EQ(input->create(nullptr), DI_OK);
        ASSERT_EQ(input->createKeyboard(renderWindow), 0);
        ASSERT_EQ(input->createMouse(renderWindow), 0);
        // The application's hook for the strategic level hands out this fixture's level.
        appHooks().strategicLevel = [this] { return &level; };
        application->activeLevel = &level;
        // The hit tests below rest on this size: the panel's half of the screen is 512 by 384
        // pixels, so (100, 200) lies in it and (900, 700) does not.
        ASSERT_EQ(d3dApplication()->getClientWidth(), 1024);
        ASSERT_EQ(d3dApplication()->getClientHeight(), 768);

        overlay = GuiToolkitScope::overlay("screen");
        // Relative units: from (0, 0), half the screen wide and half high.
        panel = GuiToolkitScope::panel("A", 0.0f, 0.0f, 0.5f, 0.5f);
        overlay->add2D(panel);
        panel->addMouseListener(&listener);
    }
    void TearDown() override
    {
        // The listener is removed while the panel still exists, before the base tears the engine
        // down.
        panel->removeMouseListener(&listener);
        EngineApplicationTest::TearDown();
        // The cvar is global and outlives the test; the cheat test turns it on.
        cv_d_existHackHotKey->setBool(false);
    }

    // Through the mouse's callback, at (x, y) pixels.
    void click(int32_t id, float x, float y)
    {
        gui_elements::MouseEvent event = mouseEvent(id, x, y);
        // The mouse's own position is set to the same pixels as the event.
        input->mouse.CurPos = Vector3(x, y, 0.0f);
        input->mouse.callback(&event);
    }
    void key(int32_t id, int32_t code, uint32_t modifiers = 0)
    {
        gui_elements::KeyEvent event = keyEvent(id, code);
        event.modifiers = modifiers;
        input->keyboard.callback(&event);
    }

    Journal journal;
    // Members are built in declaration order, so the journal exists before the level and the
    // listener take references to it.
    JournalLevel level { journal };
    RecordingListener listener { "A", journal };
    gui_elements::Overlay* overlay = nullptr;
    gui_elements::PanelGuiElement* panel = nullptr;
};

} // namespace

TEST_F(InputRouting, TheGuiHearsAPressInItsUnitsThenTheLevelInPixels)
{
    click(gui_elements::ME_PRESSED, 100.0f, 200.0f);
    EXPECT_EQ(journal, (Journal { "A:505", "A:501", "level:501" }));
    EXPECT_FLOAT_EQ(level.lastX, 100.0f);
    EXPECT_FLOAT_EQ(level.lastY, 200.0f);
    journal.clear();
    // A hears the release even outside its quarter, and the level still gets it after the GUI.
    click(gui_elements::ME_RELEASED, 900.0f, 700.0f);
    EXPECT_EQ(journal, (Journal { "A:506", "A:502", "level:502" }))
        << "outside the quarter: 900 / 1024 > 0.5";
}

TEST_F(InputRouting, WhatStopsAMouseEventOnItsWay)
{
    struct Case {
        const char* what;
        std::function<void()> set;
        Journal expected;
    };
    // Each case sets one condition, then a press inside the panel at (100, 100) shows who hears
    // it.
    const Case cases[] = {
        { "a map behind the main menu: the GUI only", [this] { application->gameMode = GAME_MODE_MENU_MAP; },
            { "A:505", "A:501" } },
        { "a fading level: nobody", [this] { level.fadeIn = true; }, {} },
        { "a modal overlay with an element under the mouse: not the level", [this] { overlay->showModal(); },
            { "A:505", "A:501" } },
        { "a modal overlay under the main menu: the level too",
            [this] {
                overlay->showModal();
                appHooks().mainMenuVisible = [] { return true; };
            },
            { "A:505", "A:501", "level:501" } },
    };
    for (const Case& c : cases) {
        c.set();
        click(gui_elements::ME_PRESSED, 100.0f, 100.0f);
        EXPECT_EQ(journal, c.expected) << c.what;
        // Back to the state of the fixture.
        click(gui_elements::ME_RELEASED, 100.0f, 100.0f);
        // The release above and this move to the far corner, outside the panel, leave no button
        // held and nothing under the mouse for the next case.
        click(gui_elements::ME_MOVED, 1000.0f, 760.0f);
        journal.clear();
        application->gameMode = GAME_MODE_NONE;
        level.fadeIn = false;
        // Hiding and showing again leaves the overlay shown but no longer modal.
        overlay->hide();
        overlay->show();
        appHooks().mainMenuVisible = nullptr;
    }
}

TEST_F(InputRouting, AShownConsoleLeavesTheLevelWithoutMouseAndKeys)
{
    cv_showConsole->setBool(true);
    // The console is made while cv_showConsole is on; the cvar is then turned off again, and the
    // key below is what opens it.
    CConsole* console = CConsole::create();
    cv_showConsole->setBool(false);
    ASSERT_NE(console, nullptr);
    constexpr int32_t kConsoleKey = 41;
    key(gui_elements::KE_RELEASED, kConsoleKey);
    ASSERT_TRUE(CConsole::isVisible());
    EXPECT_TRUE(journal.empty()) << "the console's key is its own";

    click(gui_elements::ME_PRESSED, 100.0f, 100.0f);
    click(gui_elements::ME_RELEASED, 100.0f, 100.0f);
    key(gui_elements::KE_RELEASED, 30);
    // With the console up the GUI still gets the press, the release and the key, and the level
    // none of them.
    EXPECT_EQ(journal, (Journal { "A:505", "A:501", "A:500", "A:502" })) << "the GUI only";

    journal.clear();
    // The same key closes the console; afterwards a key reaches the level again.
    key(gui_elements::KE_RELEASED, kConsoleKey);
    EXPECT_FALSE(CConsole::isVisible());
    key(gui_elements::KE_RELEASED, 30);
    EXPECT_EQ(journal, (Journal { "level:2500" }));
    CConsole::destroy();
}

TEST_F(InputRouting, AKeyTheGuiTakesStopsThereAndOtherKeysReachTheLevel)
{
    ConsumingKeyListener taker;
    key(gui_elements::KE_RELEASED, 30);
    EXPECT_EQ(journal, (Journal { "level:2500" }));
    journal.clear();
    // The overlay manager is a singleton, so the listener is removed again before the local taker
    // is destroyed.
    gui_elements::OverlayManager::getInstance()->addKeyListener(&taker);
    key(gui_elements::KE_RELEASED, 30);
    EXPECT_TRUE(journal.empty());
    gui_elements::OverlayManager::getInstance()->removeKeyListener(&taker);
}

TEST_F(InputRouting, ShiftControlAltHTogglesTheCheatCodesAndSaysSo)
{
    // The key's modifiers are given as the mouse event's button flags.
    constexpr uint32_t all
        = gui_elements::ME_BTN_SHIFT | gui_elements::ME_BTN_CTRL | gui_elements::ME_BTN_ALT;
    key(gui_elements::KE_RELEASED, 35, all & ~gui_elements::ME_BTN_ALT);
    EXPECT_FALSE(application->testFlag(APP_CHEAT_CODES)) << "all three modifiers are needed";
    key(gui_elements::KE_RELEASED, 35, all);
    EXPECT_TRUE(application->testFlag(APP_CHEAT_CODES));
    // Switching the mode on posts exactly one message.
    ASSERT_EQ(TMessage::getInstance()->getCount(), 1u);
    EXPECT_EQ(TMessage::getInstance()->getMessage(0).text, u"IDS_MSG_CheatModeOn") << "no text table yet";
    EXPECT_EQ(TMessage::getInstance()->getMessage(0).y, 488);
    key(gui_elements::KE_RELEASED, 35, all);
    EXPECT_FALSE(application->testFlag(APP_CHEAT_CODES));

    // With hack hotkeys allowed the same key switches APP_HACK_HOTKEYS and leaves the cheat codes
    // off.
    cv_d_existHackHotKey->setBool(true);
    key(gui_elements::KE_RELEASED, 35, all);
    EXPECT_TRUE(application->testFlag(APP_HACK_HOTKEYS)) << "with hack keys allowed it switches those";
    EXPECT_FALSE(application->testFlag(APP_CHEAT_CODES));
}

TEST_F(InputRouting, AModalOverlayOutsideTheMainMenuHoldsThePause)
{
    // Showing a modal overlay pauses the application by itself.
    overlay->showModal();
    EXPECT_TRUE(application->is_paused());
    // Once the pause is set, a request to release it is ignored while the overlay is modal, and
    // the level has been told to pause.
    application->set_pause(true);
    application->set_pause(false);
    EXPECT_TRUE(application->paused) << "the pause cannot be released under a modal overlay";
    EXPECT_TRUE(level.paused);

    overlay->hide();
    // With the overlay hidden, the same request releases the pause.
    application->set_pause(false);
    EXPECT_FALSE(application->is_paused());

    overlay->showModal();
    appHooks().mainMenuVisible = [] { return true; };
    EXPECT_FALSE(application->is_paused()) << "the main menu's own dialogs do not pause";
}

TEST_F(InputRouting, AKeyFromTheKeyboardPressesTheButtonOfItsHotkeyAndGoesNoFurther)
{
    // The button is made and registered through the toolkit's element map, and its hotkey is F
    // with control held.
    auto* button
        = static_cast<gui_elements::ButtonGuiElement*>(GuiToolkitScope::elements()->createAndRegisterElement(
            "B", "Button", gui_elements::ElementMap::Instances));
    ASSERT_NE(button, nullptr);
    button->setHotkey("f|ctrl");
    overlay->add2D(button);
    RecordingListener heard { "B", journal };
    button->addMouseListener(&heard);
    // The input is acquired before any events are dispatched.
    input->acquire();
    // This lambda hides the fixture's key method: it feeds SDL key events through the platform's
    // dispatch, and the keyboard poll below delivers what they add up to.
    auto key = [](SDL_Scancode scancode, bool down) {
        SDL_Event event {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        platform::dispatchInputEvent(event);
    };

    key(SDL_SCANCODE_F, true);
    key(SDL_SCANCODE_F, false);
    input->pollKeyboard();
    // Without control the key goes past the button to the level: 2502, then 2500.
    EXPECT_EQ(journal, (Journal { "level:2502", "level:2500" })) << "without control the key is the level's";

    journal.clear();
    key(SDL_SCANCODE_LCTRL, true);
    key(SDL_SCANCODE_F, true);
    key(SDL_SCANCODE_F, false);
    input->pollKeyboard();
    // With control held the button hears the key as 500, and the level never gets the release.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "B:500"), journal.end())
        << ::testing::PrintToString(journal);
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "level:2500"), journal.end()) << "the button took it";
    // Control is let go and polled so the keyboard does not keep it down.
    key(SDL_SCANCODE_LCTRL, false);
    input->pollKeyboard();
    button->removeMouseListener(&heard);
}
