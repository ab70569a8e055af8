/*
 * Holds the terrain's vertex grid, each vertex carrying a visual height and a ground height, plus
 * one normal per vertex, and answers height and normal queries by world position. Vertices sit
 * tile() apart along x and down negative z, row by row. Sizes come from create, setHeights or
 * load, which validates the block and then goes through setHeights; brush edits move heights in a
 * disc and refresh normals only around it through updateNormals, while whole-grid changes call
 * computeNormals.
 */
#include "scenery/landscape/CLandscapeGrid.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/files/MapDataReader.h"
#include "foundation/files/MemoryBuffer.h"
#include "foundation/log/Log.h"
#include "scenery/landscape/TgaImage.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kNormalThreshold = 0.000001f;
constexpr int32_t kGridMargin = 60;

// 2^j + 1 with 2^j strictly above n - 1, then the margin, then the limit.
int32_t roundedGridSize(int32_t n)
{
    int32_t power = 1;
    while (power <= n - 1) {
        power *= 2;
    }
    int32_t m = n <= 1 ? 1 : power + 1;
    // Examples: n = 100 rounds to 129, only 29 past it, so it doubles to 257; n = 64 gives 65,
    // then 129; n of 1 or less stays 1. The result never passes kMaxSize.
    if (m - n < kGridMargin) {
        m = 2 * (m - 1) + 1;
    }
    return std::min(m, CLandscapeGrid::kMaxSize);
}

Vector3 normalisedOrKept(const Vector3& v)
{
    return v.length() > kNormalThreshold ? v * (1.0f / v.length()) : v;
}

} // namespace

int32_t landscapeTileSize()
{
    const int32_t size = cv_w_tileSize != nullptr ? cv_w_tileSize->intValue() : 2;
    return size > 0 ? size : 2;
}

Vector3 triangleNormal(const Vector3& a, const Vector3& b, const Vector3& c)
{
    return Vector3::cross(a - c, b - c).normalisedCopy();
}

// The tile size is read from the cvar once, here; later changes do not reach an existing grid.
CLandscapeGrid::CLandscapeGrid()
    : tileSize(landscapeTileSize())
{
}

Vector3 CLandscapeGrid::getVertex(int32_t col, int32_t row) const
{
    const LandscapeVertex& v = vertices[indexOf(col, row)];
    return Vector3(v.x, v.y, v.z);
}

LandscapeVertex& CLandscapeGrid::vertexAt(int32_t col, int32_t row)
{
    return vertices[indexOf(col, row)];
}

const LandscapeVertex& CLandscapeGrid::vertexAt(int32_t col, int32_t row) const
{
    return vertices[indexOf(col, row)];
}

const Vector3& CLandscapeGrid::normalAt(int32_t col, int32_t row) const
{
    return normals[indexOf(col, row)];
}

Vector3 CLandscapeGrid::getCellVector(float x, float d) const
{
    const float col = std::trunc(x / tile());
    const float row = std::trunc(d / tile());
    // The limit is the vertex count, so the last vertex row and column are accepted; outside, NaN
    // included, the result points straight up.
    if (!(col >= 0.0f && row >= 0.0f && col < static_cast<float>(width)
            && row < static_cast<float>(height))) {
        return Vector3(0.0f, 1.0f, 0.0f);
    }
    return normalAt(static_cast<int32_t>(col), static_cast<int32_t>(row));
}

float CLandscapeGrid::heightOf(int32_t col, int32_t row, bool useGround) const
{
    const LandscapeVertex& v = vertexAt(col, row);
    return useGround ? v.groundHeight : v.y;
}

