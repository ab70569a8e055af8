// The application framework around the Direct3D device: it opens the
// window, picks the adapter, creates the device, and calls the derived
// application's hooks at fixed moments:
//   confirmDevice            for every candidate device
//   oneTimeSceneInit         once, after the window and before the device
//   initDeviceObjects        after the device is created
//   restoreDeviceObjects     after creation and after every reset
//   invalidateDeviceObjects  before every reset and at clean-up
//   deleteDeviceObjects      at clean-up
//   finalCleanup             at clean-up, last
// Mode changes and resets go through changeMode and resetDevice. Main thread only.
#pragma once

#include "platform/Window.h"
#include "platform/d3d9/D3D9.h"

#include <string>
#include <vector>

class CD3DApplication {
public:
    CD3DApplication();
    // Cleans up what is still outstanding.
    virtual ~CD3DApplication();
    CD3DApplication(const CD3DApplication&) = delete;
    CD3DApplication& operator=(const CD3DApplication&) = delete;

    // Hooks; the framework's own bodies accept and do nothing.
    virtual HRESULT confirmDevice(
        const D3DCAPS9& caps, DWORD behaviour, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat);
    virtual HRESULT oneTimeSceneInit();
    virtual HRESULT initDeviceObjects();
    virtual HRESULT restoreDeviceObjects();
    virtual HRESULT invalidateDeviceObjects();
    virtual HRESULT deleteDeviceObjects();
    virtual HRESULT finalCleanup();
    // Window, Direct3D object, adapter choice and device. `hook` sees every
    // window message first (null: none). Failures are reported with
    // reportError and returned.
    virtual HRESULT create(void* instance, WNDPROC hook, int iconId);
    // The window procedure: the hook, then the framework's own handling.
    virtual LRESULT msgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The adapter and device type to create on (adapter 0, HAL unless overridden).
    virtual void chooseAdapter(IDirect3D9* direct3D, UINT& adapter, D3DDEVTYPE& type);
    // Size for a mode change that gives -1 x -1 and has no stored preference.
    virtual void defaultModeSize(bool fullscreen, int& width, int& height);
    // Called when the window switches between windowed and full screen.
    virtual void adjustWindowForChange();

    // Reset with the current presentation parameters: the invalidate hook
    // before, the restore hook after, then the client size is read again.
    HRESULT resetDevice();
    // Changes the window size and full-screen state and resets the device.
    // width and height -1 take the stored preference (or defaultModeSize).
    HRESULT changeMode(int width, int height, int refreshRate, bool toggleWindowed, bool onlyIfChanged);
    // Releases and deletes the device objects, the device, Direct3D and the window.
    void cleanup();
    // Codes of the framework's own failures.
    static constexpr HRESULT kErrorNoDirect3D = static_cast<HRESULT>(0x82000001u);
    static constexpr HRESULT kErrorNoWindow = static_cast<HRESULT>(0x82000002u);
    static constexpr HRESULT kErrorNoDevice = static_cast<HRESULT>(0x82000003u);
    static constexpr HRESULT kErrorResetFailed = static_cast<HRESULT>(0x82000004u);
    // Logs the failure and shows the error box; kErrorResetFailed also closes
    // the application (WM_CLOSE to its window).
    void reportError(HRESULT code);

    IDirect3DDevice9* getDevice() const { return m_device; }
    IDirect3D9* getDirect3D() const { return m_direct3D; }
    HWND getWindow() const { return m_window; }
    bool isWindowed() const { return m_windowed; }
    int getClientWidth() const { return m_clientWidth; }
    int getClientHeight() const { return m_clientHeight; }
    const D3DPRESENT_PARAMETERS& getPresentParameters() const { return m_presentParameters; }
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    bool isDeviceLost() const { return m_deviceLost; }
    void setDeviceLost(bool lost) { m_deviceLost = lost; }
    bool deviceObjectsReady() const { return m_deviceObjectsInited && m_deviceObjectsRestored; }
    // The display modes of the adapter in use.
    const std::vector<D3DDISPLAYMODE>& getDisplayModes() const { return m_displayModes; }
    // Draw calls from memory in the frame, counted by the callers.
    int drawPrimitiveUPCount = 0;
    // The full-screen size asked for last (-1: none).
    int preferredWidth = -1;
    int preferredHeight = -1;
    int preferredRefreshRate = 0;

protected:
    // Settings the derived application fixes in its constructor.
    std::string m_windowClassName = "D3D Window";
    std::string m_windowTitle = "D3D Application";
    int m_creationWidth = 640;
    int m_creationHeight = 480;
    int m_minFullscreenWidth = 640;
    int m_minFullscreenHeight = 480;
    DWORD m_minDepthBits = 16;
    DWORD m_minStencilBits = 0;
    bool m_startFullscreen = false;

private:
    static LRESULT windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HRESULT createDevice();
    void readClientSize();

    IDirect3D9* m_direct3D = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    HWND m_window = nullptr;
    WNDPROC m_hook = nullptr;
    bool m_windowed = true;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    D3DPRESENT_PARAMETERS m_presentParameters {};
    bool m_active = true;
    bool m_deviceLost = false;
    bool m_deviceObjectsInited = false;
    bool m_deviceObjectsRestored = false;
    std::vector<D3DDISPLAYMODE> m_displayModes;
};
