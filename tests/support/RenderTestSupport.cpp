/*
 * Builds the test devices and reads pixels back from them. createDevice is shared by the null and
 * GL device constructors and leaves null whatever it could not make, so the RenderDevice
 * destructor releases only what exists. RenderResourcesScope sets the engine's device handles
 * before createRenderResources and clears them after destroyRenderResources. VirtualDisplay forks
 * Xvfb, reads the display number it writes back over a pipe, and either keeps the server or kills
 * it. readBackBuffer copies the back buffer into system memory, and backBufferPixel, nearColour
 * and saveScreenshot build on that buffer.
 */
#include "support/RenderTestSupport.h"

#include "support/MeshFileWriter.h"

#include "platform/Window.h"
#include "platform/d3d9/D3D9Backend.h"
#include "platform/d3d9/D3DX9.h"
#include "render/buffers/VertexPools.h"
#include "render/device/CD3DDevice.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {

// The window of `settings` and a device on it; anything that could not be
// made stays null for the destructor.
void createDevice(
    RenderDevice& out, IDirect3D9* direct3D, const platform::WindowSettings& settings, D3DFORMAT depthFormat)
{
    // Stored before any check, so the destructor releases the Direct3D object even when the window
    // or the device fails.
    out.direct3D = direct3D;
    if (direct3D == nullptr) {
        return;
    }
    out.window = platform::createWindow(settings, nullptr);
    if (out.window == nullptr) {
        return;
    }
    // A windowed device on the new window; the automatic depth buffer is requested only when a
    // depth format is given.
    out.params.Windowed = TRUE;
    if (depthFormat != D3DFMT_UNKNOWN) {
        out.params.EnableAutoDepthStencil = TRUE;
        out.params.AutoDepthStencilFormat = depthFormat;
    }
    out.params.hDeviceWindow = out.window;
    if (FAILED(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, out.window, 0, &out.params, &out.device))) {
        // Null tells callers and the destructor that there is no device to use or release.
        out.device = nullptr;
    }
}

} // namespace

// Released device first, then the Direct3D object that made it, then the window it drew into.
RenderDevice::~RenderDevice()
{
    if (device != nullptr) {
        device->Release();
    }
    if (direct3D != nullptr) {
        direct3D->Release();
    }
    if (window != nullptr) {
        DestroyWindow(window);
    }
}

NullRenderDevice::NullRenderDevice(UINT width, UINT height, D3DFORMAT depthFormat)
{
    platform::WindowSettings settings;
    settings.headless = true;
    settings.clientWidth = static_cast<int>(width);
    settings.clientHeight = static_cast<int>(height);
    createDevice(*this, d3d9::createDirect3D(d3d9::BackendKind::Null), settings, depthFormat);
}

GLRenderDevice::GLRenderDevice(const std::string& title, UINT width, UINT height)
{
    platform::WindowSettings settings;
    settings.title = title;
    settings.clientWidth = static_cast<int>(width);
    settings.clientHeight = static_cast<int>(height);
    settings.openGL = true;
    createDevice(*this, Direct3DCreate9(D3D_SDK_VERSION), settings, D3DFMT_D24S8);
}

RenderResourcesScope::RenderResourcesScope(IDirect3D9* direct3D, IDirect3DDevice9* device, HWND window)
{
    // The handles are set first because createRenderResources works on them.
    renderDirect3D = direct3D;
    renderDevice = device;
    renderWindow = window;
    createRenderResources();
}

RenderResourcesScope::~RenderResourcesScope()
{
    // Undoes the constructor and also clears the depth surface cache and the scene flag, so a
    // later scope starts from empty engine state.
    destroyRenderResources();
    depthSurfaceCache.clear();
    sceneOpen = false;
    renderDevice = nullptr;
    renderDirect3D = nullptr;
    renderWindow = nullptr;
}

