// The DirectInput stand-in: the interface, its two device kinds and the
// feed of window-system events into their buffers.
#include "platform/DirectInput.h"

#include "platform/DirectInputFeed.h"
#include "platform/LogSink.h"
#include "platform/WindowInternal.h"

#include <algorithm>
#include <array>
#include <deque>
#include <set>
#include <vector>

// CreateDevice compares the requested GUID against these two device GUIDs with ==, and
// DirectInput8Create compares against the interface GUID; any other GUID is refused.
const GUID GUID_SysKeyboard
    = { 0x6F1D2B61, 0xD5A0, 0x11CF, { 0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 } };
const GUID GUID_SysMouse = { 0x6F1D2B60, 0xD5A0, 0x11CF, { 0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 } };
const GUID IID_IDirectInput8A
    = { 0xBF798030, 0x483A, 0x4DA2, { 0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00 } };
// SetProperty accepts this property and no other.
const GUID DIPROP_BUFFERSIZE = { 0x00000001, 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0 } };

// SetDataFormat checks a caller's format only by its dwSize and dwDataSize, against the one for
// the device's kind; the keyboard's 256 equals the size of m_keysDown, which GetDeviceState also
// demands.
const DIDATAFORMAT c_dfDIKeyboard = { sizeof(DIDATAFORMAT), 256 };
const DIDATAFORMAT c_dfDIMouse = { sizeof(DIDATAFORMAT), 16 };

namespace platform {
namespace {

// The kind picks the format SetDataFormat expects, whether GetDeviceState is allowed, and whether
// take routes events to takeKey or takeMouse.
enum class DeviceKind { Keyboard, Mouse };

class InputDevice;

// What every device shares: the devices that exist, the windows that lost
// focus, and the record numbering.
struct InputSystem {
    // Each InputDevice adds itself in its constructor and removes itself in its destructor, so
    // this lists exactly the unreleased devices; the pointers own nothing.
    std::vector<InputDevice*> devices;
    // Window ids that had focus lost and not yet regained; a window never seen here counts as
    // focused.
    std::set<Uint32> unfocusedWindows;
    // Shared by all devices: push increments it before use, so records get rising sequence numbers
    // across devices, the first being 1.
    DWORD sequence = 0;
    // Handle from addSdlEventObserver, held while at least one DirectInput interface exists.
    int observer = 0;
    int interfaces = 0;
    bool relativeMouse = false;
};

// A function-local static, built on first use by whichever of the interface, a device or the
// dispatcher comes first.
InputSystem& inputSystem()
{
    static InputSystem s;
    return s;
}

// SDL is called only when the mode changes while the window system is open; while it is closed the
// mode is stored as off, so a later request for on reaches SDL once it opens. A refusal is only
// logged and the requested mode stays recorded.
void setRelativeMouse(bool on)
{
    InputSystem& s = inputSystem();
    if (s.relativeMouse == on || !windowSystemOpen()) {
        s.relativeMouse = on && windowSystemOpen();
        return;
    }
    s.relativeMouse = on;
    if (SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) != 0) {
        logWarning("input: relative mouse mode %s refused (%s)", on ? "on" : "off", SDL_GetError());
    }
}

// SetDataFormat and SetCooperativeLevel must both succeed before Acquire; SetProperty sets the
// buffer size. While acquired, events from dispatchInputEvent fill m_buffer, which GetDeviceData
// drains.
class InputDevice final : public IDirectInputDevice8A {
public:
    explicit InputDevice(DeviceKind kind)
        : m_kind(kind)
    {
        inputSystem().devices.push_back(this);
    }

    ULONG AddRef() override { return ++m_references; }

    // The destructor is private, so deletion happens only here when the count reaches zero.
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT SetDataFormat(const DIDATAFORMAT* format) override
    {
        const DIDATAFORMAT& own = m_kind == DeviceKind::Keyboard ? c_dfDIKeyboard : c_dfDIMouse;
        if (m_acquired) {
            return DIERR_ACQUIRED;
        }
        if (format == nullptr || format->dwSize != own.dwSize || format->dwDataSize != own.dwDataSize) {
            return DIERR_INVALIDPARAM;
        }
        m_formatSet = true;
        return DI_OK;
    }

