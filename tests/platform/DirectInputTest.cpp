// The DirectInput stand-in fed by injected window-system events: records
// with their DIK codes and stamps, relative motion and the wheel, buffer
// limits, and acquisition against the window's focus.
#include "platform/DirectInput.h"
#include "platform/DirectInputFeed.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Builds a key press or release carrying the given stamp; setting repeat marks it as an
// auto-repeat, which the keyboard test expects to produce no record.
SDL_Event keyEvent(SDL_Scancode scancode, bool down, Uint32 stamp, bool repeat = false)
{
    SDL_Event event {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.timestamp = stamp;
    event.key.windowID = 0;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    return event;
}

// Only the relative deltas are set and every other field stays zero; the mouse test expects one
// record for each axis whose delta is not zero.
SDL_Event motionEvent(int dx, int dy, Uint32 stamp)
{
    SDL_Event event {};
    event.type = SDL_MOUSEMOTION;
    event.motion.timestamp = stamp;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    return event;
}

// The mouse test expects the right button on DIMOFS_BUTTON1 and the middle button on
// DIMOFS_BUTTON2.
SDL_Event buttonEvent(Uint8 button, bool down, Uint32 stamp)
{
    SDL_Event event {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.timestamp = stamp;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

// The mouse test expects each notch to be scaled by WHEEL_DELTA on DIMOFS_Z, so -2 notches become
// -2 * WHEEL_DELTA.
SDL_Event wheelEvent(int notches, Uint32 stamp)
{
    SDL_Event event {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.timestamp = stamp;
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return event;
}

// Focus changes decide whether acquired foreground devices keep their input; see
// FocusLossLosesTheInputUntilFocusReturns.
SDL_Event focusEvent(bool gained)
{
    SDL_Event event {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return event;
}

// Gives each test a headless window, a DirectInput8 interface and a list of the devices it made,
// all released in TearDown.
class DirectInputTest : public testing::Test {
protected:
    // The window comes first because makeDevice sets cooperative levels against it. If the
    // interface cannot be made, the ASSERT ends SetUp, gtest skips the test body, and input stays
    // null, which TearDown checks for.
    void SetUp() override
    {
        platform::WindowSettings settings;
        settings.headless = true;
        window = platform::createWindow(settings, DefWindowProcA);
        void* made = nullptr;
        ASSERT_EQ(
            DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &made, nullptr), DI_OK);
        input = static_cast<IDirectInput8A*>(made);
    }

    // Devices are released before the interface that made them. Focus is sent back as gained so
    // that a focus loss sent by one test does not carry over into the next test.
    void TearDown() override
    {
        for (IDirectInputDevice8A* device : devices) {
            device->Release();
        }
        if (input != nullptr) {
            input->Release();
        }
        platform::dispatchInputEvent(focusEvent(true));
        DestroyWindow(window);
    }

    // Runs the steps a readable device needs, in order: create, a data format matching its kind, a
    // cooperative level, and a buffer size, which is the number of records the device keeps. The
    // device is listed right after creation, so TearDown releases it whatever the later steps
    // return.
    IDirectInputDevice8A* makeDevice(REFGUID kind, DWORD cooperation, DWORD bufferSize)
    {
        IDirectInputDevice8A* device = nullptr;
        EXPECT_EQ(input->CreateDevice(kind, &device, nullptr), DI_OK);
        devices.push_back(device);
        EXPECT_EQ(device->SetDataFormat(kind == GUID_SysKeyboard ? &c_dfDIKeyboard : &c_dfDIMouse), DI_OK);
        EXPECT_EQ(device->SetCooperativeLevel(window, cooperation), DI_OK);
        DIPROPDWORD property {};
        // The header gives the size of the whole property and of the header itself; object 0 with
        // DIPH_DEVICE addresses the device as a whole.
        property.diph = { sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE };
        property.dwData = bufferSize;
        EXPECT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &property.diph), DI_OK);
        return device;
    }

    // The keyboard is non-exclusive and the mouse below is exclusive; both are foreground, so both
    // lose their input when focus is lost.
    IDirectInputDevice8A* keyboard(DWORD bufferSize = 16)
    {
        return makeDevice(GUID_SysKeyboard, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, bufferSize);
    }

    IDirectInputDevice8A* mouse(DWORD bufferSize = 64)
    {
        return makeDevice(GUID_SysMouse, DISCL_EXCLUSIVE | DISCL_FOREGROUND, bufferSize);
    }

    // Asks for up to 64 records with flags 0, which takes them out of the buffer, so a second read
    // straight after comes back empty. The result is checked against expected, and the vector
    // holds as many records as the call reports in count.
    static std::vector<DIDEVICEOBJECTDATA> read(IDirectInputDevice8A* device, HRESULT expected = DI_OK)
    {
        DIDEVICEOBJECTDATA records[64] = {};
        DWORD count = 64;
        EXPECT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0), expected);
        return std::vector<DIDEVICEOBJECTDATA>(records, records + count);
    }

    HWND window = nullptr;
    IDirectInput8A* input = nullptr;
    // Every device made through makeDevice, plus any a test creates directly and pushes here, so
    // TearDown releases it.
    std::vector<IDirectInputDevice8A*> devices;
};

