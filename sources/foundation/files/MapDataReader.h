// Reading a map file from memory: a data pointer, a size and a read
// position. A read copies what is left of the asked bytes (nothing at the
// end) and moves on by that much, so a short file never reads past its
// data; readers that must not half-build anything ask `remaining` first.
// The map's version number travels with it. The data are not owned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class MapDataReader {
public:
    MapDataReader(const void* data, size_t size, int32_t mapVersion = 0)
        : m_data(static_cast<const uint8_t*>(data))
        , m_size(data != nullptr ? size : 0)
        , version(mapVersion)
    {
    }

    // Copies min(count, remaining) bytes; returns how many.
    size_t read(void* destination, size_t count)
    {
        const size_t n = count < remaining() ? count : remaining();
        if (n != 0) {
            std::memcpy(destination, m_data + m_position, n);
        }
        m_position += n;
        return n;
    }
    // A little-endian value of the file; false when fewer bytes were left
    // (the value then holds what was read over its old bytes).
    template <typename T> bool readValue(T& value) { return read(&value, sizeof value) == sizeof value; }
    // Moves on by min(count, remaining) bytes.
    void skip(size_t count) { m_position += count < remaining() ? count : remaining(); }

    size_t remaining() const { return m_size - m_position; }
    size_t position() const { return m_position; }
    size_t size() const { return m_size; }

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_position = 0;

public:
    int32_t version = 0;
};
