// Devices for render tests: a device of the null back end on a headless
// window, a virtual display (Xvfb) for the GL back end, and reading pixels
// of the back buffer.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace testing_support {

// A null-back-end device on a headless window, for the object's lifetime.
class NullRenderDevice {
public:
    explicit NullRenderDevice(UINT width = 320, UINT height = 200);
    ~NullRenderDevice();
    NullRenderDevice(const NullRenderDevice&) = delete;
    NullRenderDevice& operator=(const NullRenderDevice&) = delete;

    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    HWND window = nullptr;
};

// Starts Xvfb on a free display number for the object's lifetime; the
// display text stays empty when it cannot start.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// The back buffer's pixel at (x, y) as 0xRRGGBB (0 when it cannot be read).
uint32_t backBufferPixel(IDirect3DDevice9* device, int x, int y);
// Every channel within `tolerance` of the other colour's.
bool nearColour(uint32_t a, uint32_t b, int tolerance = 12);

} // namespace testing_support