// Tries a version below 0x0800, one above it, and a wrong interface id. Each is refused with its
// own error, and a failed call leaves the out pointer null. CreateDevice, given an interface id
// where a device GUID belongs, reports it as not registered.
TEST(DirectInputCreate, OnlyVersion800AndItsInterface)
{
    void* made = nullptr;
    EXPECT_EQ(
        DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8A, &made, nullptr), DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0900, IID_IDirectInput8A, &made, nullptr),
        DIERR_BETADIRECTINPUTVERSION);
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0800, GUID_SysMouse, &made, nullptr), DIERR_NOINTERFACE);
    EXPECT_EQ(made, nullptr);
    ASSERT_EQ(DirectInput8Create(nullptr, 0x0800, IID_IDirectInput8A, &made, nullptr), DI_OK);
    auto* input = static_cast<IDirectInput8A*>(made);
    IDirectInputDevice8A* device = nullptr;
    EXPECT_EQ(input->CreateDevice(IID_IDirectInput8A, &device, nullptr), DIERR_DEVICENOTREG);
    EXPECT_EQ(device, nullptr);
    input->Release();
}

// Each scan code must give the DIK code of the same physical key, including keys whose DIK names
// differ, such as PAGEDOWN giving DIK_NEXT and PRINTSCREEN giving DIK_SYSRQ.
TEST(DirectInputKeys, ScancodesMapToTheirScanCodes)
{
    struct Case {
        SDL_Scancode scancode;
        uint8_t dik;
    };
    const Case cases[] = {
        { SDL_SCANCODE_ESCAPE, DIK_ESCAPE },
        { SDL_SCANCODE_1, DIK_1 },
        { SDL_SCANCODE_0, DIK_0 },
        { SDL_SCANCODE_Q, DIK_Q },
        { SDL_SCANCODE_H, DIK_H },
        { SDL_SCANCODE_M, DIK_M },
        { SDL_SCANCODE_GRAVE, DIK_GRAVE },
        { SDL_SCANCODE_LSHIFT, DIK_LSHIFT },
        { SDL_SCANCODE_RSHIFT, DIK_RSHIFT },
        { SDL_SCANCODE_LCTRL, DIK_LCONTROL },
        { SDL_SCANCODE_RCTRL, DIK_RCONTROL },
        { SDL_SCANCODE_LALT, DIK_LMENU },
        { SDL_SCANCODE_RALT, DIK_RMENU },
        { SDL_SCANCODE_F1, DIK_F1 },
        { SDL_SCANCODE_F12, DIK_F12 },
        { SDL_SCANCODE_KP_PLUS, DIK_ADD },
        { SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT },
        { SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER },
        { SDL_SCANCODE_KP_7, DIK_NUMPAD7 },
        { SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE },
        { SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ },
        { SDL_SCANCODE_PAUSE, DIK_PAUSE },
        { SDL_SCANCODE_UP, DIK_UP },
        { SDL_SCANCODE_PAGEDOWN, DIK_NEXT },
        { SDL_SCANCODE_DELETE, DIK_DELETE },
        { SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::dikFromScancode(c.scancode), c.dik) << SDL_GetScancodeName(c.scancode);
    }
    // Unknown, negative and past-the-end scan codes all yield 0, so input outside the range never
    // produces a real code.
    EXPECT_EQ(platform::dikFromScancode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(platform::dikFromScancode(-1), 0);
    EXPECT_EQ(platform::dikFromScancode(SDL_NUM_SCANCODES), 0);
}

// Apart from the two exempt scan codes, the mapping must be one-to-one: owner records which scan
// code first took each DIK value, so a second scan code landing on the same value fails and names
// both.
TEST(DirectInputKeys, NoTwoKeysShareACode)
{
    // 256 slots because a DIK code is a uint8_t; -1 marks a code no scan code has taken yet.
    std::vector<int> owner(256, -1);
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        const uint8_t dik = platform::dikFromScancode(scancode);
        // The ISO key beside Enter is the US backslash key, and the two mute keys are one.
        if (dik == 0 || scancode == SDL_SCANCODE_NONUSHASH || scancode == SDL_SCANCODE_AUDIOMUTE) {
            continue;
        }
        EXPECT_EQ(owner[dik], -1) << "code " << int(dik) << " for " << owner[dik] << " and " << scancode;
        owner[dik] = scancode;
    }
}

