/*
 * Reads the keyboard and mouse through buffered DirectInput once per tick and turns the records
 * into gui_elements key and mouse events, which the two forwarders below hand to the application.
 * create must come first, then createKeyboard and createMouse, then acquire; each tick runs
 * pollKeyboard before pollMouse. The keyboard keeps a per-key state table (remapped through the
 * key bindings) and reports from it after each read, and it also writes the per-player modifier
 * arrays. The mouse gathers movement into DeltaPos, clamps CurPos to the position range and passes
 * it to the cursor factory. Key events carry the mouse position and mouse events carry the
 * keyboard modifiers, so the two devices share state.
 */
#include "app/input/CDirectInput8.h"

#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/cursors/CMouseCursorFactory.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/hotkeys/HotkeysManager.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "platform/Clock.h"

#include <cstdlib>
#include <locale>
#include <sstream>
#include <vector>

// Written by reportKeys: 1 while held, 0 otherwise, for the local player's number and, in the
// level editor, also for slot 0.
uint8_t ShiftPressedByPlayer[kModifierPlayers] = {};
uint8_t CtrlPressedByPlayer[kModifierPlayers] = {};
uint8_t AltPressedByPlayer[kModifierPlayers] = {};

namespace {

const char* const kKeyBindsPath = "Data\\XmlFiles\\KeyBinds.xml";
// Added to a key code to look up its shifted character in the same map; it is above every key code
// (at most 255), so plain and shifted entries never collide.
constexpr uint32_t kShiftedChar = 0x10000;
// A pressed mouse button counts as held once its press is more than this many milliseconds old,
// checked at the start of each mouse poll.
constexpr uint32_t kHoldMs = 100;

void forwardKeyEvent(gui_elements::KeyEvent* event)
{
    CTorvane* application = CTorvane::getInstance();
    if (application != nullptr && event != nullptr) {
        application->OnKeyDown(event);
    }
}

void forwardMouseEvent(gui_elements::MouseEvent* event)
{
    CTorvane* application = CTorvane::getInstance();
    if (application != nullptr && event != nullptr) {
        application->OnMouseEvent(event);
    }
}

// The US keyboard layout: key code (plus kShiftedChar for the shifted
// character) to character.
std::map<uint32_t, uint16_t> buildKeyChars()
{
    std::map<uint32_t, uint16_t> table;
    // Maps consecutive codes from firstCode, one per character of plain, and the same codes plus
    // kShiftedChar to the characters of shifted; for example row(2, ...) maps 2 to '1', 2 +
    // kShiftedChar to '!' and 13 to '='. The cast through uint8_t keeps a char above 127 from
    // being sign-extended into the 16-bit value.
    auto row = [&table](int firstCode, const char* plain, const char* shifted) {
        for (int i = 0; plain[i] != '\0'; ++i) {
            const auto code = static_cast<uint32_t>(firstCode + i);
            table[code] = static_cast<uint8_t>(plain[i]);
            if (shifted != nullptr) {
                table[code + kShiftedChar] = static_cast<uint8_t>(shifted[i]);
            }
        }
    };
    row(2, "1234567890-=", "!@#$%^&*()_+");
    row(16, "qwertyuiop[]", "QWERTYUIOP{}");
    row(30, "asdfghjkl;'`", "ASDFGHJKL:\"~");
    row(43, "\\zxcvbnm,./", "|ZXCVBNM<>?");
    row(55, "*", "*");
    row(57, " ", " ");
    // The numeric pad has no shifted characters.
    row(71, "789-456+1230.", nullptr);
    row(141, "=", nullptr);
    row(145, "@::", nullptr);
    row(179, ":", nullptr);
    row(181, "/", nullptr);
    return table;
}

const std::map<uint32_t, uint16_t>& keyChars()
{
    // Built once, on the first call (the constructor makes that call); later calls return the same
    // map.
    static const std::map<uint32_t, uint16_t> table = buildKeyChars();
    return table;
}

bool isKeyCode(int32_t code)
{
    // The bound of keyState and lastReport, applied to raw codes, bound codes and keyChar's input
    // alike.
    return code >= 0 && code < CDirectInput8::kKeyCount;
}

bool modalOpen()
{
    const gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    // No overlay manager counts as no modal dialog.
    return overlays != nullptr && overlays->isModalOpen();
}

std::string vectorText(const Vector3& v)
{
    std::ostringstream out;
    // The classic locale always writes '.' as the decimal point, matching parseVector's reads, so
    // a saved state stays readable whatever the user locale is.
    out.imbue(std::locale::classic());
    out << v.x << ' ' << v.y << ' ' << v.z;
    return out.str();
}

// Exactly three numbers separated by blanks, tabs or line ends; anything else is (0, 0, 0).
Vector3 parseVector(const std::string& text)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!part.empty()) {
                parts.push_back(part);
                part.clear();
            }
        } else {
            part += c;
        }
    }
    if (!part.empty()) {
        parts.push_back(part);
    }
    // A wrong count gives the origin, for example "1 2" or "1 2 3 4".
    if (parts.size() != 3) {
        return Vector3(0.0f, 0.0f, 0.0f);
    }
    float values[3] = {};
    for (size_t i = 0; i < 3; ++i) {
        std::istringstream in(parts[i]);
        in.imbue(std::locale::classic());
        in >> values[i];
        // An unreadable part becomes 0 while the others keep their values: "1 x 3" gives (1, 0,
        // 3).
        if (in.fail()) {
            values[i] = 0.0f;
        }
    }
    return Vector3(values[0], values[1], values[2]);
}

} // namespace

