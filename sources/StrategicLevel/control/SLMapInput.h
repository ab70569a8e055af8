// The mouse and the keys on the strategic map. Presses and releases go to
// the level's current control state at the map point under the mouse (a
// state the handler returns becomes current), start and end the rectangle
// selection, and in the tree placing mode ("d_TreeForAdd" not -1) place and
// remove trees instead. Held Alt shows the paths of the human player's
// persons; released keys run the level's key table (speed, info panels,
// selection cycling, camera, and the test and cheat keys behind the
// application's switches). Once per rendered frame the picks under the
// mouse are refreshed and the current state highlights what lies there.
// Main thread only.
#pragma once

#include <cstdint>

class CStrategicLevel;
class SLPerson;
class SLPlayer;

namespace gui_elements {
struct KeyEvent;
struct MouseEvent;
} // namespace gui_elements

// DirectInput scan codes of the keys the map answers.
enum SLMapKey : int32_t {
    SLKEY_ESCAPE = 1,
    SLKEY_TAB = 15,
    SLKEY_Q = 16,
    SLKEY_W = 17,
    SLKEY_I = 23,
    SLKEY_A = 30,
    SLKEY_F = 33,
    SLKEY_Z = 44,
    SLKEY_C = 46,
    SLKEY_B = 48,
    SLKEY_N = 49,
    SLKEY_LEFT_ALT = 56,
    SLKEY_F6 = 64,
    SLKEY_F8 = 66,
    SLKEY_NUMPAD_MINUS = 74,
    SLKEY_NUMPAD_PLUS = 78,
    SLKEY_NUMPAD_1 = 79,
    SLKEY_F11 = 87,
    SLKEY_RIGHT_ALT = 184,
    SLKEY_HOME = 199,
};

// Presses (501), releases (502) and moves (503); consumed events only
// refresh the map point under the mouse.
void dispatchMapMouseEvent(CStrategicLevel* level, gui_elements::MouseEvent* event);
// The key table; false for the keys the level answers itself (quick save
// and load) and for events it leaves alone.
bool dispatchMapKeyEvent(CStrategicLevel* level, gui_elements::KeyEvent* event);
// The frame's mouse-over-interface flag, picks, hover and cursor.
void updateMapControls(CStrategicLevel* level);
// Ctrl+F11 in debug mode opens the in-game test browser. The browser lives
// on the autotests' floor above this one, so the start-up of the game fills
// this hook with what opens one.
using TestBrowserOpener = void (*)();
void setTestBrowserOpener(TestBrowserOpener opener);
// False (one log line) while no opener is set.
bool openTestBrowser();
// Shows (or hides) the path display of each of the player's persons but
// one (the nation's part until the persons show their own paths).
void showPersonsPaths(SLPlayer* player, bool on, const SLPerson* except);
