// CDirectInput8 over the DirectInput stand-in, fed with injected
// window-system events: key states and their events, modifiers and
// characters, bindings, buttons with double clicks and drags, the wheel,
// clamping, the mouse state in a tree, and losing the window's focus.
#include "app/input/CDirectInput8.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/hotkeys/HotkeysManager.h"
#include "platform/DirectInputFeed.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// One reported event, key or mouse, flattened so both callbacks can append to the same list;
// `position` takes the event's x, y, z and `second` its x2, y2, z2, which for the per-poll mouse
// report holds the scaled movement.
struct Recorded {
    int32_t id;
    int32_t code; // key code or button
    int32_t time;
    uint32_t modifiers;
    int32_t clicks;
    uint16_t keyChar;
    Vector3 position;
    Vector3 second;
};

// Shared by every test through the callbacks; SetUp clears it, so each test sees only its own
// events.
std::vector<Recorded> events;
// Whether the recorder marks wheel events as consumed (the GUI took them).
bool consumeWheel = false;

// Installed as the keyboard callback, and by some tests as the typed callback too, so key events
// and typed characters land in one ordered list.
void recordKey(gui_elements::KeyEvent* e)
{
    events.push_back({ e->id, e->keyCode, e->time, e->modifiers, e->clickCount, e->keyChar,
        { e->x, e->y, e->z }, { e->x2, e->y2, e->z2 } });
}

// Mouse events have no character, so keyChar is recorded as 0.
void recordMouse(gui_elements::MouseEvent* e)
{
    events.push_back({ e->id, e->button, e->time, e->modifiers, e->clickCount, 0, { e->x, e->y, e->z },
        { e->x2, e->y2, e->z2 } });
    // Setting consumed is how the GUI refuses a wheel turn; the wheel test shows that z then stays
    // where it was.
    if (e->id == gui_elements::ME_WHEEL && consumeWheel) {
        e->consumed = true;
    }
}

// Installed as the input's tickSource, so key event times are differences of this value between
// polls, e.g. 5033 - 5000 gives 33.
uint32_t fakeNow = 5000;
uint32_t fakeClock()
{
    return fakeNow;
}

// Events reach the input object only through this dispatch; nothing is seen until the next
// pollKeyboard or pollMouse.
void inject(SDL_Event event)
{
    platform::dispatchInputEvent(event);
}