    // Flags need exactly one of exclusive/nonexclusive and one of foreground/background:
    // DISCL_EXCLUSIVE|DISCL_FOREGROUND passes, DISCL_EXCLUSIVE alone fails. Flag checks come
    // before the acquired check.
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        const bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
        const bool foreground = (flags & DISCL_FOREGROUND) != 0;
        // One of each pair, and a window for a foreground device.
        if (exclusive == ((flags & DISCL_NONEXCLUSIVE) != 0)
            || foreground == ((flags & DISCL_BACKGROUND) != 0) || (foreground && window == nullptr)) {
            return DIERR_INVALIDPARAM;
        }
        if (m_acquired) {
            return DIERR_ACQUIRED;
        }
        // A window with no SDL window gives id 0, and the device then matches only events carrying
        // id 0.
        SDL_Window* sdl = sdlWindow(window);
        m_windowId = sdl != nullptr ? SDL_GetWindowID(sdl) : 0;
        m_exclusive = exclusive;
        m_foreground = foreground;
        m_levelSet = true;
        return DI_OK;
    }

    // A capacity of 0, the initial value, leaves the device unbuffered: take drops its events and
    // GetDeviceData returns DIERR_NOTBUFFERED.
    HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) override
    {
        if (!(property == DIPROP_BUFFERSIZE) || header == nullptr || header->dwSize != sizeof(DIPROPDWORD)
            || header->dwHeaderSize != sizeof(DIPROPHEADER) || header->dwHow != DIPH_DEVICE) {
            return DIERR_INVALIDPARAM;
        }
        if (m_acquired) {
            return DIERR_ACQUIRED;
        }
        m_capacity = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
        return DI_OK;
    }

    // Acquiring again returns S_FALSE and keeps the buffer; a fresh acquire discards buffered
    // records, key states and the overflow flag, then recomputes relative mouse mode because an
    // exclusive mouse may now be held.
    HRESULT Acquire() override
    {
        if (!m_formatSet || !m_levelSet) {
            return DIERR_INVALIDPARAM;
        }
        if (m_foreground && !hasFocus()) {
            return DIERR_INPUTLOST;
        }
        m_lost = false;
        if (m_acquired) {
            return S_FALSE;
        }
        m_acquired = true;
        m_buffer.clear();
        m_keysDown.fill(0);
        m_overflow = false;
        updateRelativeMouse();
        return DI_OK;
    }

    // m_lost is cleared even when not acquired, dropping a pending lost report; the buffer is
    // kept.
    HRESULT Unacquire() override
    {
        m_lost = false;
        if (!m_acquired) {
            return DI_NOTATTACHED;
        }
        m_acquired = false;
        updateRelativeMouse();
        return DI_OK;
    }

    // *count holds the room in records on entry and the number delivered on exit. A lost device
    // reports DIERR_INPUTLOST once; the next call gets DIERR_NOTACQUIRED, since focusLost cleared
    // m_acquired. Example: 5 buffered, *count 3: the oldest 3 are copied and removed, 2 remain.
    // Null records removes without copying; DIGDD_PEEK leaves the buffer and overflow flag as they
    // are.
    HRESULT GetDeviceData(
        DWORD objectDataSize, DIDEVICEOBJECTDATA* records, DWORD* count, DWORD flags) override
    {
        if (count == nullptr || objectDataSize != sizeof(DIDEVICEOBJECTDATA)) {
            return DIERR_INVALIDPARAM;
        }
        const DWORD wanted = *count;
        *count = 0;
        if (m_lost) {
            m_lost = false;
            return DIERR_INPUTLOST;
        }
        if (!m_acquired) {
            return DIERR_NOTACQUIRED;
        }
        if (m_capacity == 0) {
            return DIERR_NOTBUFFERED;
        }
        const DWORD n = std::min<DWORD>(wanted, static_cast<DWORD>(m_buffer.size()));
        if (records != nullptr) {
            std::copy_n(m_buffer.begin(), n, records);
        }
        if ((flags & DIGDD_PEEK) == 0) {
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + n);
        }
        *count = n;
        const bool overflowed = m_overflow;
        if ((flags & DIGDD_PEEK) == 0) {
            m_overflow = false;
        }
        return overflowed ? DI_BUFFEROVERFLOW : DI_OK;
    }

    // Copies 0x80 for each key down and 0 otherwise, indexed by DIK code.
    HRESULT GetDeviceState(DWORD size, void* state) override
    {
        if (state == nullptr || m_kind != DeviceKind::Keyboard || size != m_keysDown.size()) {
            return DIERR_INVALIDPARAM;
        }
        if (!m_acquired) {
            return DIERR_NOTACQUIRED;
        }
        std::copy(m_keysDown.begin(), m_keysDown.end(), static_cast<uint8_t*>(state));
        return DI_OK;
    }

    // Window-system events.
    void focusLost(Uint32 windowId)
    {
        // Only an acquired foreground device on the window that lost focus reacts; background
        // devices keep receiving input.
        if (windowId != m_windowId || !m_foreground || !m_acquired) {
            return;
        }
        m_acquired = false;
        m_lost = true;
        m_buffer.clear();
        m_keysDown.fill(0);
        updateRelativeMouse();
    }

    void take(const SDL_Event& event)
    {
        if (!m_acquired || m_capacity == 0) {
            return;
        }
        if (m_kind == DeviceKind::Keyboard) {
            takeKey(event);
        } else {
            takeMouse(event);
        }
    }

    // updateRelativeMouse polls this over all devices.
    bool isExclusiveMouseHeld() const { return m_kind == DeviceKind::Mouse && m_exclusive && m_acquired; }

