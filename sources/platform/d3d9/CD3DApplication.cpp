/*
 * Runs the Direct3D framework in order: create picks the back end from the environment, lists the
 * adapter's modes, opens the window and routes its messages through the static window procedure to
 * the latest constructed application, then reads the client size, runs oneTimeSceneInit and builds
 * the device. The flags m_deviceObjectsInited and m_deviceObjectsRestored pair the device-object
 * hooks, so invalidate and delete run only after their counterparts, both in resetDevice and in
 * cleanup. changeMode settles a size, moves the window, sizes the back buffer to what the window
 * got and resets. Failures of create are logged and shown through reportError.
 */
#include "platform/d3d9/CD3DApplication.h"

#include "platform/LogSink.h"
#include "platform/MessageBox.h"
#include "platform/d3d9/D3D9Backend.h"

#include <cstdio>

namespace {

// The one application whose window procedure runs.
CD3DApplication* theApplication = nullptr;

} // namespace

CD3DApplication::CD3DApplication()
{
    // The latest constructed application takes over the window procedure, so an earlier instance
    // that is still alive no longer receives messages.
    theApplication = this;
}

CD3DApplication::~CD3DApplication()
{
    cleanup();
    // Clears the route only while it still points here, so destroying an older instance does not
    // cut off a newer one.
    if (theApplication == this) {
        theApplication = nullptr;
    }
}

HRESULT CD3DApplication::confirmDevice(const D3DCAPS9&, DWORD, D3DFORMAT, D3DFORMAT)
{
    return S_OK;
}

HRESULT CD3DApplication::oneTimeSceneInit()
{
    return S_OK;
}

HRESULT CD3DApplication::initDeviceObjects()
{
    return S_OK;
}

HRESULT CD3DApplication::restoreDeviceObjects()
{
    return S_OK;
}

HRESULT CD3DApplication::invalidateDeviceObjects()
{
    return S_OK;
}

HRESULT CD3DApplication::deleteDeviceObjects()
{
    return S_OK;
}

HRESULT CD3DApplication::finalCleanup()
{
    return S_OK;
}

void CD3DApplication::chooseAdapter(IDirect3D9*, UINT& adapter, D3DDEVTYPE& type)
{
    adapter = 0;
    type = D3DDEVTYPE_HAL;
}

void CD3DApplication::defaultModeSize(bool, int& width, int& height)
{
    width = m_creationWidth;
    height = m_creationHeight;
}

void CD3DApplication::adjustWindowForChange()
{
}