float CLandscapeGrid::getHeight(float x, float d, bool useGround, bool checkBounds) const
{
    const float t = tile();
    if (checkBounds
        && (x < 0.0f || d < 0.0f || x >= static_cast<float>(width) * t
            || d >= static_cast<float>(height) * t)) {
        return defaultHeight;
    }
    // This test, against cells rather than vertices, always runs because interpolation reads col +
    // 1 and row + 1.
    const float colF = std::trunc(x / t);
    const float rowF = std::trunc(d / t);
    // Also catches NaN and values far outside the int range.
    if (!(colF >= 0.0f && rowF >= 0.0f && colF < static_cast<float>(static_cast<int32_t>(width) - 1)
            && rowF < static_cast<float>(height - 1))) {
        return defaultHeight;
    }
    const auto col = static_cast<int32_t>(colF);
    const auto row = static_cast<int32_t>(rowF);
    const float h00 = heightOf(col, row, useGround);
    const float h11 = heightOf(col + 1, row + 1, useGround);
    const float fx = x - static_cast<float>(col) * t;
    const float fz = d - static_cast<float>(row) * t;
    // Each cell splits along its diagonal from (col, row) to (col + 1, row + 1). Example: t = 2, x
    // = 3.5, d = 0.5 give col 1, row 0, fx 1.5, fz 0.5, the (col + 1, row) triangle, and with h00
    // = 0, h10 = 4, h11 = 8 the height 0 + 3 + 1 = 4.
    if (fx > fz) {
        const float h10 = heightOf(col + 1, row, useGround);
        return h00 + (h10 - h00) * fx / t + (h11 - h10) * fz / t;
    }
    const float h01 = heightOf(col, row + 1, useGround);
    return h00 + (h01 - h00) * fz / t + (h11 - h01) * fx / t;
}

float CLandscapeGrid::heightAt(float x, float z) const
{
    // Vertices lie at z = -row * tile, so negating z gives the distance down the rows.
    return getHeight(x, -z, false, false);
}

bool CLandscapeGrid::create(int32_t requestedWidth, int32_t requestedHeight, bool exact)
{
    // Negative sizes become 0. Normals are only resized, not computed; setHeights calls
    // computeNormals afterwards.
    const int32_t w = exact ? requestedWidth : roundedGridSize(requestedWidth);
    const int32_t h = exact ? requestedHeight : roundedGridSize(requestedHeight);
    width = static_cast<uint32_t>(std::max(w, 0));
    height = std::max(h, 0);
    vertices.assign(static_cast<size_t>(width) * static_cast<size_t>(height), LandscapeVertex {});
    normals.resize(vertices.size());
    const float t = tile();
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t col = 0; col < static_cast<int32_t>(width); ++col) {
            vertexAt(col, row) = LandscapeVertex { static_cast<float>(col) * t, kDefaultHeight,
                -static_cast<float>(row) * t, kDefaultHeight };
        }
    }
    return true;
}

bool CLandscapeGrid::setHeights(int32_t newWidth, int32_t newHeight, const std::vector<float>& heights)
{
    // A longer list is accepted and its tail ignored; ground height starts equal to the visual
    // height.
    if (newWidth < 1 || newHeight < 1 || newWidth > kMaxSize || newHeight > kMaxSize
        || heights.size() < static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight)) {
        return false;
    }
    create(newWidth, newHeight, true);
    for (size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].y = heights[i];
        vertices[i].groundHeight = heights[i];
    }
    computeNormals();
    return true;
}

void CLandscapeGrid::computeNormals()
{
    normals.assign(vertices.size(), Vector3(0.0f, 0.0f, 0.0f));
    // Each cell's two triangles add their unit normal to their three corners, so a vertex normal
    // is the normalised sum of the triangles touching it, not weighted by area; a near-zero sum is
    // kept as it is.
    for (int32_t row = 0; row + 1 < height; ++row) {
        for (int32_t col = 0; col + 1 < static_cast<int32_t>(width); ++col) {
            const Vector3 lower
                = triangleNormal(getVertex(col + 1, row + 1), getVertex(col, row + 1), getVertex(col, row));
            normals[indexOf(col, row)] += lower;
            normals[indexOf(col + 1, row + 1)] += lower;
            normals[indexOf(col, row + 1)] += lower;
            const Vector3 upper
                = triangleNormal(getVertex(col + 1, row), getVertex(col + 1, row + 1), getVertex(col, row));
            normals[indexOf(col, row)] += upper;
            normals[indexOf(col + 1, row)] += upper;
            normals[indexOf(col + 1, row + 1)] += upper;
        }
    }
    for (Vector3& n : normals) {
        n = normalisedOrKept(n);
    }
}

