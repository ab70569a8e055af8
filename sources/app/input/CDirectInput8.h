// CDirectInput8: the keyboard and the mouse. So far it holds what start-up
// and the loop set and read: the devices' creation and acquisition, the
// mouse's position, range and speed, and the two callbacks that hand each
// event to the application's handlers. Reading events from the window comes
// with the input's own work.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/math/Vector3.h"
#include "platform/Window.h"

namespace gui_elements {
struct KeyEvent;
struct MouseEvent;
} // namespace gui_elements

class CDirectInput8 : public QCC::Singleton<CDirectInput8> {
public:
    CDirectInput8() = default;

    // An event goes to its device's callback and is freed when the call returns.
    using KeyCallback = void (*)(gui_elements::KeyEvent* event);
    using MouseCallback = void (*)(gui_elements::MouseEvent* event);

    // The input interface, then the two devices for the window; each device
    // installs its callback, which forwards to the application.
    bool create(void* instance);
    bool createKeyboard(HWND window);
    bool createMouse(HWND window);
    // Takes, respectively gives back, both devices (window activation).
    void acquire();
    void unacquire();

    // One poll of each device; events go to the application's handlers.
    void pollKeyboard();
    void pollMouse();

    bool isKeyboardReady() const { return m_keyboard && m_acquired; }
    bool isMouseReady() const { return m_mouse && m_acquired; }

    Vector3 mousePosition;
    Vector3 mouseMin { 0.0f, 0.0f, -1000.0f };
    Vector3 mouseMax { 1024.0f, 768.0f, 1000.0f };
    float mouseSpeed = 1.0f;
    KeyCallback keyCallback = nullptr;
    MouseCallback mouseCallback = nullptr;

private:
    bool m_created = false;
    bool m_keyboard = false;
    bool m_mouse = false;
    bool m_acquired = false;
    HWND m_window = nullptr;
};