private:
    // Unregisters first, so the recomputation below no longer counts this device and can turn
    // relative mode off.
    ~InputDevice() override
    {
        auto& devices = inputSystem().devices;
        devices.erase(std::remove(devices.begin(), devices.end(), this), devices.end());
        if (m_acquired) {
            m_acquired = false;
            updateRelativeMouse();
        }
    }

    bool hasFocus() const { return inputSystem().unfocusedWindows.count(m_windowId) == 0; }

    // Relative mode is on exactly while some acquired exclusive mouse exists: with two such mice,
    // releasing one keeps it on.
    static void updateRelativeMouse()
    {
        bool held = false;
        for (const InputDevice* device : inputSystem().devices) {
            held = held || device->isExclusiveMouseHeld();
        }
        setRelativeMouse(held);
    }

    // With capacity 4 and 4 records buffered, a fifth event pops the oldest and sets the overflow
    // flag that GetDeviceData reports.
    void push(DWORD offset, DWORD data, Uint32 stamp)
    {
        if (m_buffer.size() >= m_capacity) {
            // The newest input matters most to a game: drop the oldest.
            m_buffer.pop_front();
            m_overflow = true;
        }
        m_buffer.push_back({ offset, data, stamp, ++inputSystem().sequence, 0 });
    }

    // Only key events for this device's window count; scancodes with no DIK code (0) are dropped.
    void takeKey(const SDL_Event& event)
    {
        if ((event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) || event.key.windowID != m_windowId) {
            return;
        }
        // DirectInput reports a press once, however long the key is held.
        if (event.key.repeat != 0) {
            return;
        }
        const uint8_t code = dikFromScancode(event.key.keysym.scancode);
        if (code != 0) {
            const uint8_t data = event.type == SDL_KEYDOWN ? 0x80 : 0;
            m_keysDown[code] = data;
            push(code, data, event.key.timestamp);
        }
    }

    // Motion is recorded as relative deltas per axis, skipping zero axes; the DWORD cast keeps
    // negatives in two's complement, e.g. xrel -3 becomes 0xFFFFFFFD.
    void takeMouse(const SDL_Event& event)
    {
        switch (event.type) {
        case SDL_MOUSEMOTION:
            if (event.motion.windowID == m_windowId) {
                if (event.motion.xrel != 0) {
                    push(DIMOFS_X, static_cast<DWORD>(event.motion.xrel), event.motion.timestamp);
                }
                if (event.motion.yrel != 0) {
                    push(DIMOFS_Y, static_cast<DWORD>(event.motion.yrel), event.motion.timestamp);
                }
            }
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.windowID == m_windowId && event.wheel.y != 0) {
                // Flipped wheels are negated so the sign follows the reported direction, then
                // scaled: y 1 flipped gives -WHEEL_DELTA.
                int32_t notches = event.wheel.y;
                if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                    notches = -notches;
                }
                push(DIMOFS_Z, static_cast<DWORD>(notches * WHEEL_DELTA), event.wheel.timestamp);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.windowID == m_windowId) {
                takeButton(event.button);
            }
            break;
        default:
            break;
        }
    }

    // Left, right, middle, X1 and X2 map to BUTTON0 to BUTTON4; other buttons are ignored.
    void takeButton(const SDL_MouseButtonEvent& button)
    {
        DWORD offset = 0;
        switch (button.button) {
        case SDL_BUTTON_LEFT:
            offset = DIMOFS_BUTTON0;
            break;
        case SDL_BUTTON_RIGHT:
            offset = DIMOFS_BUTTON1;
            break;
        case SDL_BUTTON_MIDDLE:
            offset = DIMOFS_BUTTON2;
            break;
        case SDL_BUTTON_X1:
            offset = DIMOFS_BUTTON3;
            break;
        case SDL_BUTTON_X2:
            offset = DIMOFS_BUTTON4;
            break;
        default:
            return;
        }
        push(offset, button.state == SDL_PRESSED ? 0x80 : 0, button.timestamp);
    }

    DeviceKind m_kind;
    ULONG m_references = 1;
    Uint32 m_windowId = 0;
    DWORD m_capacity = 0;
    bool m_formatSet = false;
    bool m_levelSet = false;
    bool m_exclusive = false;
    bool m_foreground = false;
    bool m_acquired = false;
    bool m_lost = false;
    // Set when push dropped a record; cleared by a non-peeking GetDeviceData.
    bool m_overflow = false;
    std::deque<DIDEVICEOBJECTDATA> m_buffer;
    // The keyboard's keys as its events left them, even those the buffer
    // had no room for.
    std::array<uint8_t, 256> m_keysDown {};
};