bool CDirectInput8::Keyboard::shift() const
{
    // Only state 1 counts as down; a key in state 2 (released but not yet reported) no longer
    // counts as shift.
    return isDown(DIK_LSHIFT) || isDown(DIK_RSHIFT);
}

bool CDirectInput8::Keyboard::control() const
{
    return isDown(DIK_LCONTROL) || isDown(DIK_RCONTROL);
}

bool CDirectInput8::Keyboard::alt() const
{
    return isDown(DIK_LMENU) || isDown(DIK_RMENU);
}

uint32_t CDirectInput8::Keyboard::modifiers() const
{
    uint32_t bits = 0;
    if (shift()) {
        bits |= gui_elements::ME_BTN_SHIFT;
    }
    if (control()) {
        bits |= gui_elements::ME_BTN_CTRL;
    }
    if (alt()) {
        bits |= gui_elements::ME_BTN_ALT;
    }
    return bits;
}

CDirectInput8::CDirectInput8()
    : tickSource(platform::getTickCount)
{
    // Builds the character table here rather than at the first typed key.
    keyChars();
    keyboard.mouse = &mouse;
    mouse.keyboard = &keyboard;
    // The start speed comes from the cvar; Speed scales every raw movement record in
    // readMouseRecords.
    mouse.Speed = cv_g_startMouseSpeed->floatValue();
}

CDirectInput8::~CDirectInput8()
{
    releaseDevices();
    keyboard.keyBinds.clear();
}

void CDirectInput8::releaseDevices()
{
    // Each device is unacquired before release and its pointer nulled, so a second call does
    // nothing; the interface is released after its devices.
    for (IDirectInputDevice8A** device : { &keyboard.device, &mouse.device }) {
        if (*device != nullptr) {
            (*device)->Unacquire();
            (*device)->Release();
            *device = nullptr;
        }
    }
    if (directInput != nullptr) {
        directInput->Release();
        directInput = nullptr;
    }
}

