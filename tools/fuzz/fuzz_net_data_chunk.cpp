// libFuzzer target for NetDataChunk: the input is a stored chunk, restored
// from a bounded buffer and from a data chunk; a chunk that restores must
// store the same bytes again.
#include "FuzzReach.h"
#include "commands/storeable/NetDataChunk.h"
#include "foundation/data/DataChunk.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NetDataChunk chunk;
    const uint8_t* end = chunk.restore(data, data + size);
    if (end != nullptr) {
        fuzz::reached();
        std::vector<uint8_t> stored(chunk.getSize());
        if (chunk.store(stored.data()) != stored.data() + stored.size()
            || std::memcmp(stored.data(), data, stored.size()) != 0) {
            std::abort();
        }
        uint8_t field[16];
        const uint8_t* at = chunk.read(field, sizeof field);
        chunk.readAt(at, field, sizeof field);
    }
    QCC::DataChunk borrowed;
    borrowed.data = const_cast<uint8_t*>(data);
    borrowed.size = static_cast<uint32_t>(size);
    borrowed.owns = false;
    NetDataChunk other;
    (void)other.restoreFromDataChunk(borrowed);
    return 0;
}
