// CDirectInput8: the keyboard and the mouse, read through DirectInput in
// buffered mode once per tick. It keeps the state of every key and the
// mouse position, remaps keys through "Data\XmlFiles\KeyBinds.xml" and
// turns what it reads into key and mouse events, which go to one callback
// per device (the application's handlers). Others read its state directly:
// whether a key is down, the modifiers, the mouse position.
//
// An event record lives on the poll's stack while its callback runs; a
// handler must not keep it. Key codes are DirectInput scan codes, 0 to 255;
// anything else (only a binding could make one) is refused. Main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"
#include "platform/DirectInput.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace gui_elements {
struct KeyEvent;
struct MouseEvent;
} // namespace gui_elements

// Whether the local player holds shift, control or alt, by player number;
// the strategic and tactical code reads them.
constexpr int32_t kModifierPlayers = 16;
extern uint8_t ShiftPressedByPlayer[kModifierPlayers];
extern uint8_t CtrlPressedByPlayer[kModifierPlayers];
extern uint8_t AltPressedByPlayer[kModifierPlayers];

class CDirectInput8 : public QCC::Singleton<CDirectInput8> {
public:
    using KeyCallback = void (*)(gui_elements::KeyEvent* event);
    using MouseCallback = void (*)(gui_elements::MouseEvent* event);
    // Milliseconds as GetTickCount counts them.
    using TickSource = uint32_t (*)();

    static constexpr int kKeyCount = 256;
    static constexpr DWORD kKeyboardBuffer = 16;
    static constexpr DWORD kMouseBuffer = 64;
    static constexpr DWORD kMouseReadRecords = 50;
    static constexpr int kButtonCount = 8;
    // How often a keyboard poll acquires again while the input stays lost.
    static constexpr int kMaxReacquire = 4;
    // A key with no character.
    static constexpr uint16_t kNoChar = 0xFFFF;

    struct Mouse;

    struct Keyboard {
        IDirectInputDevice8A* device = nullptr;
        // Both set when the device was made; polled only while both are.
        uint8_t created = 0;
        uint8_t usable = 0;
        // 0 up, 1 down, 2 released and not yet reported.
        uint8_t keyState[kKeyCount] = {};
        uint32_t lastReport[kKeyCount] = {};
        KeyCallback callback = nullptr;
        // Gets a typed event (KE_TYPED) for every press that has a
        // character, in the order typed: the state table keeps one state per
        // poll, so a key pressed and released within a tick, or twice, would
        // otherwise never type.
        KeyCallback typedCallback = nullptr;
        Mouse* mouse = nullptr;
        // Pressed key → the key it acts as; both 0 to 255.
        std::map<int32_t, int32_t> keyBinds;

        bool isDown(int32_t code) const { return code >= 0 && code < kKeyCount && keyState[code] == 1; }
        bool shift() const;
        bool control() const;
        bool alt() const;
        // Bits 1 shift, 2 control, 8 alt.
        uint32_t modifiers() const;
    };

    struct Mouse {
        IDirectInputDevice8A* device = nullptr;
        uint8_t created = 0;
        uint8_t usable = 0;
        Keyboard* keyboard = nullptr;
        uint8_t doubleClickArmed = 1;
        // The DirectInput time stamp of the last press that was not a double click.
        uint32_t lastPressStamp = 0;
        MouseCallback callback = nullptr;
        uint8_t stop = 0;
        DIDEVICEOBJECTDATA records[kMouseReadRecords] = {};
        DWORD recordCount = 0;
        uint16_t doubleClickInterval = 100;
        float Speed = 1.0f;
        // Set once a button has been down for more than 100 ms (0, 1, 2 used).
        uint8_t held[kButtonCount] = {};
        // x, y in back-buffer pixels, z the wheel.
        Vector3 PosRangeMin;
        Vector3 PosRangeMax;
        Vector3 CurPos;
        // The movement gathered in the current poll.
        Vector3 DeltaPos;
        // GetTickCount of the press, 0 while the button is up.
        uint32_t pressTime[kButtonCount] = {};
    };

    CDirectInput8();
    ~CDirectInput8() override;
    CDirectInput8(const CDirectInput8&) = delete;
    CDirectInput8& operator=(const CDirectInput8&) = delete;

    // The DirectInput interface; DI_OK or DirectInput8Create's failure.
    HRESULT create(void* instance);
    // The devices for the window: 0, or the first failing result code (the
    // later steps are then skipped and the device is never polled).
    HRESULT createKeyboard(HWND window);
    HRESULT createMouse(HWND window);
    // Acquires the keyboard, then the mouse, each when present.
    void acquire();
    void unacquire();
    // Forgets every key and button (window activation changes).
    void clearState();
    // One poll each; the tick calls them in this order.
    void pollKeyboard();
    void pollMouse();
    bool isKeyboardReady() const { return keyboard.created != 0 && keyboard.usable != 0; }
    bool isMouseReady() const { return mouse.created != 0 && mouse.usable != 0; }

    // Reads "Data\XmlFiles\KeyBinds.xml", naming keys by the hotkey names
    // (gui_elements::HotkeysManager); a missing file leaves the table empty.
    // False when there was no file or no name table.
    bool loadKeyBinds();
    // The same from a loaded tree with the given name look-up (-1 unknown).
    // Bindings with an unknown name or a code outside 0 to 255 are dropped
    // with a warning.
    void loadKeyBinds(
        const Attr::AttributeHandle& root, const std::function<int32_t(const std::string&)>& keyCode);

    void getPosRange(Vector3& min, Vector3& max) const;
    void setPosRange(const Vector3& min, const Vector3& max);
    void clampPosition();

    // The object child "Mouse" of the node.
    void saveMouseState(const Attr::AttributeHandle& node);
    void loadMouseState(const Attr::AttributeHandle& node);

    // The US-layout character of a key, kNoChar when it has none.
    static uint16_t keyChar(int32_t code, bool shift);

    LPDIRECTINPUT8 directInput = nullptr;
    Keyboard keyboard;
    Mouse mouse;
    // GetTickCount unless a test counts time itself.
    TickSource tickSource;

private:
    void reportKeys();
    // After a read that lost records: a key the keyboard no longer holds is
    // released (reported at this poll), whatever record was lost.
    void releaseKeysNotHeld();
    // The press of one record, with the modifiers as they stand at it.
    void reportTyped(int32_t code);
    void reportKey(int32_t code, int32_t id, int32_t elapsed);
    void readMouseRecords(bool& wheelMoved);
    void takeButtonRecord(int button, const DIDEVICEOBJECTDATA& record);
    void reportMouse(
        int32_t id, int32_t button, int32_t clicks, const Vector3& second, bool* consumed = nullptr);
    void passPositionToCursor();
    void releaseDevices();
};