bool makeCube(GeometryBinding& binding, float half)
{
    struct Vertex {
        float position[3];
        float normal[3];
        float uv[2];
    };
    // Both types must have the same layout, so the corners can be copied into the vertices byte
    // for byte.
    static_assert(sizeof(Vertex) == sizeof(BoxCorner));
    const float centre[3] = { 0, 0, 0 };
    std::vector<BoxCorner> corners;
    std::vector<uint16_t> faces;
    boxGeometry(half, centre, false, corners, faces);
    Vertex vertices[24];
    uint16_t indices[36];
    // The copies take exactly 24 corners and 36 indices, which is what boxGeometry is relied on to
    // produce.
    std::memcpy(vertices, corners.data(), sizeof vertices);
    std::copy(faces.begin(), faces.end(), indices);
    VertexBlock* block = allocVertexBlock(24, builtinVertexFormat(1));
    IndexBlock* indexBlock = allocIndexBlock(36);
    // If either pool refuses, both release calls run and nothing is bound.
    if (block == nullptr || indexBlock == nullptr) {
        releaseVertexBlock(block);
        releaseIndexBlock(indexBlock);
        return false;
    }
    if (void* data = lockVertexBlock(0, block)) {
        std::memcpy(data, vertices, sizeof vertices);
        unlockVertexBlock(block);
    }
    if (void* data = lockIndexBlock(indexBlock)) {
        std::memcpy(data, indices, sizeof indices);
        unlockIndexBlock(indexBlock);
    }
    binding.clear();
    binding.primitiveKind = 3;
    binding.setIndexBlock(indexBlock);
    binding.addStream(block);
    releaseVertexBlock(block);
    // 36 indices make 12 triangles.
    binding.primitiveCount = 12;
    binding.startIndex = 0;
    binding.minVertexIndex = 0;
    return true;
}

namespace {

// The program of that name on the PATH; empty when there is none.
std::string findProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    // Without PATH, only /usr/bin and /bin are searched.
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // Using <= makes the segment after the last colon get tried. In "/a::/b" the empty middle
    // segment is skipped by the end > start test.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        // After the last segment, start becomes size + 1 and the loop ends.
        start = end + 1;
    }
    return std::string();
}

// One line from the descriptor, without its line feed; false when the
// writer closes it or nothing comes within the time-out.
bool readLine(int fd, std::string& line, int timeoutMs)
{
    // The deadline is fixed once, so the whole line must arrive within timeoutMs; the limit does
    // not restart for each character.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting { fd, POLLIN, 0 };
        // poll returns 0 on time-out and -1 on error, and both end the read.
        if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char c = 0;
        // A return of 0 means the writer closed its end.
        if (read(fd, &c, 1) != 1) {
            return false;
        }
        if (c == '\n') {
            return true;
        }
        line += c;
    }
}

} // namespace

