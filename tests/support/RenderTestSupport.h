// Devices for render tests: a device of the null back end on a headless
// window, a virtual display (Xvfb) and a device for the GL back end, and
// reading pixels of the back buffer.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

class GeometryBinding;

namespace testing_support {

// A device, its Direct3D object and its window, released in that order when
// the object goes. `device` stays null when any of them cannot be made;
// `params` holds the present parameters as the device filled them in.
class RenderDevice {
public:
    ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    HWND window = nullptr;
    D3DPRESENT_PARAMETERS params {};

protected:
    RenderDevice() = default;
};

// A null-back-end device on a headless window of the given client size;
// D3DFMT_UNKNOWN as the depth format makes it without an automatic depth
// buffer.
class NullRenderDevice : public RenderDevice {
public:
    explicit NullRenderDevice(UINT width = 320, UINT height = 200, D3DFORMAT depthFormat = D3DFMT_D24S8);
};

// Direct3DCreate9's device (the back end the environment names, see
// useGLBackendOn) on a window with an OpenGL context, with a D24S8 depth
// buffer.
class GLRenderDevice : public RenderDevice {
public:
    GLRenderDevice(const std::string& title, UINT width, UINT height);
};

// The engine's device resources on a device, as engine start-up makes them
// (renderDevice and the other handles set, createRenderResources run);
// destroyRenderResources and cleared handles when the object goes.
class RenderResourcesScope {
public:
    RenderResourcesScope(IDirect3D9* direct3D, IDirect3DDevice9* device, HWND window);
    ~RenderResourcesScope();
    RenderResourcesScope(const RenderResourcesScope&) = delete;
    RenderResourcesScope& operator=(const RenderResourcesScope&) = delete;
};

// A cube of edge 2 * half around the origin in built-in vertex format 1
// (position, normal, texture coordinate): 24 vertices, 36 indices, 12
// triangles, front faces clockwise as Direct3D culls them. False when the
// pools refuse.
bool makeCube(GeometryBinding& binding, float half);

// Xvfb on a display number it picks itself, for the object's lifetime; it
// goes with this process however the process ends. The display text stays
// empty when it cannot start. Test programs share one through
// GLTestEnvironment.h.
class VirtualDisplay {
public:
    // A screen of the size, 1024 x 768 unless a test needs another.
    explicit VirtualDisplay(int width = 1024, int height = 768);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& display() const { return m_display; }
    // The server's process; -1 when it did not start.
    pid_t serverPid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// Points DISPLAY at the virtual display and the render back end at GL for
// the rest of the process; false (nothing set) when Xvfb did not start, and
// the test should skip.
bool useGLBackendOn(const VirtualDisplay& display);

// The back buffer's pixels, rows top first, each 0xRRGGBB; empty (and the
// sizes 0) when it cannot be read.
std::vector<uint32_t> readBackBuffer(IDirect3DDevice9* device, int& width, int& height);
// The back buffer's pixel at (x, y) as 0xRRGGBB (0 when it cannot be read
// or lies outside).
uint32_t backBufferPixel(IDirect3DDevice9* device, int x, int y);
// Writes the back buffer as "<name>.bmp" into the folder KELMO_SCREENSHOT_DIR
// names, so a person can look at what a test drew; nothing without it.
void saveScreenshot(IDirect3DDevice9* device, const std::string& name);
// Fills the texture's first level with one A8R8G8B8 colour; false when it
// cannot be locked.
bool fillSolid(IDirect3DTexture9* texture, D3DCOLOR colour);
// Every channel within `tolerance` of the other colour's.
bool nearColour(uint32_t a, uint32_t b, int tolerance = 12);

} // namespace testing_support