class DirectInput final : public IDirectInput8A {
public:
    DirectInput()
    {
        InputSystem& s = inputSystem();
        // The first interface hooks dispatchInputEvent into the window-system event feed; later
        // ones share it, and the last one released unhooks it, after which remaining devices get
        // no events.
        if (s.interfaces++ == 0) {
            s.observer = addSdlEventObserver(dispatchInputEvent);
        }
    }

    ULONG AddRef() override { return ++m_references; }

    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    // Each successful call returns a new device holding one reference owned by the caller; an
    // outer object is refused, and an unknown GUID leaves *out null.
    HRESULT CreateDevice(REFGUID device, IDirectInputDevice8A** out, void* outer) override
    {
        if (out == nullptr || outer != nullptr) {
            return DIERR_INVALIDPARAM;
        }
        *out = nullptr;
        if (device == GUID_SysKeyboard) {
            *out = new InputDevice(DeviceKind::Keyboard);
        } else if (device == GUID_SysMouse) {
            *out = new InputDevice(DeviceKind::Mouse);
        } else {
            return DIERR_DEVICENOTREG;
        }
        return DI_OK;
    }

private:
    ~DirectInput() override
    {
        InputSystem& s = inputSystem();
        if (--s.interfaces == 0) {
            removeSdlEventObserver(s.observer);
            s.observer = 0;
        }
    }

    ULONG m_references = 1;
};

} // namespace

// Window events only update focus state and never reach devices; every other event goes to every
// device, which filters by window id.
void dispatchInputEvent(const SDL_Event& event)
{
    InputSystem& s = inputSystem();
    if (event.type == SDL_WINDOWEVENT) {
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            s.unfocusedWindows.insert(event.window.windowID);
            // Devices may go while walking: walk a copy.
            const std::vector<InputDevice*> devices = s.devices;
            for (InputDevice* device : devices) {
                device->focusLost(event.window.windowID);
            }
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            s.unfocusedWindows.erase(event.window.windowID);
        }
        return;
    }
    // take never releases a device, so the live list is walked directly here.
    for (InputDevice* device : s.devices) {
        device->take(event);
    }
}

} // namespace platform

// The version must equal DIRECTINPUT_VERSION exactly: lower gives DIERR_OLDDIRECTINPUTVERSION,
// higher DIERR_BETADIRECTINPUTVERSION. The first argument is ignored, and the new interface starts
// with one reference owned by the caller.
HRESULT DirectInput8Create(void*, DWORD version, REFIID iid, void** out, void* outer)
{
    if (out == nullptr || outer != nullptr) {
        return DIERR_INVALIDPARAM;
    }
    *out = nullptr;
    if (version < DIRECTINPUT_VERSION) {
        return DIERR_OLDDIRECTINPUTVERSION;
    }
    if (version > DIRECTINPUT_VERSION) {
        return DIERR_BETADIRECTINPUTVERSION;
    }
    if (!(iid == IID_IDirectInput8A)) {
        return DIERR_NOINTERFACE;
    }
    *out = static_cast<IDirectInput8A*>(new platform::DirectInput());
    return DI_OK;
}
