/*
 * Keeps a growable Mem_Alloc block with a write position and a length. The block grows in fixed
 * steps on demand, and the written bytes can be saved to a file.
 */
#include "foundation/files/MemoryBuffer.h"

#include "foundation/log/Log.h"
#include "foundation/memory/Memory.h"
#include "platform/FileOS.h"

#include <cstring>
#include <limits>

MemoryBuffer::MemoryBuffer(int32_t growStep)
    : m_growStep(growStep)
{
}

MemoryBuffer::~MemoryBuffer()
{
    clear();
}

int32_t MemoryBuffer::write(const void* bytes, int32_t count)
{
    // A null source writes nothing and logs nothing, even when the count is positive.
    if (bytes == nullptr) {
        return 0;
    }
    if (count < 0 || m_growStep <= 0) {
        logError("MemoryBuffer: refused a write of %d bytes (grow step %d)", count, m_growStep);
        return 0;
    }
    const int64_t end = static_cast<int64_t>(m_position) + count;
    // The room always reaches one byte past the end, in whole grow steps.
    if (end >= m_capacity) {
        // With a step of 1024 and an empty buffer, writing 1500 bytes takes two steps, to 2048.
        // Writing 548 more reaches end 2048 and adds a third step, to 3072.
        const int64_t steps = (end - m_capacity) / m_growStep + 1;
        const int64_t capacity = m_capacity + steps * m_growStep;
        // The size is checked in 64 bits before narrowing, so growth past the int32 range is
        // refused instead of wrapping.
        if (capacity > std::numeric_limits<int32_t>::max()) {
            logError("MemoryBuffer: %lld bytes are more than a buffer holds", static_cast<long long>(end));
            return 0;
        }
        uint8_t* grown = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(capacity)));
        if (grown == nullptr) {
            logError("MemoryBuffer: out of memory growing to %lld bytes", static_cast<long long>(capacity));
            return 0;
        }
        if (m_data != nullptr) {
            // The whole old block is copied, including any bytes past the length.
            std::memcpy(grown, m_data, static_cast<size_t>(m_capacity));
            Mem_Free(m_data);
        }
        m_data = grown;
        m_capacity = static_cast<int32_t>(capacity);
    }
    if (end >= m_length) {
        m_length = static_cast<int32_t>(end);
    }
    if (count > 0) {
        std::memcpy(m_data + m_position, bytes, static_cast<size_t>(count));
    }
    m_position = static_cast<int32_t>(end);
    return count;
}

void MemoryBuffer::clear()
{
    Mem_Free(m_data);
    m_data = nullptr;
    m_capacity = 0;
    m_length = 0;
    m_position = 0;
}

bool MemoryBuffer::saveToFile(const std::string& fileName) const
{
    const platform::FileHandle file
        = platform::openFile(fileName, platform::FileOpenMode::createWrite, false);
    if (file == platform::invalidFileHandle) {
        logError("MemoryBuffer: cannot create '%s'", fileName.c_str());
        return false;
    }
    const int64_t written
        = m_length > 0 ? platform::writeFile(file, m_data, static_cast<size_t>(m_length)) : 0;
    platform::closeFile(file);
    // An empty buffer writes nothing and still succeeds, since 0 equals its length.
    if (written != m_length) {
        logError("MemoryBuffer: wrote %lld of %d bytes to '%s'", static_cast<long long>(written), m_length,
            fileName.c_str());
        return false;
    }
    return true;
}
