// Bytes collected in memory before they go to a file in one write.
//
// Savers append their records with write; the buffer grows in whole grow
// steps (100000 bytes for tree files and name lists, 10 MiB for a tactical
// map) and never shrinks until clear. The memory comes from Mem_Alloc.
#pragma once

#include <cstdint>
#include <string>

class MemoryBuffer {
public:
    // A grow step of 0 or less can make no room: such a buffer refuses every
    // write with a log line.
    explicit MemoryBuffer(int32_t growStep = 100000);
    ~MemoryBuffer();
    MemoryBuffer(const MemoryBuffer&) = delete;
    MemoryBuffer& operator=(const MemoryBuffer&) = delete;

    // Appends `count` bytes at the position; returns `count`, or 0 when the
    // pointer is null, the count negative, or the room cannot be made (the
    // buffer then stays as it was; the last two are logged).
    int32_t write(const void* bytes, int32_t count);
    // Frees the memory; the buffer is empty afterwards.
    void clear();
    // Writes the content into a new binary file of that name. False (logged)
    // when the file could not be written whole.
    bool saveToFile(const std::string& fileName) const;

    const uint8_t* getData() const { return m_data; }
    int32_t getCapacity() const { return m_capacity; }
    int32_t getLength() const { return m_length; }
    int32_t getPosition() const { return m_position; }
    int32_t getGrowStep() const { return m_growStep; }

private:
    uint8_t* m_data = nullptr;
    int32_t m_capacity = 0;
    int32_t m_length = 0;
    int32_t m_position = 0;
    int32_t m_growStep = 0;
};
