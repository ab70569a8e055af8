/*
 * Checks and builds the byte image of a grid file. readHeader accepts a buffer only when its
 * 8-byte little-endian width and height are in range and the bytes after the header hold that many
 * cells. makeImage writes the same header followed by the raw cells, so its output reads back
 * through readHeader.
 */
#include "StrategicLevel/map/BaseMap2d.h"

#include "foundation/files/ByteOrder.h"

namespace SLGridFile {

bool readHeader(const uint8_t* bytes, size_t size, size_t cellSize, const std::string& source, int32_t& width,
    int32_t& height)
{
    if (bytes == nullptr || size < kHeaderSize) {
        logWarning("grid: \"%s\" is shorter than its header", source.c_str());
        return false;
    }
    const int32_t w = static_cast<int32_t>(readU32LE(bytes));
    const int32_t h = static_cast<int32_t>(readU32LE(bytes + 4));
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        logWarning("grid: \"%s\" claims %d x %d cells", source.c_str(), w, h);
        return false;
    }
    // Both sides are at most kMaxSide here, so the product is at most 16384 * 16384 cells.
    const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
    // Comparing whole cells avoids multiplying by cellSize: 108 bytes of 4-byte cells leave 100 /
    // 4 = 25 cells, enough for 5 x 5 but not 5 x 6.
    if ((size - kHeaderSize) / cellSize < cells) {
        logWarning("grid: \"%s\" holds fewer cells than its %d x %d", source.c_str(), w, h);
        return false;
    }
    width = w;
    height = h;
    return true;
}

std::vector<uint8_t> makeImage(int32_t width, int32_t height, const void* cells, size_t cellBytes)
{
    std::vector<uint8_t> image(kHeaderSize + cellBytes);
    writeU32LE(image.data(), static_cast<uint32_t>(width));
    writeU32LE(image.data() + 4, static_cast<uint32_t>(height));
    // With no cells, the copy is skipped and the image is just the 8-byte header.
    if (cellBytes > 0) {
        std::memcpy(image.data() + kHeaderSize, cells, cellBytes);
    }
    return image;
}

} // namespace SLGridFile
