// Studio-range YUV to RGB in integers: the BT.601 factors 1.164, 1.596,
// 0.813, 0.391 and 2.018, scaled by 8192 (plus 0.5) and tabled per byte, so
// a channel costs one add and one shift.
#pragma once

#include <cstdint>

namespace Theora {

struct YUVTables {
    int luma[256]; // (i - 16) * 9535.988
    int redCr[256]; // (i - 128) * 13074.932
    int greenCr[256]; // (i - 128) * 6660.596
    int greenCb[256]; // (i - 128) * 3203.572
    int blueCb[256]; // (i - 128) * 16531.956
};

// The process's tables, filled on first use (from any thread).
const YUVTables& yuvTables();

inline uint8_t clampToByte(int value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

struct RGBPixel {
    uint8_t r, g, b;
};

// One pixel, as the frame conversion computes it.
inline RGBPixel yuvToRgb(const YUVTables& t, uint8_t y, uint8_t cb, uint8_t cr)
{
    int luma = t.luma[y];
    return { clampToByte((luma + t.redCr[cr]) >> 13),
        clampToByte((luma - (t.greenCb[cb] + t.greenCr[cr])) >> 13),
        clampToByte((luma + t.blueCb[cb]) >> 13) };
}

} // namespace Theora