void CLandscapeGrid::updateNormals(int32_t c, int32_t r, int32_t w, int32_t h)
{
    const auto gridWidth = static_cast<int32_t>(width);
    if (c - 3 >= gridWidth || r - 3 >= height || c + w + 3 < 0 || r + h + 3 < 0) {
        return;
    }
    // The outermost rows and columns are never updated, since each vertex reads the cells at col -
    // 1 and row - 1. Example: c = 10, w = 4 updates columns 8 to 16 on a wide enough grid.
    const int32_t firstCol = c - 3 < 0 ? 1 : c - 2;
    const int32_t lastCol = std::min(c + w + 3, gridWidth - 1);
    const int32_t firstRow = r - 3 < 0 ? 1 : r - 2;
    const int32_t lastRow = std::min(r + h + 3, height - 1);
    for (int32_t row = firstRow; row < lastRow; ++row) {
        for (int32_t col = firstCol; col < lastCol; ++col) {
            Vector3 sum(0.0f, 0.0f, 0.0f);
            // Both triangles of the four cells around the vertex.
            for (const auto& [cc, cr] : { std::pair { col, row }, std::pair { col, row - 1 },
                     std::pair { col - 1, row }, std::pair { col - 1, row - 1 } }) {
                sum += triangleNormal(getVertex(cc + 1, cr + 1), getVertex(cc, cr + 1), getVertex(cc, cr));
                sum += triangleNormal(getVertex(cc + 1, cr), getVertex(cc + 1, cr + 1), getVertex(cc, cr));
            }
            normals[indexOf(col, row)] = normalisedOrKept(sum);
        }
    }
}

void CLandscapeGrid::moveHeight(LandscapeVertex& vertex, float value)
{
    // Ground moves by the same amount as the visual height, keeping their gap: y 10, ground 8, set
    // to 15, gives ground 13.
    vertex.groundHeight += value - vertex.y;
    vertex.y = value;
}

// Arguments come row first here. The scan runs from centre - radius to centre + radius - 1, so the
// disc reaches radius on the low side only; radius 0 changes no height.
void CLandscapeGrid::setHeightDisc(int32_t cr, int32_t cc, int32_t radius, float newHeight)
{
    for (int32_t i = cr - radius; i < cr + radius; ++i) {
        for (int32_t j = cc - radius; j < cc + radius; ++j) {
            if (contains(j, i) && (cr - i) * (cr - i) + (cc - j) * (cc - j) <= radius * radius) {
                moveHeight(vertexAt(j, i), newHeight);
            }
        }
    }
    updateNormals(cc - radius, cr - radius, 2 * radius, 2 * radius);
}

void CLandscapeGrid::raiseHeightDisc(int32_t cc, int32_t cr, int32_t radius, float delta)
{
    for (int32_t i = cr - radius; i < cr + radius; ++i) {
        for (int32_t j = cc - radius; j < cc + radius; ++j) {
            if (!contains(j, i)) {
                continue;
            }
            if ((cr - i) * (cr - i) + (cc - j) * (cc - j) <= radius * radius) {
                LandscapeVertex& v = vertexAt(j, i);
                v.y += delta;
                v.groundHeight += delta;
            }
            // Normals of every in-grid vertex of the square, not only the disc, are zeroed before
            // smooth calls updateNormals.
            normals[indexOf(j, i)] = Vector3(0.0f, 0.0f, 0.0f);
        }
    }
    smooth(cc, cr, radius, true);
}