// Must precede createKeyboard and createMouse: makeDevice returns E_FAIL while directInput is
// null.
HRESULT CDirectInput8::create(void* instance)
{
    void* made = nullptr;
    const HRESULT result
        = DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &made, nullptr);
    if (FAILED(result)) {
        logError("input: no DirectInput interface (0x%08X)", static_cast<unsigned>(result));
        return result;
    }
    directInput = static_cast<LPDIRECTINPUT8>(made);
    return result;
}

namespace {

// Creates a device and sets its format, cooperative level and buffer size;
// the first failing result code, or 0.
HRESULT makeDevice(LPDIRECTINPUT8 directInput, REFGUID kind, const DIDATAFORMAT& format, HWND window,
    DWORD cooperation, DWORD bufferSize, IDirectInputDevice8A*& device)
{
    if (directInput == nullptr) {
        return E_FAIL;
    }
    HRESULT result = directInput->CreateDevice(kind, &device, nullptr);
    if (FAILED(result)) {
        return result;
    }
    result = device->SetDataFormat(&format);
    if (FAILED(result)) {
        return result;
    }
    result = device->SetCooperativeLevel(window, cooperation);
    if (FAILED(result)) {
        return result;
    }
    DIPROPDWORD property {};
    property.diph.dwSize = sizeof(DIPROPDWORD);
    property.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    property.diph.dwObj = 0;
    property.diph.dwHow = DIPH_DEVICE;
    property.dwData = bufferSize;
    result = device->SetProperty(DIPROP_BUFFERSIZE, &property.diph);
    // Any success code from SetProperty becomes 0, so callers can test for failure with result !=
    // 0.
    return FAILED(result) ? result : 0;
}

} // namespace

HRESULT CDirectInput8::createKeyboard(HWND window)
{
    // Non-exclusive foreground access: input is read only while the window is in the foreground,
    // and other applications still get the keys.
    const HRESULT result = makeDevice(directInput, GUID_SysKeyboard, c_dfDIKeyboard, window,
        DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, kKeyboardBuffer, keyboard.device);
    if (result != 0) {
        logError("input: no keyboard (0x%08X)", static_cast<unsigned>(result));
        return result;
    }
    std::fill(std::begin(keyboard.keyState), std::end(keyboard.keyState), 0);
    std::fill(std::begin(keyboard.lastReport), std::end(keyboard.lastReport), 0);
    keyboard.created = 1;
    keyboard.usable = 1;
    // Both callbacks go through the same forwarder, so the application's OnKeyDown receives typed,
    // held, clicked and released events alike.
    keyboard.callback = forwardKeyEvent;
    keyboard.typedCallback = forwardKeyEvent;
    return 0;
}

HRESULT CDirectInput8::createMouse(HWND window)
{
    // Unlike the keyboard, the mouse is opened with exclusive foreground access.
    const HRESULT result = makeDevice(directInput, GUID_SysMouse, c_dfDIMouse, window,
        DISCL_EXCLUSIVE | DISCL_FOREGROUND, kMouseBuffer, mouse.device);
    if (result != 0) {
        logError("input: no mouse (0x%08X)", static_cast<unsigned>(result));
        return result;
    }
    std::fill(std::begin(mouse.held), std::end(mouse.held), 0);
    mouse.DeltaPos = Vector3(0.0f, 0.0f, 0.0f);
    mouse.CurPos = Vector3(0.0f, 0.0f, 0.0f);
    mouse.PosRangeMin = Vector3(0.0f, 0.0f, 0.0f);
    // Until setPosRange is called, the range is 0 to 1000 on each axis, and the position starts at
    // the origin.
    mouse.PosRangeMax = Vector3(1000.0f, 1000.0f, 1000.0f);
    mouse.created = 1;
    mouse.usable = 1;
    mouse.callback = forwardMouseEvent;
    // Overrides the record's default of 100; compared with DirectInput time stamps in
    // takeButtonRecord. Disarming means the first press can never count as a double click.
    mouse.doubleClickInterval = 300;
    mouse.doubleClickArmed = 0;
    return 0;
}

