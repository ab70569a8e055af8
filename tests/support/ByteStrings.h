// Little-endian fields and zlib streams as byte strings, for tests that make
// files by hand so that any field can be made to lie.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <zlib.h>

namespace testing_support {

inline std::string le16(uint16_t value)
{
    return std::string { static_cast<char>(value & 0xFF), static_cast<char>(value >> 8) };
}

inline std::string le32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
    return bytes;
}

inline std::string leFloat(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return le32(bits);
}

// The bytes as one zlib stream (compress2 at the default level).
inline std::string zlibStream(const std::string& bytes)
{
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(length, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
        static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION);
    out.resize(length);
    return out;
}

} // namespace testing_support