// Five events become three records: the press of LSHIFT and the press and release of A. The repeat
// adds no record, and the mouse button does not reach the keyboard. dwOfs holds the DIK code, bit
// 0x80 of dwData marks a press, dwTimeStamp carries the event's stamp, and dwSequence grows in
// order of arrival.
TEST_F(DirectInputTest, KeysBecomeRecordsWithCodeStateAndStamp)
{
    IDirectInputDevice8A* device = keyboard();
    ASSERT_EQ(device->Acquire(), DI_OK);
    platform::dispatchInputEvent(keyEvent(SDL_SCANCODE_LSHIFT, true, 1000));
    platform::dispatchInputEvent(keyEvent(SDL_SCANCODE_A, true, 1010));
    platform::dispatchInputEvent(keyEvent(SDL_SCANCODE_A, true, 1040, true)); // auto-repeat: not a record
    platform::dispatchInputEvent(keyEvent(SDL_SCANCODE_A, false, 1090));
    // The mouse device is not there; mouse input is no keyboard record.
    platform::dispatchInputEvent(buttonEvent(SDL_BUTTON_LEFT, true, 1100));

    const std::vector<DIDEVICEOBJECTDATA> records = read(device);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].dwOfs, DIK_LSHIFT);
    EXPECT_EQ(records[0].dwData, 0x80u);
    EXPECT_EQ(records[0].dwTimeStamp, 1000u);
    EXPECT_EQ(records[1].dwOfs, DIK_A);
    EXPECT_EQ(records[1].dwData & 0x80, 0x80u);
    EXPECT_EQ(records[2].dwOfs, DIK_A);
    EXPECT_EQ(records[2].dwData & 0x80, 0u);
    EXPECT_EQ(records[2].dwTimeStamp, 1090u);
    EXPECT_LT(records[0].dwSequence, records[1].dwSequence);
    EXPECT_LT(records[1].dwSequence, records[2].dwSequence);
    EXPECT_TRUE(read(device).empty());
}