void CDirectInput8::acquire()
{
    if (keyboard.device != nullptr) {
        keyboard.device->Acquire();
    }
    if (mouse.device != nullptr) {
        mouse.device->Acquire();
    }
}

void CDirectInput8::unacquire()
{
    if (keyboard.device != nullptr) {
        keyboard.device->Unacquire();
    }
    if (mouse.device != nullptr) {
        mouse.device->Unacquire();
    }
}

void CDirectInput8::clearState()
{
    std::fill(std::begin(keyboard.keyState), std::end(keyboard.keyState), 0);
    std::fill(std::begin(keyboard.lastReport), std::end(keyboard.lastReport), 0);
    std::fill(std::begin(mouse.held), std::end(mouse.held), 0);
    // Clearing pressTime as well keeps any button from becoming held at the next poll; the
    // position, double-click arming and bindings are kept.
    std::fill(std::begin(mouse.pressTime), std::end(mouse.pressTime), 0);
}

void CDirectInput8::pollKeyboard()
{
    if (keyboard.device == nullptr) {
        return;
    }
    DIDEVICEOBJECTDATA records[kKeyboardBuffer] = {};
    // In and out: at most kKeyboardBuffer records, the buffer size the device was made with; on
    // return it holds the number actually read.
    DWORD count = kKeyboardBuffer;
    const HRESULT result = keyboard.device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0);
    // An overflow still hands over good records: throwing them away (or
    // the ones the buffer dropped) loses releases, and a key then stays down
    // and repeats until pressed again. Those records are taken and the keys
    // are put right from the keyboard's state below.
    if (result != DI_OK && result != DI_BUFFEROVERFLOW) {
        // Another window may hold the input for long: try a few times and
        // leave the rest to the next poll rather than hang the tick.
        HRESULT acquired = keyboard.device->Acquire();
        // At most kMaxReacquire attempts in all, repeating only while the answer is
        // DIERR_INPUTLOST; this poll then changes no state and reports nothing.
        for (int tries = 1; acquired == DIERR_INPUTLOST && tries < kMaxReacquire; ++tries) {
            acquired = keyboard.device->Acquire();
        }
        return;
    }
    for (DWORD i = 0; i < count; ++i) {
        // A binding replaces the scan code before the range check, so the key lands in the table
        // under the code it acts as: with 30 bound to 44, pressing 30 sets keyState[44].
        int32_t code = static_cast<int32_t>(records[i].dwOfs);
        if (auto bound = keyboard.keyBinds.find(code); bound != keyboard.keyBinds.end()) {
            code = bound->second;
        }
        if (!isKeyCode(code)) {
            continue;
        }
        // The high bit of dwData marks a press. A press types at once, in record order; a release
        // moves only 1 to 2, so a release of a key not down is ignored. Press, release, press
        // within one read ends at 1: two typed events but no click.
        if ((records[i].dwData & 0x80) != 0) {
            keyboard.keyState[code] = 1;
            reportTyped(code);
        } else if (keyboard.keyState[code] == 1) {
            keyboard.keyState[code] = 2;
        }
    }
    if (result == DI_BUFFEROVERFLOW) {
        // Only after an overflow is the table checked against the device's real key state.
        releaseKeysNotHeld();
    }
    // Without a callback, neither the key events nor the per-player modifier arrays are updated.
    if (keyboard.callback != nullptr) {
        reportKeys();
    }
}

void CDirectInput8::releaseKeysNotHeld()
{
    uint8_t held[kKeyCount] = {};
    // Fills one byte per scan code; if the read fails, the table is left as it is.
    if (keyboard.device->GetDeviceState(sizeof(held), held) != DI_OK) {
        return;
    }
    // Walks physical keys and maps each through the bindings, so what the device holds is compared
    // with the state of the code that key acts as.
    for (int32_t physical = 0; physical < kKeyCount; ++physical) {
        int32_t code = physical;
        if (auto bound = keyboard.keyBinds.find(code); bound != keyboard.keyBinds.end()) {
            code = bound->second;
        }
        if (isKeyCode(code) && (held[physical] & 0x80) == 0 && keyboard.keyState[code] == 1) {
            keyboard.keyState[code] = 2;
        }
    }
}

