// libFuzzer target for the SMA archive readers: every input is written to a
// file and mounted as both versions; every entry is then read whole.
#include "foundation/files/CompressedFile.h"
#include "foundation/memory/Memory.h"
#include "foundation/vfs/VFSManager.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string& scratchFile()
{
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelmo-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return pattern + "/input.sma";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (const char* type : { "sma1", "sma2" }) {
        VFS::VFSManager vfs;
        if (!vfs.mount(scratchFile(), type)) {
            continue;
        }
        for (const auto& [key, files] : vfs.getPathIndex()) {
            for (const SharedPtr<VFS::File>& file : files) {
                const uint32_t length = file->getSize();
                const uint8_t* bytes = file->getData(0, 0);
                uint8_t sum = 0;
                for (uint32_t i = 0; bytes != nullptr && i < length; ++i) {
                    sum = static_cast<uint8_t>(sum + bytes[i]);
                }
                (void)sum;
                file->getData(length / 2, 1);
                file->releaseData();
            }
        }
    }
    uint32_t length = 0;
    Mem_Free(decompressBlob(length, data, static_cast<uint32_t>(size)));
    return 0;
}