// The event is zero-initialised, so its timestamp and modifier fields are 0; the modifiers that
// reach events come from the shift, ctrl and alt keys that are down.
void key(SDL_Scancode scancode, bool down)
{
    SDL_Event event {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    inject(event);
}

// Only relative motion is filled in, and the input adds it to CurPos scaled by mouse.Speed.
void move(int dx, int dy)
{
    SDL_Event event {};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    inject(event);
}

// Each notch becomes a z change of 120, e.g. -1 gives -120 in the wheel test.
void wheel(int notches)
{
    SDL_Event event {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    inject(event);
}

// The timestamp is what the double-click check compares, so tests pass explicit stamps rather than
// fakeNow.
void button(Uint8 which, bool down, Uint32 stamp)
{
    SDL_Event event {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = which;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.timestamp = stamp;
    inject(event);
}

void focus(bool gained)
{
    SDL_Event event {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    inject(event);
}

// Just the ids, in order, so whole sequences can be compared in one assertion.
std::vector<int32_t> ids()
{
    std::vector<int32_t> out;
    for (const Recorded& r : events) {
        out.push_back(r.id);
    }
    return out;
}

class CDirectInput8Test : public testing::Test {
protected:
    // Builds a headless window, creates and acquires both devices, hooks the recorders and the
    // fake clock, then sets the position range to 0..1024, 0..768 and -100..100 with the cursor at
    // (500, 400, 0).
    void SetUp() override
    {
        platform::WindowSettings settings;
        settings.headless = true;
        window = platform::createWindow(settings, DefWindowProcA);
        input = std::make_unique<CDirectInput8>();
        ASSERT_EQ(input->create(nullptr), DI_OK);
        ASSERT_EQ(input->createKeyboard(window), 0);
        ASSERT_EQ(input->createMouse(window), 0);
        // Polls read nothing until the devices are acquired.
        input->acquire();
        input->keyboard.callback = recordKey;
        input->mouse.callback = recordMouse;
        input->tickSource = fakeClock;
        input->setPosRange(Vector3(0.0f, 0.0f, -100.0f), Vector3(1024.0f, 768.0f, 100.0f));
        input->mouse.CurPos = Vector3(500.0f, 400.0f, 0.0f);
        // These globals outlive each test, so they are reset here rather than relying on their
        // initial values.
        events.clear();
        consumeWheel = false;
        fakeNow = 5000;
    }

    // The input is destroyed before the window it was created on.
    void TearDown() override
    {
        input.reset();
        // Restores focus, which the focus test takes away, so later tests can acquire again.
        focus(true);
        DestroyWindow(window);
        // One test turns the z check off; it is turned back on so the clamping tests elsewhere
        // still hold.
        cv_g_needCheckValidZ->setBool(true);
    }

    HWND window = nullptr;
    std::unique_ptr<CDirectInput8> input;
};

// Three polls with W down give three events with the same id, each timed from the previous poll:
// 33, then 40.
TEST_F(CDirectInput8Test, AHeldKeyReportsOnEveryPollWithTheTimeSinceTheLast)
{
    key(SDL_SCANCODE_W, true);
    input->pollKeyboard();
    fakeNow += 33;
    input->pollKeyboard();
    fakeNow += 40;
    input->pollKeyboard();
    EXPECT_TRUE(input->keyboard.isDown(DIK_W));
    ASSERT_EQ(ids(), (std::vector<int32_t> { 2501, 2501, 2501 }));
    EXPECT_EQ(events[1].time, 33);
    EXPECT_EQ(events[2].time, 40);
    EXPECT_EQ(events[0].code, DIK_W);
    EXPECT_EQ(events[0].keyChar, u'w');
    EXPECT_EQ(events[0].clicks, 1);

    // The release, 20 ms after the last poll, gives two events (2502, then 2500), and a further
    // poll gives nothing.
    events.clear();
    fakeNow += 20;
    key(SDL_SCANCODE_W, false);
    input->pollKeyboard();
    EXPECT_EQ(ids(), (std::vector<int32_t> { 2502, 2500 }));
    EXPECT_EQ(events[0].time, 20);
    EXPECT_FALSE(input->keyboard.isDown(DIK_W));
    events.clear();
    input->pollKeyboard();
    EXPECT_TRUE(events.empty());
}

// A press and release that both fall between two polls produce only the pair 2502, 2500 and never
// the 2501 that a held key repeats.
TEST_F(CDirectInput8Test, AKeyPressedAndReleasedBetweenPollsIsClickedAndReleasedOnly)
{
    key(SDL_SCANCODE_SPACE, true);
    key(SDL_SCANCODE_SPACE, false);
    input->pollKeyboard();
    EXPECT_EQ(ids(), (std::vector<int32_t> { 2502, 2500 }));
    EXPECT_EQ(events[0].code, DIK_SPACE);
    EXPECT_EQ(events[0].keyChar, u' ');
    EXPECT_EQ(events[0].position, Vector3(500.0f, 400.0f, 0.0f)) << "key events carry the mouse position";
}

// A slow frame: more key records come between two polls than the keyboard's
// buffer of 16 holds. However the records fall, a key pressed before it and
// let go during it is released at the next poll, and typing goes on.
TEST_F(CDirectInput8Test, AReleaseIsNeverLostWhenTheBufferOverflowsBetweenPolls)
{
    // Typed characters go into the same list, so the count below can see that the dropped records
    // did not stop typing.
    input->keyboard.typedCallback = recordKey;
    // A bound key is included, because its release has to clear the bound code, ESCAPE, not Q.
    input->keyboard.keyBinds[DIK_Q] = DIK_ESCAPE;
    key(SDL_SCANCODE_A, true);
    key(SDL_SCANCODE_Q, true);
    input->pollKeyboard();
    ASSERT_TRUE(input->keyboard.isDown(DIK_A));
    ASSERT_TRUE(input->keyboard.isDown(DIK_ESCAPE));

    // Two releases, ten taps of two records each, and W's press make 23 records against a buffer
    // of 16.
    const SDL_Scancode typed[] = { SDL_SCANCODE_B, SDL_SCANCODE_C, SDL_SCANCODE_D, SDL_SCANCODE_E,
        SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_I, SDL_SCANCODE_J, SDL_SCANCODE_K };
    // The releases come first, so the buffer drops them.
    key(SDL_SCANCODE_A, false);
    key(SDL_SCANCODE_Q, false);
    for (SDL_Scancode code : typed) {
        key(code, true);
        key(code, false);
    }
    key(SDL_SCANCODE_W, true);
    events.clear();
    input->pollKeyboard();
    EXPECT_FALSE(input->keyboard.isDown(DIK_A)) << "the release of A was lost";
    EXPECT_FALSE(input->keyboard.isDown(DIK_ESCAPE)) << "the release of the bound Q was lost";
    EXPECT_TRUE(input->keyboard.isDown(DIK_W)) << "the key still held stays down";
    // Each of the two lost releases must be reported exactly once: once for A and once for ESCAPE.
    int released = 0;
    for (const Recorded& r : events) {
        released += (r.id == 2500 && (r.code == DIK_A || r.code == DIK_ESCAPE)) ? 1 : 0;
    }
    EXPECT_EQ(released, 2);

    // The records the read did hand over were taken, not thrown away.
    int typedKeys = 0;
    for (const Recorded& r : events) {
        typedKeys += r.id == gui_elements::KE_TYPED ? 1 : 0;
    }
    // Only a lower bound is checked, since how many taps fit depends on how the read splits the
    // records.
    EXPECT_GE(typedKeys, 7);

    // After recovery a poll reports W alone, so the dropped key states did not leave phantom keys
    // down.
    events.clear();
    input->pollKeyboard();
    EXPECT_EQ(ids(), (std::vector<int32_t> { 2501 })) << "only W, held";
}

TEST_F(CDirectInput8Test, EveryPressTypesInOrderWithTheShiftOfItsMomentWhileKeyStatesStayPerPoll)
{
    input->keyboard.typedCallback = recordKey;
    // A shifted tap is four records (shift down, key down, key up, shift up) and a plain tap is
    // two, so "(1+1)" is 3 x 4 + 2 x 2 = 16 records.
    auto tap = [](SDL_Scancode code, bool shifted) {
        if (shifted) {
            key(SDL_SCANCODE_LSHIFT, true);
        }
        key(code, true);
        key(code, false);
        if (shifted) {
            key(SDL_SCANCODE_LSHIFT, false);
        }
    };
    // "(1+1)" within one tick: sixteen records, a key twice, shift on and off.
    tap(SDL_SCANCODE_9, true);
    tap(SDL_SCANCODE_1, false);
    tap(SDL_SCANCODE_EQUALS, true);
    tap(SDL_SCANCODE_1, false);
    tap(SDL_SCANCODE_0, true);
    input->pollKeyboard();

    std::u16string typed;
    std::vector<int32_t> keyIds;
    for (const Recorded& r : events) {
        if (r.id == gui_elements::KE_TYPED) {
            typed += static_cast<char16_t>(r.keyChar);
            // The shift state is the one at each press, not at the poll, so '(' carries shift
            // while the following '1' does not.
            const bool shifted = r.keyChar == u'(' || r.keyChar == u'+' || r.keyChar == u')';
            EXPECT_EQ(r.modifiers, shifted ? gui_elements::ME_BTN_SHIFT : 0u) << char(r.keyChar);
        } else {
            // The key events stay those of the poll's states: each key once,
            // in code order, as clicked and released.
            keyIds.push_back(r.id);
            EXPECT_TRUE(r.id == 2502 || r.id == 2500) << r.id;
        }
    }
    EXPECT_EQ(typed, u"(1+1)");
    EXPECT_EQ(keyIds.size(), 10u) << "1, 9, 0, = and left shift, two events each";
    ASSERT_GE(events.size(), 5u);
    // Typed characters are all delivered before the key events built from the poll's states.
    EXPECT_EQ(events[0].id, gui_elements::KE_TYPED) << "typing comes before the poll's key events";
    EXPECT_FALSE(input->keyboard.isDown(DIK_1));

    // Keys without a character type nothing.
    events.clear();
    // RETURN and F1 have no entry in the character table, so they only produce key events.
    tap(SDL_SCANCODE_RETURN, false);
    tap(SDL_SCANCODE_F1, false);
    input->pollKeyboard();
    for (const Recorded& r : events) {
        EXPECT_NE(r.id, gui_elements::KE_TYPED) << r.code;
    }
}

TEST_F(CDirectInput8Test, ModifiersComeFromTheKeysHeldAndReachThePlayerTables)
{
    // Three different modifier keys are held while 8 is tapped; the expected character '*' is the
    // shifted 8 of the US layout.
    key(SDL_SCANCODE_RSHIFT, true);
    key(SDL_SCANCODE_LCTRL, true);
    key(SDL_SCANCODE_RALT, true);
    key(SDL_SCANCODE_8, true);
    key(SDL_SCANCODE_8, false);
    input->pollKeyboard();
    // Keys report in the order of their codes: the digit before the modifiers.
    ASSERT_EQ(ids(), (std::vector<int32_t> { 2502, 2500, 2501, 2501, 2501 }));
    const Recorded& clicked = events[0];
    EXPECT_EQ(clicked.code, DIK_8);
    EXPECT_EQ(
        clicked.modifiers, gui_elements::ME_BTN_SHIFT | gui_elements::ME_BTN_CTRL | gui_elements::ME_BTN_ALT);
    EXPECT_EQ(clicked.keyChar, u'*');
    // The player tables are filled from the same poll, at index 0.
    EXPECT_EQ(ShiftPressedByPlayer[0], 1);
    EXPECT_EQ(CtrlPressedByPlayer[0], 1);
    EXPECT_EQ(AltPressedByPlayer[0], 1);

    // Releasing the modifiers must clear the player tables on the next poll.
    key(SDL_SCANCODE_LCTRL, false);
    key(SDL_SCANCODE_RALT, false);
    key(SDL_SCANCODE_RSHIFT, false);
    input->pollKeyboard();
    EXPECT_EQ(ShiftPressedByPlayer[0], 0);
    EXPECT_EQ(CtrlPressedByPlayer[0], 0);
}

// keyChar is a static table lookup: numpad keys give the same character whatever the shift state,
// or none with shift, and codes outside 0..255 give kNoChar instead of indexing.
TEST(CDirectInput8Chars, TheUsLayoutWithAndWithoutShift)
{
    struct Case {
        int32_t code;
        uint16_t plain;
        uint16_t shifted;
    };
    constexpr uint16_t none = CDirectInput8::kNoChar;
    const Case cases[] = {
        { DIK_1, u'1', u'!' },
        { DIK_2, u'2', u'@' },
        { DIK_0, u'0', u')' },
        { DIK_MINUS, u'-', u'_' },
        { DIK_EQUALS, u'=', u'+' },
        { DIK_Q, u'q', u'Q' },
        { DIK_P, u'p', u'P' },
        { DIK_LBRACKET, u'[', u'{' },
        { DIK_A, u'a', u'A' },
        { DIK_L, u'l', u'L' },
        { DIK_SEMICOLON, u';', u':' },
        { DIK_APOSTROPHE, u'\'', u'"' },
        { DIK_GRAVE, u'`', u'~' },
        { DIK_BACKSLASH, u'\\', u'|' },
        { DIK_Z, u'z', u'Z' },
        { DIK_M, u'm', u'M' },
        { DIK_SLASH, u'/', u'?' },
        { DIK_MULTIPLY, u'*', u'*' },
        { DIK_SPACE, u' ', u' ' },
        { DIK_NUMPAD8, u'8', none },
        { DIK_NUMPAD0, u'0', none },
        { DIK_NUMPAD1, u'1', none },
        { DIK_SUBTRACT, u'-', none },
        { DIK_ADD, u'+', none },
        { DIK_DECIMAL, u'.', none },
        { DIK_NUMPADEQUALS, u'=', none },
        { DIK_DIVIDE, u'/', none },
        { DIK_AT, u'@', none },
        { DIK_COLON, u':', none },
        { DIK_UNDERLINE, u':', none },
        { DIK_NUMPADCOMMA, u':', none },
        { DIK_ESCAPE, none, none },
        { DIK_F1, none, none },
        { -1, none, none },
        { 256, none, none },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDirectInput8::keyChar(c.code, false), c.plain) << c.code;
        EXPECT_EQ(CDirectInput8::keyChar(c.code, true), c.shifted) << c.code;
    }
}

// A binding replaces the code before states are kept, so only ESCAPE is down and only one event is
// reported.
TEST_F(CDirectInput8Test, ABoundKeyActsAsTheOtherKey)
{
    input->keyboard.keyBinds[DIK_Q] = DIK_ESCAPE;
    key(SDL_SCANCODE_Q, true);
    input->pollKeyboard();
    EXPECT_TRUE(input->keyboard.isDown(DIK_ESCAPE));
    EXPECT_FALSE(input->keyboard.isDown(DIK_Q));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, DIK_ESCAPE);
}

TEST_F(CDirectInput8Test, ACodeOutsideTheKeyTablesIsRefusedNotIndexed)
{
    // Only a binding could make such a code; the table must never be indexed by it.
    input->keyboard.keyBinds[DIK_Q] = 300;
    // A negative bound code must be refused just as one above the table is; R, unbound, still
    // comes through alone.
    input->keyboard.keyBinds[DIK_E] = -5;
    key(SDL_SCANCODE_Q, true);
    key(SDL_SCANCODE_E, true);
    key(SDL_SCANCODE_R, true);
    input->pollKeyboard();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, DIK_R);
}

// Unlike keys, mouse events keep the order the presses came in, and button numbers are 0 left, 1
// right, 2 middle.
TEST_F(CDirectInput8Test, PressesWithinTheIntervalAreDoubleClicksOnceAcrossButtons)
{
    button(SDL_BUTTON_LEFT, true, 1000);
    button(SDL_BUTTON_LEFT, false, 1050);
    button(SDL_BUTTON_RIGHT, true, 1200); // a different button within 300 ms
    button(SDL_BUTTON_RIGHT, false, 1210);
    button(SDL_BUTTON_LEFT, true, 1250); // a third press within 300 ms of the second
    button(SDL_BUTTON_LEFT, false, 1260);
    button(SDL_BUTTON_LEFT, true, 1700); // too late for the third
    input->pollMouse();
    struct Expected {
        int32_t id;
        int32_t button;
        int32_t clicks;
    };
    // The right press at 1200 is 200 ms after the left press at 1000, so it counts 2 clicks even
    // on another button. The left press at 1250 counts 1, since a double click is counted only
    // once. The press at 1700 is too late. The poll ends with 503, whose button and click count
    // are both -1.
    const Expected expected[] = {
        { 501, 0, 1 },
        { 502, 0, 1 },
        { 501, 1, 2 },
        { 502, 1, 1 },
        { 501, 0, 1 },
        { 502, 0, 1 },
        { 501, 0, 1 },
        { 503, -1, -1 },
    };
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].id, expected[i].id) << i;
        EXPECT_EQ(events[i].code, expected[i].button) << i;
        EXPECT_EQ(events[i].clicks, expected[i].clicks) << i;
    }
}