void CDirectInput8::reportKeys()
{
    // The modifiers as they stand after this poll's records.
    const uint8_t shift = keyboard.shift() ? 1 : 0;
    const uint8_t control = keyboard.control() ? 1 : 0;
    const uint8_t alt = keyboard.alt() ? 1 : 0;
    int32_t player = 0;
    bool editor = false;
    if (const CTorvane* application = CTorvane::getInstance()) {
        if (application->activeLevel != nullptr) {
            player = application->activeLevel->getMyPlayerNum();
        }
        editor = application->levelType == LEVEL_EDITOR;
    }
    // Writes the local player's slot and, in the editor, slot 0 too; out-of-range numbers such as
    // -1 are skipped. Without an application, slot 0 alone is written.
    for (int32_t index : { player, editor ? 0 : -1 }) {
        if (index >= 0 && index < kModifierPlayers) {
            ShiftPressedByPlayer[index] = shift;
            CtrlPressedByPlayer[index] = control;
            AltPressedByPlayer[index] = alt;
        }
    }
    const uint32_t now = tickSource();
    for (int32_t code = 0; code < kKeyCount; ++code) {
        // Unsigned subtraction stays right across a tick-count wrap. lastReport advances only on
        // held reports, so a key's first report measures from 0.
        const auto elapsed = static_cast<int32_t>(now - keyboard.lastReport[code]);
        // Each poll, a down key repeats KE_HELD; state 2 sends KE_CLICKED then KE_RELEASED and
        // returns to 0. A key pressed and released within one poll goes 0, 1, 2 and is reported as
        // a click with no held event.
        if (keyboard.keyState[code] == 1) {
            reportKey(code, gui_elements::KE_HELD, elapsed);
            keyboard.lastReport[code] = now;
        } else if (keyboard.keyState[code] == 2) {
            reportKey(code, gui_elements::KE_CLICKED, elapsed);
            reportKey(code, gui_elements::KE_RELEASED, elapsed);
            keyboard.keyState[code] = 0;
        }
    }
}

void CDirectInput8::reportTyped(int32_t code)
{
    // Shift is read as the table stands at this record: the records shift down then 30 down give
    // 'A'. Keys with no character, shift among them, type nothing.
    const uint16_t typed = keyChar(code, keyboard.shift());
    if (keyboard.typedCallback == nullptr || typed == kNoChar) {
        return;
    }
    gui_elements::KeyEvent event;
    event.x = mouse.CurPos.x;
    event.y = mouse.CurPos.y;
    event.z = mouse.CurPos.z;
    event.modifiers = keyboard.modifiers();
    event.id = gui_elements::KE_TYPED;
    event.clickCount = 1;
    event.keyCode = code;
    event.keyChar = typed;
    keyboard.typedCallback(&event);
}

void CDirectInput8::reportKey(int32_t code, int32_t id, int32_t elapsed)
{
    if (keyboard.callback == nullptr) {
        return;
    }
    gui_elements::KeyEvent event;
    event.x = mouse.CurPos.x;
    event.y = mouse.CurPos.y;
    event.z = mouse.CurPos.z;
    event.time = elapsed;
    event.modifiers = keyboard.modifiers();
    event.id = id;
    event.clickCount = 1;
    event.keyCode = code;
    // Held, clicked and released events carry the key's character too, kNoChar when it has none.
    event.keyChar = keyChar(code, keyboard.shift());
    keyboard.callback(&event);
}

