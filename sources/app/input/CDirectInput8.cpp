#include "app/input/CDirectInput8.h"

#include "app/CTorvane.h"

namespace {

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

} // namespace

bool CDirectInput8::create(void*)
{
    m_created = true;
    return true;
}

bool CDirectInput8::createKeyboard(HWND window)
{
    m_keyboard = m_created && window != nullptr;
    m_window = window;
    if (m_keyboard) {
        keyCallback = forwardKeyEvent;
    }
    return m_keyboard;
}

bool CDirectInput8::createMouse(HWND window)
{
    m_mouse = m_created && window != nullptr;
    m_window = window;
    if (m_mouse) {
        mouseCallback = forwardMouseEvent;
    }
    return m_mouse;
}

void CDirectInput8::acquire()
{
    m_acquired = m_keyboard || m_mouse;
}

void CDirectInput8::unacquire()
{
    m_acquired = false;
}

void CDirectInput8::pollKeyboard()
{
}

void CDirectInput8::pollMouse()
{
}
