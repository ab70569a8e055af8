// The height field of the tactical terrain: width x height vertices, row by
// row, vertex (col, row) at x = col * T and z = -row * T with T the tile
// size ("w_tileSize", taken when the grid is made). Each vertex carries a
// drawn height (what the patches show) and a ground height (what units and
// physics stand on); every operation here moves both by the same amount.
//
// Each cell is split along the diagonal from (col, row) to (col + 1, row + 1);
// normals, height interpolation and the drawn mesh all use that split.
// Queries outside the grid answer the default height 100 and the normal
// (0, 1, 0); getVertex and vertexAt must be given coordinates inside the
// grid. Main thread only.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

class MapDataReader;
class MemoryBuffer;

// One grid vertex as stored: position and the ground height units stand on.
struct LandscapeVertex {
    float x = 0.0f;
    float y = 0.0f; // drawn height
    float z = 0.0f;
    float groundHeight = 0.0f;
};

class CLandscapeGrid {
public:
    static constexpr float kDefaultHeight = 100.0f;
    // Grids are never larger than this along either axis.
    static constexpr int32_t kMaxSize = 513;

    // Empty; the tile size is read from "w_tileSize" now.
    CLandscapeGrid();

    // x, drawn height, z of the vertex; the coordinates must lie inside.
    Vector3 getVertex(int32_t col, int32_t row) const;
    LandscapeVertex& vertexAt(int32_t col, int32_t row);
    const LandscapeVertex& vertexAt(int32_t col, int32_t row) const;
    const Vector3& normalAt(int32_t col, int32_t row) const;
    // The normal of the vertex at (trunc(x / T), trunc(d / T)), d = -z;
    // (0, 1, 0) outside the grid.
    Vector3 getCellVector(float x, float d) const;
    // The height at (x, d = -z) on the plane of the cell's triangle holding
    // the point; the default height outside the grid (and, with checkBounds,
    // for any negative coordinate).
    float getHeight(float x, float d, bool useGround, bool checkBounds) const;
    // The drawn height at world (x, z): getHeight (x, -z) without the bounds
    // check, so a point a little left of the grid still finds its first cell.
    float heightAt(float x, float z) const;

    // Sizes the grid (rounded to 2^j + 1 with a margin of 60, at most 513,
    // unless exact) and flattens it at the default height. Normals untouched.
    bool create(int32_t requestedWidth, int32_t requestedHeight, bool exact);
    // Exact size, the heights row by row, then the normals. False, with the
    // grid unchanged, when a size is not 1 .. 513 or heights are missing.
    bool setHeights(int32_t newWidth, int32_t newHeight, const std::vector<float>& heights);
    void computeNormals();
    // The normals of a rectangle and a margin of two or three vertices; the
    // outer border of the grid is never touched here.
    void updateNormals(int32_t firstCol, int32_t firstRow, int32_t cols, int32_t rows);

    void setHeightDisc(int32_t centreRow, int32_t centreCol, int32_t radius, float newHeight);
    void raiseHeightDisc(int32_t centreCol, int32_t centreRow, int32_t radius, float delta);
    // Averages the disc's vertices with their neighbours, never above the
    // highest of them.
    void smooth(int32_t centreCol, int32_t centreRow, int32_t radius, bool weighted);
    // Heights base + scale * grey / 255 from a TGA; false, nothing changed,
    // when it does not load.
    bool loadHeightMap(const std::string& tgaPath, float base, float scale);

    // Width, height and the drawn heights row by row.
    bool save(MemoryBuffer& buffer) const;
    // The same back; false (logged with `source`), the grid unchanged, when
    // the sizes are not 1 .. 513 or the heights run past the data.
    bool load(MapDataReader& stream, const std::string& source);
    void clear();

    bool contains(int32_t col, int32_t row) const
    {
        return col >= 0 && row >= 0 && col < static_cast<int32_t>(width) && row < height;
    }
    size_t indexOf(int32_t col, int32_t row) const
    {
        return static_cast<size_t>(col) + static_cast<size_t>(row) * width;
    }
    float tile() const { return static_cast<float>(tileSize); }

    uint32_t width = 0;
    int32_t height = 0;
    std::vector<LandscapeVertex> vertices;
    std::vector<Vector3> normals;
    float defaultHeight = kDefaultHeight;
    int32_t tileSize = 2;

private:
    float heightOf(int32_t col, int32_t row, bool useGround) const;
    // Moves the drawn height to `value` and the ground height by the same amount.
    void moveHeight(LandscapeVertex& vertex, float value);
};

// "w_tileSize", 2 when it is not a positive number.
int32_t landscapeTileSize();
// The normal of triangle (A, B, C): (A - C) x (B - C), normalised.
Vector3 triangleNormal(const Vector3& a, const Vector3& b, const Vector3& c);
