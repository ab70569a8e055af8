/*
 * Loads a grid of float heights from a little-endian file and answers point lookups against it.
 * The file holds two int32 sides, two corner vectors of three floats, then width times height
 * floats row by row. load fetches the bytes through the virtual file system and passes them to
 * loadFromBytes. loadFromBytes checks everything before it sets any member, so a refused file
 * leaves the map cleared. A lookup turns a world position into offsets from the minimum x and
 * maximum z, picks the cell by truncation, and scales the stored height only on the way out.
 */
#include "StrategicLevel/map/SLHeightMap.h"

#include "foundation/files/ByteOrder.h"
#include "foundation/log/Log.h"
#include "foundation/vfs/VFSManager.h"

#include <cmath>
#include <cstring>

namespace {

float readFloatLE(const uint8_t* p)
{
    // The bits are read as an integer and copied into the float, which reinterprets the IEEE
    // pattern without a pointer cast.
    const uint32_t bits = readU32LE(p);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

Vector3 readVectorLE(const uint8_t* p)
{
    return Vector3(readFloatLE(p), readFloatLE(p + 4), readFloatLE(p + 8));
}

bool positiveFinite(float value)
{
    // Rejects NaN, infinity, zero and negatives, so corners with high.x at or below low.x (or the
    // same in z) fail.
    return std::isfinite(value) && value > 0.0f;
}

} // namespace

void SLHeightMap::clear()
{
    width = 0;
    height = 0;
    cellWidth = 0.0f;
    cellDepth = 0.0f;
    heights.clear();
    minCorner = Vector3();
    maxCorner = Vector3();
}

bool SLHeightMap::load(const std::string& fileName, float scale)
{
    clear();
    heightScale = scale;
    SharedPtr<VFS::File> file = VFS::openGameFile(fileName);
    if (!file) {
        logWarning("strategic map: height map \"%s\" is missing", fileName.c_str());
        return false;
    }
    const uint32_t size = file->getSize();
    const uint8_t* bytes = file->getData(0, size);
    // On null data loadFromBytes is skipped; releaseData below still runs on every path past the
    // open.
    const bool loaded = bytes != nullptr && loadFromBytes(bytes, size, scale, fileName);
    if (bytes == nullptr) {
        logWarning("strategic map: height map \"%s\" cannot be read", fileName.c_str());
    }
    file->releaseData();
    return loaded;
}

bool SLHeightMap::loadFromBytes(const uint8_t* bytes, size_t size, float scale, const std::string& source)
{
    clear();
    heightScale = scale;
    if (bytes == nullptr || size < kHeaderSize) {
        logWarning("strategic map: height map \"%s\" is shorter than its header", source.c_str());
        return false;
    }
    const int32_t w = static_cast<int32_t>(readU32LE(bytes));
    const int32_t h = static_cast<int32_t>(readU32LE(bytes + 4));
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        logWarning("strategic map: height map \"%s\" has a grid of %d x %d", source.c_str(), w, h);
        return false;
    }
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    // The spare bytes are divided rather than count multiplied, so the check cannot overflow; 1024
    // x 768, for example, needs 32 + 3,145,728 bytes.
    if ((size - kHeaderSize) / 4 < count) {
        logWarning("strategic map: height map \"%s\" holds fewer heights than %d x %d", source.c_str(), w, h);
        return false;
    }
    Vector3 low = readVectorLE(bytes + 8);
    Vector3 high = readVectorLE(bytes + 20);
    // Corners are scaled before the cell size is taken: low.x 0, high.x 2048, scale 0.5 and width
    // 1024 give cellWidth 1.
    low = Vector3(low.x * scale, low.y * scale, low.z * scale);
    high = Vector3(high.x * scale, high.y * scale, high.z * scale);
    const float cw = (high.x - low.x) / static_cast<float>(w);
    const float cd = (high.z - low.z) / static_cast<float>(h);
    // The zone map and the grids divide by the extent: a map without one is no map.
    if (!positiveFinite(cw) || !positiveFinite(cd)) {
        logWarning("strategic map: height map \"%s\" has corners that enclose no area", source.c_str());
        return false;
    }
    heights.resize(count);
    const uint8_t* p = bytes + kHeaderSize;
    for (size_t i = 0; i < count; ++i, p += 4) {
        heights[i] = readFloatLE(p);
    }
    // Members are set only after every check has passed, so a refusal leaves the state that clear
    // left.
    width = w;
    height = h;
    minCorner = low;
    maxCorner = high;
    cellWidth = cw;
    cellDepth = cd;
    return true;
}

bool SLHeightMap::getHeight(float dx, float dz, float& out) const
{
    out = 0.0f;
    if (heights.empty()) {
        return false;
    }
    // The range tests below are written negated so a NaN offset also counts as outside. With
    // cellWidth 10, dx 25 gives columnF 2.5 and column 2.
    const float columnF = dx / cellWidth;
    const float rowF = dz / cellDepth;
    // Truncation toward zero: just left of the edge is still column 0.
    if (!(columnF > -1.0f && columnF < static_cast<float>(width))
        || !(rowF > -1.0f && rowF < static_cast<float>(height))) {
        return false;
    }
    const int32_t column = static_cast<int32_t>(columnF);
    const int32_t row = static_cast<int32_t>(rowF);
    const float value
        = heights[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)];
    out = value;
    // A stored value of exactly kNoGround also counts as no ground; out then keeps the unscaled
    // stored value.
    if (value > kNoGround) {
        out = value * heightScale;
        return true;
    }
    return false;
}

bool SLHeightMap::getHeightAt(const Vector3& position, float& out) const
{
    // dz runs from the maximum z, so row 0 is the map's largest z edge and rows grow toward
    // smaller z.
    return getHeight(position.x - minCorner.x, maxCorner.z - position.z, out);
}