void CLandscapeGrid::smooth(int32_t cc, int32_t cr, int32_t radius, bool weighted)
{
    struct Entry {
        int32_t col;
        int32_t row;
        float height;
    };
    std::vector<Entry> disc;
    // Top, the highest height in the disc, caps every smoothed height.
    float top = -10000.0f;
    for (int32_t i = cr - radius; i < cr + radius; ++i) {
        for (int32_t j = cc - radius; j < cc + radius; ++j) {
            if (contains(j, i) && (cr - i) * (cr - i) + (cc - j) * (cc - j) <= radius * radius) {
                disc.push_back(Entry { j, i, vertexAt(j, i).y });
                top = std::max(top, disc.back().height);
            }
        }
    }
    for (Entry& e : disc) {
        float weights = 0.0f;
        float sum = 0.0f;
        for (int32_t dx = -1; dx <= 1; ++dx) {
            for (int32_t dz = -1; dz <= 1; ++dz) {
                float w = 1.0f;
                if (weighted) {
                    // The distance uses dx but not dz: around the centre vertex the dx = 0 column
                    // weighs 45 each and the other two columns 9, 189 in all; unweighted, all nine
                    // weigh 1.
                    const int32_t d = std::max(std::abs(cr - e.row), std::abs(cc - e.col - dx));
                    w = d > 0 ? 9.0f / std::sqrt(static_cast<float>(d)) : 45.0f;
                }
                // A neighbour outside the grid still adds its weight to the divisor but no height.
                weights += w;
                if (contains(e.col + dx, e.row + dz)) {
                    sum += w * vertexAt(e.col + dx, e.row + dz).y;
                }
            }
        }
        e.height = std::min(sum / weights, top);
    }
    // Writing only after every average is computed keeps each average on unsmoothed heights,
    // independent of scan order.
    for (const Entry& e : disc) {
        moveHeight(vertexAt(e.col, e.row), e.height);
    }
    updateNormals(cc - radius, cr - radius, 2 * radius, 2 * radius);
}

bool CLandscapeGrid::loadHeightMap(const std::string& tgaPath, float base, float scale)
{
    TgaImage image;
    if (!image.load(tgaPath)) {
        return false;
    }
    // Only the overlap of image and grid changes; image column j, row i sets vertex (j, i).
    const int32_t rows = std::min<int32_t>(image.height, height);
    const int32_t cols = std::min<int32_t>(image.width, static_cast<int32_t>(width));
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < cols; ++j) {
            const uint32_t p = image.pixel(j, i);
            const int32_t sum = TgaImage::red(p) + TgaImage::green(p) + TgaImage::blue(p);
            // The channel mean scaled to 0 to 1 times scale, plus base: white (765) gives about
            // base + scale, black gives base.
            const float h = base + scale * (static_cast<float>(sum) * 0.33333334f) * 0.003921569f;
            LandscapeVertex& v = vertexAt(j, i);
            v.y = h;
            v.groundHeight = h;
        }
    }
    computeNormals();
    return true;
}

bool CLandscapeGrid::save(MemoryBuffer& buffer) const
{
    const uint32_t h = static_cast<uint32_t>(height);
    buffer.write(&width, sizeof width);
    buffer.write(&h, sizeof h);
    // Ground heights are not written; load sets them equal to these.
    for (const LandscapeVertex& v : vertices) {
        buffer.write(&v.y, sizeof v.y);
    }
    return true;
}

bool CLandscapeGrid::load(MapDataReader& stream, const std::string& source)
{
    uint32_t w = 0;
    uint32_t h = 0;
    if (!stream.readValue(w) || !stream.readValue(h)) {
        logWarning("landscape: %s: the height grid is cut short before its size", source.c_str());
        return false;
    }
    if (w < 1 || h < 1 || w > kMaxSize || h > kMaxSize) {
        logWarning("landscape: %s: a height grid of %u x %u vertices (1 to %d a side)", source.c_str(), w, h,
            kMaxSize);
        return false;
    }
    const size_t count = static_cast<size_t>(w) * h;
    // Dividing avoids overflow, and the check precedes allocating the height vector, so a size the
    // data cannot back takes no memory.
    if (stream.remaining() / sizeof(float) < count) {
        logWarning("landscape: %s: the %u x %u heights run past the data", source.c_str(), w, h);
        return false;
    }
    std::vector<float> heights(count);
    stream.read(heights.data(), count * sizeof(float));
    return setHeights(static_cast<int32_t>(w), static_cast<int32_t>(h), heights);
}

void CLandscapeGrid::clear()
{
    width = 0;
    height = 0;
    vertices.clear();
    vertices.shrink_to_fit();
    normals.clear();
    normals.shrink_to_fit();
}