// Motion is relative, and each axis with a nonzero delta becomes its own record sharing the
// event's stamp, X before Y. So (5, -3) gives two records and (0, 7) gives only the Y record. The
// key press adds nothing to the mouse.
TEST_F(DirectInputTest, MouseMotionWheelAndButtonsAreRelativeRecords)
{
    IDirectInputDevice8A* device = mouse();
    ASSERT_EQ(device->Acquire(), DI_OK);
    platform::dispatchInputEvent(motionEvent(5, -3, 10));
    platform::dispatchInputEvent(motionEvent(0, 7, 11));
    platform::dispatchInputEvent(wheelEvent(-2, 12));
    platform::dispatchInputEvent(buttonEvent(SDL_BUTTON_RIGHT, true, 13));
    platform::dispatchInputEvent(buttonEvent(SDL_BUTTON_RIGHT, false, 14));
    platform::dispatchInputEvent(buttonEvent(SDL_BUTTON_MIDDLE, true, 15));
    platform::dispatchInputEvent(keyEvent(SDL_SCANCODE_A, true, 16));

    const std::vector<DIDEVICEOBJECTDATA> records = read(device);
    struct Expected {
        DWORD offset;
        int32_t data;
        DWORD stamp;
    };
    const Expected expected[] = {
        { DIMOFS_X, 5, 10 },
        { DIMOFS_Y, -3, 10 },
        { DIMOFS_Y, 7, 11 },
        { DIMOFS_Z, -2 * WHEEL_DELTA, 12 },
        { DIMOFS_BUTTON1, 0x80, 13 },
        { DIMOFS_BUTTON1, 0, 14 },
        { DIMOFS_BUTTON2, 0x80, 15 },
    };
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].dwOfs, expected[i].offset) << i;
        // dwData is a DWORD, so it is compared as int32_t to let the negative deltas and the wheel
        // value match.
        EXPECT_EQ(static_cast<int32_t>(records[i].dwData), expected[i].data) << i;
        EXPECT_EQ(records[i].dwTimeStamp, expected[i].stamp) << i;
    }
}

TEST_F(DirectInputTest, ReadsTakeAtMostTheAskedCountAndOverflowKeepsTheNewest)
{
    IDirectInputDevice8A* device = keyboard(4);
    ASSERT_EQ(device->Acquire(), DI_OK);
    const SDL_Scancode keys[]
        = { SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C, SDL_SCANCODE_D, SDL_SCANCODE_E, SDL_SCANCODE_F };
    for (SDL_Scancode key : keys) {
        platform::dispatchInputEvent(keyEvent(key, true, 1));
    }
    DIDEVICEOBJECTDATA records[2] = {};
    DWORD count = 2;
    // With room for 4 records, the six presses overflow and the two oldest, A and B, are dropped.
    // Asking for 2 returns C and D together with DI_BUFFEROVERFLOW. The overflow is reported once:
    // the read after it returns E and F with DI_OK.
    EXPECT_EQ(device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0), DI_BUFFEROVERFLOW);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(records[0].dwOfs, DIK_C);
    EXPECT_EQ(records[1].dwOfs, DIK_D);
    const std::vector<DIDEVICEOBJECTDATA> rest = read(device);
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[1].dwOfs, DIK_F);

    count = 1;
    // A record size other than sizeof(DIDEVICEOBJECTDATA) is refused.
    EXPECT_EQ(device->GetDeviceData(12, records, &count, 0), DIERR_INVALIDPARAM);
}

// GetDeviceState follows the held keys, not the record buffer. With room for only 2 records the
// five events overflow the buffer, yet the state still shows A released, B, C and D held, and E
// never pressed.
TEST_F(DirectInputTest, TheKeyboardsStateKnowsTheKeysHeldWhateverTheBufferDropped)
{
    IDirectInputDevice8A* device = keyboard(2);
    uint8_t held[256] = {};
    EXPECT_EQ(device->GetDeviceState(sizeof(held), held), DIERR_NOTACQUIRED);
    ASSERT_EQ(device->Acquire(), DI_OK);
    for (const auto& [key, down] : { std::pair { SDL_SCANCODE_A, true }, std::pair { SDL_SCANCODE_B, true },
             std::pair { SDL_SCANCODE_A, false }, std::pair { SDL_SCANCODE_C, true },
             std::pair { SDL_SCANCODE_D, true } }) {
        platform::dispatchInputEvent(keyEvent(key, down, 1));
    }
    ASSERT_EQ(device->GetDeviceState(sizeof(held), held), DI_OK);
    EXPECT_EQ(held[DIK_A], 0);
    EXPECT_EQ(held[DIK_B], 0x80);
    EXPECT_EQ(held[DIK_C], 0x80);
    EXPECT_EQ(held[DIK_D], 0x80);
    EXPECT_EQ(held[DIK_E], 0);
    // A 16-byte buffer is refused for the keyboard. The mouse is never acquired here, yet it
    // answers DIERR_INVALIDPARAM rather than not acquired, so the size check comes before the
    // acquisition check.
    EXPECT_EQ(device->GetDeviceState(16, held), DIERR_INVALIDPARAM);
    EXPECT_EQ(mouse()->GetDeviceState(sizeof(held), held), DIERR_INVALIDPARAM);
}