void CDirectInput8::pollMouse()
{
    if (mouse.device == nullptr) {
        return;
    }
    // DeltaPos holds only this poll's movement; clearing stop lets readMouseRecords read again.
    mouse.DeltaPos = Vector3(0.0f, 0.0f, 0.0f);
    mouse.stop = 0;
    const uint32_t now = tickSource();
    // Held is promoted before the new records are read: a press at tick 1000 counts as held at a
    // poll at tick 1101.
    for (int button = 0; button < kButtonCount; ++button) {
        if (mouse.held[button] == 0 && mouse.pressTime[button] != 0
            && now - mouse.pressTime[button] > kHoldMs) {
            mouse.held[button] = 1;
        }
    }
    bool wheelMoved = false;
    readMouseRecords(wheelMoved);

    // Position, drag and wheel handling run only when the records moved the mouse; ME_MOVED below
    // is sent every poll, even with a zero delta.
    if (!(mouse.DeltaPos == Vector3(0.0f, 0.0f, 0.0f))) {
        const Vector3 before = mouse.CurPos;
        // clampPosition always caps z from above but raises it to the minimum only when the cvar
        // asks.
        mouse.CurPos = mouse.CurPos + mouse.DeltaPos;
        clampPosition();
        bool dragged = false;
        // Each held button among 0 to 2 gets its own ME_DRAGGED; any drag skips wheel handling and
        // ME_MOVED for this poll.
        for (int button = 0; button < 3; ++button) {
            if (mouse.held[button] != 0) {
                // Only the middle button's drag carries the movement.
                const Vector3 second = button == 2 ? mouse.DeltaPos : Vector3(0.0f, 0.0f, 0.0f);
                reportMouse(gui_elements::ME_DRAGGED, button, 1, second);
                dragged = true;
            }
        }
        if (dragged) {
            passPositionToCursor();
            return;
        }
        if (wheelMoved) {
            bool consumed = false;
            // The wheel event already sees CurPos with the new z; consumed is read back from the
            // event after the handler returns, and only z is restored, not x or y.
            reportMouse(gui_elements::ME_WHEEL, -1, -1, mouse.DeltaPos, &consumed);
            // A wheel turned over the GUI or under a modal dialog does not zoom.
            if (consumed || (!isMainMenuVisible() && modalOpen())) {
                mouse.CurPos.z = before.z;
            }
        }
    }
    reportMouse(gui_elements::ME_MOVED, -1, -1, mouse.DeltaPos);
    passPositionToCursor();
}

void CDirectInput8::readMouseRecords(bool& wheelMoved)
{
    // Each pass reads at most kMouseReadRecords (50) of the 64-record buffer, so a larger burst
    // drains over several passes; an empty read ends the loop.
    while (mouse.stop == 0) {
        DWORD count = kMouseReadRecords;
        const HRESULT result
            = mouse.device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), mouse.records, &count, 0);
        if (FAILED(result)) {
            mouse.recordCount = 0;
            if (result == DIERR_INPUTLOST) {
                mouse.device->Unacquire();
                mouse.stop = 1;
            } else if (result == DIERR_NOTACQUIRED) {
                mouse.device->Acquire();
                // Not acquired: the device is acquired again, held flags are cleared and this poll
                // takes no records.
                std::fill(std::begin(mouse.held), std::end(mouse.held), 0);
                return;
            } else {
                mouse.stop = 1;
            }
            continue;
        }
        mouse.recordCount = count;
        if (count == 0) {
            return;
        }
        for (DWORD i = 0; i < count; ++i) {
            const DIDEVICEOBJECTDATA& record = mouse.records[i];
            // dwData is a signed relative movement; the int32_t cast keeps negatives: -3 with
            // Speed 2 adds -6.
            const auto amount = static_cast<float>(static_cast<int32_t>(record.dwData)) * mouse.Speed;
            switch (record.dwOfs) {
            case DIMOFS_X:
                mouse.DeltaPos.x += amount;
                break;
            case DIMOFS_Y:
                mouse.DeltaPos.y += amount;
                break;
            case DIMOFS_Z:
                mouse.DeltaPos.z += amount;
                wheelMoved = true;
                break;
            case DIMOFS_BUTTON0:
            case DIMOFS_BUTTON1:
            case DIMOFS_BUTTON2:
                // Only buttons 0 to 2 are read; other button offsets fall to the default.
                takeButtonRecord(static_cast<int>(record.dwOfs - DIMOFS_BUTTON0), record);
                break;
            default:
                break;
            }
        }
    }
}

