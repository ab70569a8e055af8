// MapDataReader: the reading position in a map file's bytes. A read of n
// bytes copies what is left of them (nothing at the end) and moves on by
// that much, so a cut-short record leaves the rest of its fields as they
// were. The bytes are the caller's and must outlive the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class MapDataReader {
public:
    MapDataReader(const void* data, size_t size, int32_t version = 0)
        : m_data(static_cast<const uint8_t*>(data))
        , m_size(data != nullptr ? size : 0)
        , m_version(version)
    {
    }

    // Copies min(n, remaining) bytes into `out`; the count copied.
    size_t read(void* out, size_t n)
    {
        const size_t count = n < remaining() ? n : remaining();
        if (count != 0) {
            std::memcpy(out, m_data + m_position, count);
        }
        m_position += count;
        return count;
    }
    template <class T> size_t readValue(T& value) { return read(&value, sizeof value); }
    void skip(size_t n) { m_position += n < remaining() ? n : remaining(); }

    size_t remaining() const { return m_size - m_position; }
    size_t position() const { return m_position; }
    size_t size() const { return m_size; }
    int32_t version() const { return m_version; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
    int32_t m_version;
};
