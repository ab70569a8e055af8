// The least TGA reader the terrain and the strategic map need: uncompressed
// true colour of 24 or 32 bits a pixel, whatever the header's image type
// says. Brush masks, height imports and the zone map read through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TgaImage {
public:
    // The 18 header bytes of the file, as stored.
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 2;
    uint8_t colorMapSpec[5] = {};
    uint16_t xOrigin = 0;
    uint16_t yOrigin = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t bitsPerPixel = 32;
    uint8_t descriptor = 0;

    // The whole file.
    std::vector<uint8_t> bytes;
    // Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31 (0 from a 24-bit
    // file); row 0 is the last stored row, the top of a bottom-up image.
    std::vector<uint32_t> pixels;

    static constexpr size_t kHeaderSize = 18;

    // The file by game path or name (the virtual file system, then the disk).
    // False, logged with the path and the reason, when it is missing, not 24
    // or 32 bits a pixel, or shorter than its pixels.
    bool load(const std::string& path);
    // The same from bytes in memory; `source` names them in the log.
    bool loadFromBytes(const uint8_t* data, size_t size, const std::string& source);
    // Fills `pixels` from `bytes`; false, with no pixels, when the bytes hold
    // fewer pixels than the header claims or the depth is not 24 or 32.
    bool decodePixels();

    uint32_t pixel(int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
    }
    static uint8_t red(uint32_t word) { return static_cast<uint8_t>(word); }
    static uint8_t green(uint32_t word) { return static_cast<uint8_t>(word >> 8); }
    static uint8_t blue(uint32_t word) { return static_cast<uint8_t>(word >> 16); }
    static uint8_t alpha(uint32_t word) { return static_cast<uint8_t>(word >> 24); }
};
