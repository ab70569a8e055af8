// libFuzzer target for the SMA archive readers: every input is written to a
// file and mounted as both versions; every entry is then read whole. The
// input is also taken as a compressed blob.
#include "FuzzReach.h"
#include "FuzzSupport.h"

#include "foundation/files/CompressedFile.h"
#include "foundation/memory/Memory.h"
#include "foundation/vfs/VFSManager.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeScratchFile("input.sma", data, size);
    for (const char* type : { "sma1", "sma2" }) {
        VFS::VFSManager vfs;
        if (!vfs.mount(path, type)) {
            continue;
        }
        fuzz::reached();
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
