#include "support/RenderTestSupport.h"

#include "platform/Window.h"
#include "platform/d3d9/D3D9Backend.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

NullRenderDevice::NullRenderDevice(UINT width, UINT height)
{
    direct3D = d3d9::createDirect3D(d3d9::BackendKind::Null);
    platform::WindowSettings settings;
    settings.headless = true;
    settings.clientWidth = static_cast<int>(width);
    settings.clientHeight = static_cast<int>(height);
    window = platform::createWindow(settings, nullptr);
    D3DPRESENT_PARAMETERS p {};
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.hDeviceWindow = window;
    if (FAILED(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &p, &device))) {
        device = nullptr;
    }
}

NullRenderDevice::~NullRenderDevice()
{
    if (device != nullptr) {
        device->Release();
    }
    direct3D->Release();
    DestroyWindow(window);
}

VirtualDisplay::VirtualDisplay()
{
    for (int number = 90; number < 110 && m_pid <= 0; ++number) {
        std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        if (access(lock.c_str(), F_OK) == 0) {
            continue;
        }
        pid_t pid = fork();
        if (pid == 0) {
            std::string display = ":" + std::to_string(number);
            execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (access(lock.c_str(), F_OK) == 0) {
                m_pid = pid;
                m_display = ":" + std::to_string(number);
                break;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                break;
            }
        }
    }
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

uint32_t backBufferPixel(IDirect3DDevice9* device, int x, int y)
{
    IDirect3DSurface9* back = nullptr;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
        return 0;
    }
    D3DSURFACE_DESC desc {};
    back->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    uint32_t value = 0;
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(
            desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr))) {
        if (SUCCEEDED(device->GetRenderTargetData(back, copy))) {
            D3DLOCKED_RECT locked {};
            if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
                value = static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] & 0x00FFFFFF;
                copy->UnlockRect();
            }
        }
        copy->Release();
    }
    back->Release();
    return value;
}

bool nearColour(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
            return false;
        }
    }
    return true;
}

} // namespace testing_support