void CDirectInput8::takeButtonRecord(int button, const DIDEVICEOBJECTDATA& record)
{
    // A release clears held and pressTime and reports one click.
    if ((record.dwData & 0x80) == 0) {
        mouse.held[button] = 0;
        mouse.pressTime[button] = 0;
        reportMouse(gui_elements::ME_RELEASED, button, 1, mouse.DeltaPos);
        return;
    }
    // pressTime keeps the first press time until a release clears it.
    if (mouse.pressTime[button] == 0) {
        mouse.pressTime[button] = tickSource();
    }
    // The arming and stamp are shared by all buttons, and the stamps are DirectInput's. With an
    // interval of 300, presses at 5000 and 5200 give a double click (5200 < 5300) and disarm; a
    // press at 5400 is single again and re-arms from 5400.
    if (mouse.doubleClickArmed != 0
        && record.dwTimeStamp < mouse.lastPressStamp + mouse.doubleClickInterval) {
        mouse.held[button] = 0;
        reportMouse(gui_elements::ME_PRESSED, button, 2, mouse.DeltaPos);
        mouse.doubleClickArmed = 0;
        return;
    }
    reportMouse(gui_elements::ME_PRESSED, button, 1, mouse.DeltaPos);
    mouse.doubleClickArmed = 1;
    mouse.lastPressStamp = record.dwTimeStamp;
}

void CDirectInput8::reportMouse(
    int32_t id, int32_t button, int32_t clicks, const Vector3& second, bool* consumed)
{
    if (mouse.callback == nullptr) {
        return;
    }
    // The event lives on this stack and second carries the movement; consumed is copied out after
    // the callback returns.
    gui_elements::MouseEvent event(second, mouse.CurPos, nullptr, id, button, keyboard.modifiers(), clicks);
    mouse.callback(&event);
    if (consumed != nullptr) {
        *consumed = event.consumed;
    }
}

void CDirectInput8::passPositionToCursor()
{
    // With no cursor factory, the cursor is left where it was.
    if (CMouseCursorFactory* cursors = CMouseCursorFactory::getInstance()) {
        cursors->setMousePosition(mouse.CurPos);
    }
}

void CDirectInput8::getPosRange(Vector3& min, Vector3& max) const
{
    min = mouse.PosRangeMin;
    max = mouse.PosRangeMax;
}

void CDirectInput8::setPosRange(const Vector3& min, const Vector3& max)
{
    mouse.PosRangeMin = min;
    mouse.PosRangeMax = max;
}

void CDirectInput8::clampPosition()
{
    Vector3& p = mouse.CurPos;
    const Vector3& lo = mouse.PosRangeMin;
    const Vector3& hi = mouse.PosRangeMax;
    // x and y are clamped into the range: 1200 with a maximum of 1000 gives 1000. When the minimum
    // exceeds the maximum, the minimum wins, since it is applied last.
    p.x = std::max(std::min(p.x, hi.x), lo.x);
    p.y = std::max(std::min(p.y, hi.y), lo.y);
    p.z = std::min(p.z, hi.z);
    if (cv_g_needCheckValidZ->boolValue()) {
        p.z = std::max(p.z, lo.z);
    }
}

