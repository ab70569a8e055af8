// What the fuzz targets share: a scratch folder of their own, and files of
// the virtual file system held in memory.
#pragma once

#include "foundation/attr/AttributeXml.h"
#include "foundation/vfs/File.h"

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

// The input read as attribute XML (a terminating NUL added); null when it
// does not parse.
inline Attr::AttributeHandle parseInputTree(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    return Attr::parseAttributeXml(text.c_str());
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

} // namespace fuzz