LRESULT CD3DApplication::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages that arrive when no application exists get only the default handling.
    if (theApplication != nullptr) {
        return theApplication->msgProc(window, message, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CD3DApplication::msgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The client size is taken again only for a windowed, non-minimized resize of the
    // application's own window; in full screen the size comes from the mode change instead.
    if (message == WM_SIZE && window == m_window && wParam != SIZE_MINIMIZED && m_windowed) {
        readClientSize();
    }
    // With a hook, its answer is returned and WM_CLOSE is not turned into a quit here, so the hook
    // must end the loop itself.
    if (m_hook != nullptr) {
        return m_hook(window, message, wParam, lParam);
    }
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HRESULT CD3DApplication::create(void*, WNDPROC hook, int)
{
    m_hook = hook;
    // The back-end kind decides the Direct3D object and also the window: the null kind gives a
    // headless window and the GL kind a window with an OpenGL context.
    d3d9::BackendKind kind = d3d9::backendFromEnvironment();
    m_direct3D = d3d9::createDirect3D(kind);
    if (m_direct3D == nullptr) {
        reportError(kErrorNoDirect3D);
        return kErrorNoDirect3D;
    }
    m_displayModes.clear();
    // Only X8R8G8B8 modes of adapter 0 are listed, and a mode whose enumeration fails is skipped,
    // so the list can be shorter than the count.
    UINT modes = m_direct3D->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
    for (UINT i = 0; i < modes; ++i) {
        D3DDISPLAYMODE mode {};
        if (SUCCEEDED(m_direct3D->EnumAdapterModes(0, D3DFMT_X8R8G8B8, i, &mode))) {
            m_displayModes.push_back(mode);
        }
    }
    m_windowed = !m_startFullscreen;
    platform::WindowSettings settings;
    settings.className = m_windowClassName;
    settings.title = m_windowTitle;
    settings.clientWidth = m_creationWidth;
    settings.clientHeight = m_creationHeight;
    settings.fullscreen = !m_windowed;
    settings.headless = kind == d3d9::BackendKind::Null;
    settings.openGL = kind == d3d9::BackendKind::GL;
    m_window = platform::createWindow(settings, &CD3DApplication::windowProcedure);
    if (m_window == nullptr) {
        reportError(kErrorNoWindow);
        return kErrorNoWindow;
    }
    readClientSize();
    // Its result is ignored, so this hook cannot stop creation.
    oneTimeSceneInit();
    HRESULT hr = createDevice();
    if (FAILED(hr)) {
        reportError(kErrorNoDevice);
        return hr;
    }
    return S_OK;
}

HRESULT CD3DApplication::createDevice()
{
    UINT adapter = 0;
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    chooseAdapter(m_direct3D, adapter, type);
    D3DCAPS9 caps {};
    m_direct3D->GetDeviceCaps(adapter, type, &caps);
    // Hardware vertex processing is confirmed first. If the derived confirmDevice rejects it,
    // software is tried, and only a second rejection fails.
    DWORD behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    if (FAILED(confirmDevice(caps, behaviour, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8))) {
        behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        if (FAILED(confirmDevice(caps, behaviour, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8))) {
            platform::logError("d3d application: no device was confirmed");
            return kErrorNoDevice;
        }
    }
    D3DPRESENT_PARAMETERS& p = m_presentParameters;
    p = D3DPRESENT_PARAMETERS {};
    p.Windowed = m_windowed ? TRUE : FALSE;
    // A windowed device gets 0 x 0, which Direct3D 9 takes as the window's client size. Full
    // screen uses the creation size.
    p.BackBufferWidth = m_windowed ? 0 : static_cast<UINT>(m_creationWidth);
    p.BackBufferHeight = m_windowed ? 0 : static_cast<UINT>(m_creationHeight);
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = m_window;
    p.EnableAutoDepthStencil = TRUE;
    // Depth with at least the bits asked for: 24 depth and 8 stencil cover every request.
    p.AutoDepthStencilFormat = m_minDepthBits <= 16 && m_minStencilBits == 0 ? D3DFMT_D16 : D3DFMT_D24S8;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    HRESULT hr = m_direct3D->CreateDevice(adapter, type, m_window, behaviour, &p, &m_device);
    if (FAILED(hr)) {
        platform::logError(
            "d3d application: the device could not be created (0x%08X)", static_cast<uint32_t>(hr));
        // Clearing the pointer makes resetDevice, changeMode and cleanup treat the device as
        // absent.
        m_device = nullptr;
        return hr;
    }
    // The hooks' results are ignored, but the flags are set so that cleanup and resetDevice call
    // the matching invalidate and delete hooks later.
    initDeviceObjects();
    m_deviceObjectsInited = true;
    restoreDeviceObjects();
    m_deviceObjectsRestored = true;
    readClientSize();
    return S_OK;
}

void CD3DApplication::readClientSize()
{
    RECT client {};
    // If the rectangle cannot be read, the previous size is kept.
    if (GetClientRect(m_window, &client)) {
        m_clientWidth = client.right - client.left;
        m_clientHeight = client.bottom - client.top;
    }
}

HRESULT CD3DApplication::resetDevice()
{
    if (m_device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Invalidate runs only after a restore. After a failed Reset the flag stays false, so a retry
    // does not invalidate twice.
    if (m_deviceObjectsRestored) {
        invalidateDeviceObjects();
        m_deviceObjectsRestored = false;
    }
    HRESULT hr = m_device->Reset(&m_presentParameters);
    if (FAILED(hr)) {
        // On failure the objects stay invalidated and the device is marked lost; a later
        // resetDevice tries again with the same parameters.
        m_deviceLost = true;
        return hr;
    }
    restoreDeviceObjects();
    m_deviceObjectsRestored = true;
    readClientSize();
    m_deviceLost = false;
    return S_OK;
}

HRESULT CD3DApplication::changeMode(
    int width, int height, int refreshRate, bool toggleWindowed, bool onlyIfChanged)
{
    if (m_device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    bool windowed = toggleWindowed ? !m_windowed : m_windowed;
    // Example: with a stored preference of 1280x720 at 60 Hz, -1 x -1 becomes 1280x720 at 60.
    // Without one, the framework's defaultModeSize gives the creation size, 640x480 by default.
    if (width == -1 && height == -1) {
        if (preferredWidth != -1 && preferredHeight != -1) {
            width = preferredWidth;
            height = preferredHeight;
            refreshRate = preferredRefreshRate;
        } else {
            defaultModeSize(!windowed, width, height);
        }
    }
    if (width <= 0 || height <= 0) {
        platform::logWarning("d3d application: mode %dx%d refused", width, height);
        return D3DERR_INVALIDCALL;
    }
    // The request is compared with the current client size. A windowed 800x600 window asked for
    // windowed 800x600 returns at once without a reset.
    if (onlyIfChanged && windowed == m_windowed && width == m_clientWidth && height == m_clientHeight) {
        return S_OK;
    }
    bool toggled = windowed != m_windowed;
    m_windowed = windowed;
    // Only full-screen requests are remembered, so a later toggle back to full screen with -1 x -1
    // returns to the last full-screen size.
    if (!windowed) {
        preferredWidth = width;
        preferredHeight = height;
        preferredRefreshRate = refreshRate;
    }
    platform::setWindowMode(m_window, width, height, !windowed);
    if (toggled) {
        adjustWindowForChange();
    }
    // The back buffer takes the size the window got (a screen without the
    // mode keeps its own), so the frame is never stretched onto the window.
    int givenWidth = 0;
    int givenHeight = 0;
    // Example: full screen asked at 1366x768 on a screen without that mode, and the window gets
    // 1280x720, so the back buffer is 1280x720. A zero size keeps the requested one.
    platform::windowClientSize(m_window, givenWidth, givenHeight);
    if (givenWidth > 0 && givenHeight > 0) {
        width = givenWidth;
        height = givenHeight;
    }
    m_presentParameters.Windowed = windowed ? TRUE : FALSE;
    m_presentParameters.BackBufferWidth = static_cast<UINT>(width);
    m_presentParameters.BackBufferHeight = static_cast<UINT>(height);
    // A negative refresh rate becomes 0, and a windowed device always gets 0.
    m_presentParameters.FullScreen_RefreshRateInHz
        = windowed ? 0 : static_cast<UINT>(std::max(refreshRate, 0));
    return resetDevice();
}

void CD3DApplication::cleanup()
{
    if (m_device != nullptr) {
        // Teardown order is invalidate, delete, release the device, then finalCleanup, which runs
        // only when a device existed.
        if (m_deviceObjectsRestored) {
            invalidateDeviceObjects();
            m_deviceObjectsRestored = false;
        }
        if (m_deviceObjectsInited) {
            deleteDeviceObjects();
            m_deviceObjectsInited = false;
        }
        m_device->Release();
        m_device = nullptr;
        finalCleanup();
    }
    if (m_direct3D != nullptr) {
        m_direct3D->Release();
        m_direct3D = nullptr;
    }
    if (m_window != nullptr) {
        // The window goes last, after the device that presented into it is released.
        DestroyWindow(m_window);
        m_window = nullptr;
    }
}

void CD3DApplication::reportError(HRESULT code)
{
    // Codes not listed below get this generic text.
    const char* text = "The graphics device failed.";
    if (code == kErrorNoDirect3D) {
        text = "The graphics system could not be started.";
    } else if (code == kErrorNoWindow) {
        text = "The game window could not be opened.";
    } else if (code == kErrorNoDevice) {
        text = "No graphics device could be created.";
    } else if (code == kErrorResetFailed) {
        text = "The graphics device could not be reset.";
    } else if (code == D3DERR_OUTOFVIDEOMEMORY) {
        text = "Not enough video memory.";
    }
    platform::logError("d3d application: %s (0x%08X)", text, static_cast<uint32_t>(code));
    platform::showMessageBox(m_windowTitle, text, platform::MessageBoxIcon::error);
    // The posted WM_CLOSE reaches msgProc, which without a hook posts the quit that ends the loop.
    if (code == kErrorResetFailed && m_window != nullptr) {
        PostMessageA(m_window, WM_CLOSE, 0, 0);
    }
}
