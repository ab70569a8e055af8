// What the fuzz targets share: a scratch folder of their own, files of the
// virtual file system held in memory, and a device of the null back end.
#pragma once

#include "foundation/vfs/File.h"
#include "platform/Window.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/texture/CTexture.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fuzz {

// A folder of this process's own, made on first use.
inline const std::string& scratchFolder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelmo-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return pattern;
    }();
    return folder;
}

// Writes the bytes to a file of the scratch folder and gives its path.
inline std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = scratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// A file of the virtual file system whose bytes live in memory.
class MemoryFile final : public VFS::File {
public:
    MemoryFile(const std::string& path, const uint8_t* data, size_t size)
        : VFS::File(path)
        , m_bytes(data, data + size)
    {
    }

    uint32_t getSize() override { return static_cast<uint32_t>(m_bytes.size()); }
    const uint8_t* getData(uint32_t offset, uint32_t length) override
    {
        if (m_bytes.empty() || !resolveRange(getSize(), offset, length)) {
            return nullptr;
        }
        return m_bytes.data() + offset;
    }
    void releaseData() override { }

private:
    std::vector<uint8_t> m_bytes;
};

// The engine's device on the null back end, on a headless window, with a
// texture container: made on first use and never freed (the fuzzer ends
// the process).
inline void startNullDevice()
{
    static const bool started = [] {
        platform::WindowSettings settings;
        settings.headless = true;
        HWND window = platform::createWindow(settings, nullptr);
        IDirect3D9* direct3D = d3d9::createDirect3D(d3d9::BackendKind::Null);
        D3DPRESENT_PARAMETERS params {};
        params.Windowed = TRUE;
        params.hDeviceWindow = window;
        if (window == nullptr || direct3D == nullptr
            || FAILED(direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &params, &renderDevice))) {
            std::abort();
        }
        new CTextureContainer();
        return true;
    }();
    (void)started;
}

} // namespace fuzz