TEST_F(DirectInputTest, FocusLossLosesTheInputUntilFocusReturns)
{
    IDirectInputDevice8A* keys = keyboard();
    IDirectInputDevice8A* pointer = mouse();
    ASSERT_EQ(keys->Acquire(), DI_OK);
    ASSERT_EQ(pointer->Acquire(), DI_OK);
    // Acquiring a device that is already acquired returns S_FALSE, not an error.
    EXPECT_EQ(keys->Acquire(), S_FALSE);
    platform::dispatchInputEvent(keyEvent(SDL_SCANCODE_A, true, 1));

    platform::dispatchInputEvent(focusEvent(false));
    // After a focus loss, each acquired foreground device reports DIERR_INPUTLOST once and is then
    // simply unacquired. Acquire keeps reporting the lost input until focus returns.
    read(keys, DIERR_INPUTLOST);
    read(keys, DIERR_NOTACQUIRED);
    read(pointer, DIERR_INPUTLOST);
    EXPECT_EQ(keys->Acquire(), DIERR_INPUTLOST);
    // Nothing reaches an unacquired device.
    platform::dispatchInputEvent(keyEvent(SDL_SCANCODE_B, true, 2));

    platform::dispatchInputEvent(focusEvent(true));
    // Once focus is back, Acquire succeeds and the buffer is empty: neither A from before the loss
    // nor B sent while unacquired is kept.
    EXPECT_EQ(keys->Acquire(), DI_OK);
    EXPECT_TRUE(read(keys).empty());
    platform::dispatchInputEvent(keyEvent(SDL_SCANCODE_C, true, 3));
    const std::vector<DIDEVICEOBJECTDATA> records = read(keys);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].dwOfs, DIK_C);
}

TEST_F(DirectInputTest, DevicesNeedFormatLevelAndBufferBeforeReading)
{
    IDirectInputDevice8A* device = nullptr;
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &device, nullptr), DI_OK);
    devices.push_back(device);
    // A fresh device cannot be acquired before a data format is set, and a keyboard refuses the
    // mouse format.
    EXPECT_EQ(device->Acquire(), DIERR_INVALIDPARAM);
    EXPECT_EQ(device->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
    EXPECT_EQ(device->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    // Exclusive and non-exclusive together are refused, and so is a null window.
    EXPECT_EQ(device->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE), DIERR_INVALIDPARAM);
    EXPECT_EQ(
        device->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DIERR_INVALIDPARAM);
    EXPECT_EQ(device->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    ASSERT_EQ(device->Acquire(), DI_OK);
    // With no buffer size set, an acquired device reports DIERR_NOTBUFFERED on reading.
    read(device, DIERR_NOTBUFFERED);
    // The data format cannot change while the device is acquired.
    EXPECT_EQ(device->SetDataFormat(&c_dfDIKeyboard), DIERR_ACQUIRED);
    EXPECT_EQ(device->Unacquire(), DI_OK);
    // A second Unacquire returns DI_NOTATTACHED, and reading afterwards reports not acquired.
    EXPECT_EQ(device->Unacquire(), DI_NOTATTACHED);
    read(device, DIERR_NOTACQUIRED);
}

} // namespace
