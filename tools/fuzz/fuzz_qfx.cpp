// libFuzzer target for the header of ".qfx" effect collections: the input is
// the collection's file in the virtual file system, loaded as the collection
// and as a variant of it, and its variant codes are worked through.
#include "FuzzReach.h"
#include "FuzzSupport.h"

#include "foundation/vfs/VFSManager.h"
#include "render/effects/EffectCollection.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VFS::VFSManager vfs;
    vfs.addFile(SharedPtr<VFS::File>(new fuzz::MemoryFile("Data\\Shader\\fuzz.qfx", data, size)));
    for (const char* name : { "fuzz", "fuzz+INSTANCING+NO_ALPHA" }) {
        EffectCollection collection;
        if (!collection.load(name)) {
            continue;
        }
        fuzz::reached();
        int32_t digits[kMaxEffectOptionEntries] = {};
        for (int32_t code = 0; code < collection.variantCount && code < 64; ++code) {
            collection.digitsFromCode(code, digits);
            collection.variantCode(digits);
            collection.findInstance(code);
        }
    }
    return 0;
}