TEST_F(CDirectInput8Test, MovesAreReportedEveryPollAndClampedToTheRange)
{
    // 503 is reported on every mouse poll, even with no movement and a zero delta.
    input->pollMouse();
    ASSERT_EQ(ids(), (std::vector<int32_t> { 503 }));
    EXPECT_EQ(events[0].second, Vector3(0.0f, 0.0f, 0.0f)) << "a poll without movement still reports 503";

    events.clear();
    // With speed 2 the two moves (13, -5) become (26, -10), taking the cursor from (500, 400) to
    // (526, 390).
    input->mouse.Speed = 2.0f;
    move(10, -5);
    move(3, 0);
    input->pollMouse();
    ASSERT_EQ(ids(), (std::vector<int32_t> { 503 }));
    EXPECT_EQ(events[0].second, Vector3(26.0f, -10.0f, 0.0f));
    EXPECT_EQ(events[0].position, Vector3(526.0f, 390.0f, 0.0f));

    // Clamping is inclusive at the top: x stops at 1024 and y at 0.
    move(5000, -5000);
    input->pollMouse();
    EXPECT_EQ(input->mouse.CurPos, Vector3(1024.0f, 0.0f, 0.0f));
}

// After a press held for more than 100 ms, movement reports 507 instead of 503; a left-button drag
// carries no movement in `second`, though the cursor still moves to (504, 402).
TEST_F(CDirectInput8Test, DraggingReportsOnlyTheDragWithTheMiddleButtonsMovement)
{
    button(SDL_BUTTON_LEFT, true, 10);
    input->pollMouse();
    fakeNow += 150; // held for more than 100 ms
    events.clear();
    move(4, 2);
    input->pollMouse();
    ASSERT_EQ(ids(), (std::vector<int32_t> { 507 }));
    EXPECT_EQ(events[0].code, 0);
    EXPECT_EQ(events[0].second, Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(input->mouse.CurPos, Vector3(504.0f, 402.0f, 0.0f));

    // The left button is let go first so that the next drag belongs to the middle button.
    button(SDL_BUTTON_LEFT, false, 20);
    button(SDL_BUTTON_MIDDLE, true, 1000);
    input->pollMouse();
    fakeNow += 150;
    events.clear();
    move(-3, 6);
    input->pollMouse();
    ASSERT_EQ(ids(), (std::vector<int32_t> { 507 }));
    EXPECT_EQ(events[0].code, 2);
    // Only the middle button's drag carries the movement itself, here the raw (-3, 6).
    EXPECT_EQ(events[0].second, Vector3(-3.0f, 6.0f, 0.0f));
}

// One notch down reports 504 with clicks -1 and a z change of -120, then the usual 503; z goes to
// -120 and is clamped to -100.
TEST_F(CDirectInput8Test, TheWheelMovesZUnlessTheGuiTookIt)
{
    wheel(-1);
    input->pollMouse();
    ASSERT_EQ(ids(), (std::vector<int32_t> { 504, 503 }));
    EXPECT_EQ(events[0].clicks, -1);
    EXPECT_EQ(events[0].code, -1);
    EXPECT_EQ(events[0].second, Vector3(0.0f, 0.0f, -120.0f));
    EXPECT_FLOAT_EQ(input->mouse.CurPos.z, -100.0f) << "clamped to the range";

    // Had the GUI not consumed this notch, z would have risen to +20.
    consumeWheel = true;
    wheel(1);
    input->pollMouse();
    EXPECT_FLOAT_EQ(input->mouse.CurPos.z, -100.0f) << "a wheel the GUI consumed leaves z alone";
}

// With the check off only the lower bound is skipped: -2 notches reach -240, while +5 would reach
// 360 and is still clamped to 100.
TEST_F(CDirectInput8Test, WithoutTheZCheckZMayFallBelowTheRangeButNotRiseAbove)
{
    cv_g_needCheckValidZ->setBool(false);
    wheel(-2);
    input->pollMouse();
    EXPECT_FLOAT_EQ(input->mouse.CurPos.z, -240.0f);
    wheel(5);
    input->pollMouse();
    EXPECT_FLOAT_EQ(input->mouse.CurPos.z, 100.0f);
}

TEST_F(CDirectInput8Test, LosingTheWindowsFocusEndsThePollsQuietlyUntilItReturns)
{
    key(SDL_SCANCODE_A, true);
    // The press is queued before focus goes, yet it is never reported.
    focus(false);
    // Acquiring answers "input lost" for as long as the window lacks focus:
    // the poll must give up, not spin.
    input->pollKeyboard();
    input->pollKeyboard();
    input->pollMouse();
    // The keyboard reports nothing, while the mouse poll still gives its 503.
    EXPECT_EQ(ids(), (std::vector<int32_t> { 503 }));
    EXPECT_FALSE(input->keyboard.isDown(DIK_A));

    focus(true);
    // Focus alone is not enough: the devices have to be acquired again before the keyboard
    // reports.
    input->acquire();
    key(SDL_SCANCODE_B, true);
    events.clear();
    input->pollKeyboard();
    // Only B is reported; the press of A from before the loss does not come back.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, DIK_B);
}

TEST_F(CDirectInput8Test, ClearStateForgetsKeysAndButtons)
{
    key(SDL_SCANCODE_A, true);
    button(SDL_BUTTON_LEFT, true, 1);
    input->pollKeyboard();
    input->pollMouse();
    // Without this, A would repeat 2501 on the next poll.
    input->clearState();
    EXPECT_FALSE(input->keyboard.isDown(DIK_A));
    EXPECT_EQ(input->mouse.pressTime[0], 0u);
    events.clear();
    input->pollKeyboard();
    EXPECT_TRUE(events.empty());
}

TEST_F(CDirectInput8Test, TheMouseStateGoesThroughATree)
{
    input->mouse.CurPos = Vector3(12.5f, 40.0f, -3.0f);
    input->mouse.Speed = 1.5f;
    Attr::AttributeHandle node = Attr::createAttribute("Save", Attr::TYPE_OBJECT);
    input->saveMouseState(node);
    EXPECT_EQ(Attr::getStringValue(Attr::getChildByPath(node, "Mouse.CurPos"), ""), "12.5 40 -3");
    EXPECT_EQ(Attr::getStringValue(Attr::getChildByPath(node, "Mouse.PosRangeMax"), ""), "1024 768 100");

    // The same object is loaded back, so the loaded values are shown by overwriting the saved ones
    // first.
    CDirectInput8* other = input.get();
    other->mouse.CurPos = Vector3(0.0f, 0.0f, 0.0f);
    other->mouse.Speed = 1.0f;
    Attr::getChildByPath(node, "Mouse.DeltaPos")->setValueString("1 2");
    Attr::getChildByPath(node, "Mouse.PosRangeMin")->setValueString("");
    // The malformed DeltaPos text must not leave this 9 9 9 in place.
    other->mouse.DeltaPos = Vector3(9.0f, 9.0f, 9.0f);
    other->loadMouseState(node);
    EXPECT_EQ(other->mouse.CurPos, Vector3(12.5f, 40.0f, -3.0f));
    EXPECT_FLOAT_EQ(other->mouse.Speed, 1.5f);
    EXPECT_EQ(other->mouse.DeltaPos, Vector3(0.0f, 0.0f, 0.0f)) << "two numbers are no vector";
    EXPECT_EQ(other->mouse.PosRangeMin, Vector3(0.0f, 0.0f, -100.0f)) << "an empty text loads nothing";

    // A tree without a Mouse node changes nothing.
    other->loadMouseState(Attr::createAttribute("Empty", Attr::TYPE_OBJECT));
    EXPECT_EQ(other->mouse.CurPos, Vector3(12.5f, 40.0f, -3.0f));
}

TEST(CDirectInput8Bindings, AHostileFileLoadsWhatIsSoundAndDropsTheRest)
{
    gui_elements::HotkeysManager names;
    CDirectInput8 input;
    // The capture collects the log lines that are counted below.
    QCC::LogCapture log;
    // Names are turned into codes through the HotkeysManager, so the file can name keys as well as
    // give numbers.
    input.loadKeyBinds(Attr::loadFromXmlFile(KELMO_FIXTURES_DIR "/input/KeyBinds.xml"),
        [&names](const std::string& name) { return names.getKeyCode(name); });
    // "A" and "57" are sound; of "Q" and "q" (one key) the later in name order wins.
    const std::map<int32_t, int32_t> expected { { DIK_A, DIK_ESCAPE }, { DIK_SPACE, DIK_A },
        { DIK_Q, DIK_E } };
    EXPECT_EQ(input.keyboard.keyBinds, expected);
    size_t skipped = 0;
    for (const auto& record : log.records()) {
        skipped += record.text.find("names no key; skipped") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(skipped, 8u) << "each unsound binding says so once";
}

TEST(CDirectInput8Bindings, TheGamesOwnFileLoadsAndAMissingOneLeavesNone)
{
    testing_support::TempDir temp;
    testing_support::ScopedCurrentDirectory folder(temp.path());
    gui_elements::HotkeysManager names;
    CDirectInput8 input;
    // The binding added here must be cleared by a failed load, not kept.
    input.keyboard.keyBinds[1] = 2;
    EXPECT_FALSE(input.loadKeyBinds());
    EXPECT_TRUE(input.keyboard.keyBinds.empty());

    // A link to the data folder makes the game's own binding file readable from the temporary
    // current directory.
    std::filesystem::create_directory_symlink(KELMO_DATA_DIR, temp.path() / "Data");
    ASSERT_TRUE(input.loadKeyBinds());
    EXPECT_EQ(input.keyboard.keyBinds, (std::map<int32_t, int32_t> { { DIK_NUMPADENTER, DIK_RETURN } }));
}

} // namespace
