#include "app/input/CDirectInput8.h"

bool CDirectInput8::create(void*)
{
    m_created = true;
    return true;
}

bool CDirectInput8::createKeyboard(HWND window)
{
    m_keyboard = m_created && window != nullptr;
    m_window = window;
    return m_keyboard;
}

bool CDirectInput8::createMouse(HWND window)
{
    m_mouse = m_created && window != nullptr;
    m_window = window;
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
