#include "foundation/data/DataChunk.h"

#include "foundation/memory/Memory.h"

#include <limits>

namespace QCC {

DataChunk::~DataChunk()
{
    clear();
}

bool DataChunk::allocate(uint32_t bytes)
{
    clear();
    // Mem_Alloc takes a signed size; larger requests could only fail there.
    if (bytes > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    data = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(bytes)));
    if (data == nullptr) {
        return false;
    }
    size = bytes;
    return true;
}

void DataChunk::clear()
{
    if (data != nullptr && owns) {
        Mem_Free(data);
    }
    data = nullptr;
    size = 0;
    owns = true;
}

} // namespace QCC
