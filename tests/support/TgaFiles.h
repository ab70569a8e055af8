// Uncompressed TGA files for tests: pixels given top row first as
// 0xAARRGGBB words, stored bottom-up as the format keeps them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

inline std::string makeTga(int width, int height, int bitsPerPixel, const std::vector<uint32_t>& topDownArgb,
    const std::string& id = std::string())
{
    std::string bytes(18, '\0');
    bytes[0] = static_cast<char>(id.size());
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = static_cast<char>(bitsPerPixel);
    bytes += id;
    for (int row = height - 1; row >= 0; --row) {
        for (int x = 0; x < width; ++x) {
            const uint32_t argb = topDownArgb[static_cast<size_t>(row * width + x)];
            bytes += static_cast<char>(argb & 0xFF);
            bytes += static_cast<char>((argb >> 8) & 0xFF);
            bytes += static_cast<char>((argb >> 16) & 0xFF);
            if (bitsPerPixel == 32) {
                bytes += static_cast<char>(argb >> 24);
            }
        }
    }
    return bytes;
}

// A grey image: every pixel (v, v, v) with v from `grey` (top row first).
inline std::string makeGreyTga(int width, int height, const std::vector<uint8_t>& grey)
{
    std::vector<uint32_t> argb;
    for (uint8_t v : grey) {
        argb.push_back(0xFF000000u | (uint32_t(v) << 16) | (uint32_t(v) << 8) | v);
    }
    return makeTga(width, height, 24, argb);
}

} // namespace testing_support