bool CDirectInput8::loadKeyBinds()
{
    // Cleared first, so any failure below leaves no bindings at all.
    keyboard.keyBinds.clear();
    const gui_elements::HotkeysManager* names = gui_elements::HotkeysManager::getInstance();
    if (names == nullptr) {
        logError("input: no key names without the GUI toolkit; no key bindings");
        return false;
    }
    const Attr::AttributeHandle root = Attr::loadFromXmlFile(kKeyBindsPath);
    if (root.isNull()) {
        return false;
    }
    loadKeyBinds(root, [names](const std::string& name) { return names->getKeyCode(name); });
    return true;
}

void CDirectInput8::loadKeyBinds(
    const Attr::AttributeHandle& root, const std::function<int32_t(const std::string&)>& keyCode)
{
    // Each child's name is the pressed key and its string value the key it acts as; a later child
    // for the same key overwrites an earlier one.
    for (auto it = Attr::childrenBegin(root); it != Attr::childrenEnd(root); ++it) {
        const Attr::AttributeHandle& child = it->second;
        const std::string& pressed = child->name;
        std::string actsAs;
        child->getValueString(actsAs);
        const int32_t from = keyCode(pressed);
        const int32_t to = keyCode(actsAs);
        // A code outside the key tables would index past them.
        if (!isKeyCode(from) || !isKeyCode(to)) {
            logWarning(
                "input: key binding \"%s\" = \"%s\" names no key; skipped", pressed.c_str(), actsAs.c_str());
            continue;
        }
        keyboard.keyBinds[from] = to;
    }
}

void CDirectInput8::saveMouseState(const Attr::AttributeHandle& node)
{
    // Each vector is stored as an "x y z" string child of the "Mouse" object.
    const Attr::AttributeHandle state = Attr::getOrCreateChild(node, "Mouse", Attr::TYPE_OBJECT);
    const std::pair<const char*, const Vector3*> vectors[] = {
        { "PosRangeMin", &mouse.PosRangeMin },
        { "PosRangeMax", &mouse.PosRangeMax },
        { "CurPos", &mouse.CurPos },
        { "DeltaPos", &mouse.DeltaPos },
    };
    for (const auto& [name, value] : vectors) {
        Attr::getOrCreateChild(state, name, Attr::TYPE_STRING)->setValueString(vectorText(*value));
    }
    // The tree may outlive the input: keep the value, not the binding.
    Attr::bindMember(state, "Speed", mouse.Speed, false);
    Attr::getChild(state, "Speed")->detach();
}

void CDirectInput8::loadMouseState(const Attr::AttributeHandle& node)
{
    const Attr::AttributeHandle state = Attr::getChild(node, "Mouse");
    if (state.isNull()) {
        return;
    }
    const std::pair<const char*, Vector3*> vectors[] = {
        { "PosRangeMin", &mouse.PosRangeMin },
        { "PosRangeMax", &mouse.PosRangeMax },
        { "CurPos", &mouse.CurPos },
        { "DeltaPos", &mouse.DeltaPos },
    };
    for (const auto& [name, value] : vectors) {
        // A missing or empty value leaves the field unchanged; a malformed one such as "10 20"
        // sets the origin.
        const std::string text = Attr::getStringValue(Attr::findChild(state, name), "");
        if (!text.empty()) {
            *value = parseVector(text);
        }
    }
    Attr::bindMember(state, "Speed", mouse.Speed, true);
    Attr::getChild(state, "Speed")->detach();
}

uint16_t CDirectInput8::keyChar(int32_t code, bool shift)
{
    if (!isKeyCode(code)) {
        return kNoChar;
    }
    const auto& table = keyChars();
    // Code 30 looks up 30 (giving 'a') or 30 + kShiftedChar (giving 'A'); a code with no entry,
    // such as 42, gives kNoChar.
    const auto it = table.find(static_cast<uint32_t>(code) + (shift ? kShiftedChar : 0));
    return it != table.end() ? it->second : kNoChar;
}