VirtualDisplay::VirtualDisplay(int width, int height)
{
    // For example, 1024 and 768 give "1024x768x24", a 24-bit screen.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string program = findProgram("Xvfb");
    int fds[2];
    // O_CLOEXEC keeps both ends out of any program this process runs. The child passes on only the
    // write end, as descriptor 3.
    if (program.empty() || pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    // Xvfb picks a free display itself and writes its number when it is
    // ready, so parallel test programs never race for one.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The server goes when this process does, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl ran, the death signal would never come, so the child
        // gives up.
        if (getppid() != parent) {
            _exit(1);
        }
        // It keeps none of our descriptors but the one it answers on: a
        // pipe of ours held open would keep its reader waiting.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet < 0 || dup2(quiet, STDOUT_FILENO) < 0 || dup2(quiet, STDERR_FILENO) < 0
            || dup2(fds[1], 3) < 0 || fcntl(3, F_SETFD, 0) != 0) {
            _exit(126);
        }
        close_range(4, ~0u, 0);
        execl(program.c_str(), "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
            static_cast<char*>(nullptr));
        // Reached only when execl fails.
        _exit(127);
    }
    // Once the parent's write end is closed, readLine sees end of file if the server exits without
    // writing a number.
    close(fds[1]);
    std::string number;
    // The server has up to 20 seconds to report; an empty line counts as failure.
    if (pid > 0 && readLine(fds[0], number, 20000) && !number.empty()) {
        m_pid = pid;
        m_display = ":" + number;
    } else if (pid > 0) {
        // The wait reaps the killed child, so no zombie is left behind.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(fds[0]);
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_pid > 0) {
        // Asks the server to stop, then waits so it is reaped before the object is gone.
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

bool useGLBackendOn(const VirtualDisplay& display)
{
    if (display.display().empty()) {
        return false;
    }
    setenv("DISPLAY", display.display().c_str(), 1);
    setenv("KELMO_RENDER_BACKEND", "gl", 1);
    return true;
}

std::vector<uint32_t> readBackBuffer(IDirect3DDevice9* device, int& width, int& height)
{
    width = 0;
    height = 0;
    std::vector<uint32_t> pixels;
    IDirect3DSurface9* back = nullptr;
    // GetBackBuffer adds a reference, which is released at the end.
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
        return pixels;
    }
    D3DSURFACE_DESC desc {};
    back->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    // GetRenderTargetData copies the render target into a system-memory surface of the same size
    // and format, and that copy can be locked for reading.
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(
            desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr))) {
        if (SUCCEEDED(device->GetRenderTargetData(back, copy))) {
            D3DLOCKED_RECT locked {};
            if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
                width = static_cast<int>(desc.Width);
                height = static_cast<int>(desc.Height);
                pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
                for (int y = 0; y < height; ++y) {
                    const auto* row = reinterpret_cast<const uint32_t*>(
                        static_cast<const uint8_t*>(locked.pBits) + static_cast<ptrdiff_t>(y) * locked.Pitch);
                    for (int x = 0; x < width; ++x) {
                        pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]
                            = row[x] & 0x00FFFFFF;
                    }
                }
                copy->UnlockRect();
            }
        }
        copy->Release();
    }
    back->Release();
    return pixels;
}

uint32_t backBufferPixel(IDirect3DDevice9* device, int x, int y)
{
    int width = 0;
    int height = 0;
    // Reads the whole buffer on every call.
    const std::vector<uint32_t> pixels = readBackBuffer(device, width, height);
    // A failed read leaves width 0, so failure and out-of-range positions both return 0, the same
    // as black.
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

void saveScreenshot(IDirect3DDevice9* device, const std::string& name)
{
    const char* folder = std::getenv("KELMO_SCREENSHOT_DIR");
    IDirect3DSurface9* back = nullptr;
    if (folder == nullptr || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
        return;
    }
    // For example, name "sky" with the folder "/tmp/shots" writes "/tmp/shots/sky.bmp".
    const std::string path = std::string(folder) + "/" + name + ".bmp";
    D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, back, nullptr, nullptr);
    back->Release();
}

bool fillSolid(IDirect3DTexture9* texture, D3DCOLOR colour)
{
    D3DSURFACE_DESC desc {};
    D3DLOCKED_RECT locked {};
    if (texture == nullptr || FAILED(texture->GetLevelDesc(0, &desc))
        || FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
        return false;
    }
    for (UINT y = 0; y < desc.Height; ++y) {
        // Rows advance by Pitch; each texel gets the whole 32-bit colour, alpha included.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        std::fill(row, row + desc.Width, colour);
    }
    texture->UnlockRect(0);
    return true;
}

bool nearColour(uint32_t a, uint32_t b, int tolerance)
{
    // Shifts 0, 8 and 16 check blue, green and red; the top byte is ignored. For example, 0x102030
    // against 0x10202A differs by 6 in blue and passes with the default of 12.
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF))
            > tolerance) {
            return false;
        }
    }
    return true;
}

} // namespace testing_support
