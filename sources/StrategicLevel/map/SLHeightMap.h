// SLHeightMap: the height grid of the strategic map. Row 0 lies at the map's
// largest z, column 0 at its smallest x; heights are kept as stored and
// scaled at lookup. A stored height of -20000 or below is a cell without
// ground: its lookup fails.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SLHeightMap {
public:
    static constexpr float kNoGround = -20000.0f;
    // Bytes before the heights: width, height, minimum and maximum corners.
    static constexpr size_t kHeaderSize = 32;
    // Larger grids are refused as corrupt (the map of Europe has 1024 x 768).
    static constexpr int32_t kMaxSide = 16384;

    // Reads the file through the virtual file system. False, logged with the
    // file and the reason, when it is missing or refused; the grid is then
    // empty and every lookup fails.
    bool load(const std::string& fileName, float scale);
    // The same from bytes; `source` names them in the log. Refused: fewer
    // bytes than the header and heights, a side of 0, a negative or beyond
    // kMaxSide, corners that give no positive finite cell size.
    bool loadFromBytes(const uint8_t* bytes, size_t size, float scale, const std::string& source);
    void clear();

    // dx and dz from the minimum x and the maximum z. Out is 0 outside the
    // grid (false); a cell without ground leaves its stored value (false);
    // else the scaled height (true).
    bool getHeight(float dx, float dz, float& out) const;
    bool getHeightAt(const Vector3& position, float& out) const;

    bool isEmpty() const { return heights.empty(); }

    int32_t width = 0;
    int32_t height = 0;
    float cellWidth = 0.0f;
    float cellDepth = 0.0f;
    float heightScale = 1.0f;
    std::vector<float> heights;
    Vector3 minCorner;
    Vector3 maxCorner;
};
