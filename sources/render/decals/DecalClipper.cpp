/*
 * Cuts terrain triangles to a decal's outline. buildTerrainTriangles fills the clipper's terrain
 * list from a cell range of the grid. clip then keeps the input triangles that face the projection
 * direction and passes them through each plane in turn, alternating between the output list and
 * the clipper's own buffer. clipTriangle splits one triangle against one plane and keeps only the
 * negative side. The two lists belong to the clipper, so a second clip must not start while one is
 * running.
 */
#include "render/decals/DecalClipper.h"

#include "render/RenderMath.h"
#include "render/terrain/TerrainGrid.h"

namespace {

// Values within ±0.001 of a plane count as on it. The same band decides the facing test and
// whether a triangle is dropped or kept whole.
constexpr float kClipEpsilon = 0.001f;

Vector3 normalOf(const DecalVertex& v)
{
    return Vector3(v.normal[0], v.normal[1], v.normal[2]);
}

DecalVertex makeVertex(const Vector3& position, const Vector3& normal)
{
    // Zero-initialised, so the colour and the texture coordinates of every vertex made here are 0.
    DecalVertex v {};
    v.position[0] = position.x;
    v.position[1] = position.y;
    v.position[2] = position.z;
    v.normal[0] = normal.x;
    v.normal[1] = normal.y;
    v.normal[2] = normal.z;
    return v;
}

// Where the edge from a to b meets the plane, with the normal interpolated
// by the distance along the edge.
DecalVertex crossing(const DecalVertex& a, const DecalVertex& b, const D3DXPLANE& plane)
{
    const D3DXVECTOR3 pa = toD3DVector(positionOf(a));
    const D3DXVECTOR3 pb = toD3DVector(positionOf(b));
    D3DXVECTOR3 hit = pa;
    D3DXPlaneIntersectLine(&hit, &plane, &pa, &pb);
    const Vector3 point = fromD3DVector(hit);
    const float edge = (positionOf(b) - positionOf(a)).length();
    // t is the share of the edge's length from a to the hit. For example, a hit 1 unit along an
    // edge of 4 gives t = 0.25, so the normal is a's plus a quarter of the difference. A
    // zero-length edge takes a's normal unchanged.
    const float t = edge > 0.0f ? (point - positionOf(a)).length() / edge : 0.0f;
    return makeVertex(point, normalOf(a) + (normalOf(b) - normalOf(a)) * t);
}

bool facesProjection(const DecalVertex* triangle, const D3DXVECTOR3& direction)
{
    const D3DXVECTOR3 p0 = toD3DVector(positionOf(triangle[0]));
    const D3DXVECTOR3 p1 = toD3DVector(positionOf(triangle[1]));
    const D3DXVECTOR3 p2 = toD3DVector(positionOf(triangle[2]));
    D3DXPLANE plane;
    D3DXPlaneFromPoints(&plane, &p0, &p1, &p2);
    // The facing test uses the sign of the dot product of the triangle plane's normal with the
    // direction. The normal's side follows the winding of p0, p1, p2.
    return plane.a * direction.x + plane.b * direction.y + plane.c * direction.z > -kClipEpsilon;
}

} // namespace

DecalClipper::DecalClipper()
{
    m_terrain.reserve(kWorkingListReserve);
    m_clipBuffer.reserve(kWorkingListReserve);
}

void DecalClipper::buildTerrainTriangles(const TerrainGrid& grid, const TerrainCellRange& range)
{
    m_terrain.clear();
    // Each cell gives six vertices. The grid is read at column lastColumn + 1 and row lastRow + 1,
    // so those vertices must exist.
    m_terrain.reserve(static_cast<size_t>(range.rows()) * static_cast<size_t>(range.columns()) * 6);
    const auto vertex = [&grid](int32_t column, int32_t row) {
        return makeVertex(grid.position(column, row), grid.normal(column, row));
    };
    for (int32_t j = range.firstRow; j <= range.lastRow; ++j) {
        for (int32_t i = range.firstColumn; i <= range.lastColumn; ++i) {
            m_terrain.push_back(vertex(i, j));
            m_terrain.push_back(vertex(i, j + 1));
            m_terrain.push_back(vertex(i + 1, j + 1));
            m_terrain.push_back(vertex(i, j));
            m_terrain.push_back(vertex(i + 1, j + 1));
            m_terrain.push_back(vertex(i + 1, j));
        }
    }
}

void DecalClipper::clip(const DecalVertexList& input, const Vector3& direction,
    std::span<const D3DXPLANE> planes, DecalVertexList& output)
{
    output.clear();
    if (input.empty() || input.size() % 3 != 0) {
        return;
    }
    output.reserve(input.size());
    m_clipBuffer.reserve(input.size());
    const D3DXVECTOR3 d = toD3DVector(direction);
    for (size_t i = 0; i < input.size(); i += 3) {
        // Steps of 3: every triple is one triangle. The size check above guarantees whole triples.
        if (facesProjection(&input[i], d)) {
            output.insert(output.end(), input.begin() + static_cast<ptrdiff_t>(i),
                input.begin() + static_cast<ptrdiff_t>(i + 3));
        }
    }
    DecalVertexList* current = &output;
    DecalVertexList* other = &m_clipBuffer;
    for (const D3DXPLANE& plane : planes) {
        other->clear();
        for (size_t i = 0; i < current->size(); i += 3) {
            clipTriangle(&(*current)[i], plane, *other);
        }
        // After each plane, current holds the latest result. With three planes the result ends in
        // m_clipBuffer (output, buffer, output, buffer), so it is copied back below. With no
        // planes, output already holds the facing triangles.
        std::swap(current, other);
    }
    if (current != &output) {
        output = *current;
    }
}

void clipTriangle(const DecalVertex* triangle, const D3DXPLANE& plane, DecalVertexList& output)
{
    float s[3];
    for (int k = 0; k < 3; ++k) {
        const D3DXVECTOR3 p = toD3DVector(positionOf(triangle[k]));
        s[k] = D3DXPlaneDotCoord(&plane, &p);
    }
    // Indices of the smallest and largest plane values. On a tie they stay at 0.
    int max = 0;
    int min = 0;
    if (s[0] < s[1]) {
        max = 1;
    } else if (s[0] > s[1]) {
        min = 1;
    }
    if (s[2] > s[max]) {
        max = 2;
    } else if (s[2] < s[min]) {
        min = 2;
    }
    // Every vertex is on the positive side or within the band, so nothing of the triangle is kept.
    if (s[min] > -kClipEpsilon) {
        return;
    }
    if (s[max] < kClipEpsilon) {
        output.insert(output.end(), triangle, triangle + 3);
        return;
    }
    // From here the values differ, so min, mid and max are a permutation of 0, 1, 2.
    const int mid = 3 - min - max;
    // A permutation that moves exactly two indices is a swap, which would reverse the order min,
    // mid, max. The odd cases below emit their vertices in the opposite order to keep the
    // terrain's winding. Example: min 1, mid 2, max 0 moves all three indices, so it is a rotation
    // and counts as even.
    const bool odd = (min != 0) + (mid != 1) + (max != 2) == 2;
    const DecalVertex& pMin = triangle[min];
    const DecalVertex& pMid = triangle[mid];
    const DecalVertex& pMax = triangle[max];
    // Only the min vertex is negative, so one triangle results: min plus the two crossings on its
    // edges.
    if (s[mid] > 0.0f) {
        const DecalVertex x1 = crossing(pMin, pMid, plane);
        const DecalVertex x2 = crossing(pMin, pMax, plane);
        if (odd) {
            output.insert(output.end(), { x2, x1, pMin });
        } else {
            output.insert(output.end(), { x1, x2, pMin });
        }
        return;
    }
    // Min and mid are on the negative side, so a quad results: both of them plus the crossings
    // towards max, emitted as two triangles.
    const DecalVertex x1 = crossing(pMid, pMax, plane);
    const DecalVertex x2 = crossing(pMin, pMax, plane);
    if (odd) {
        output.insert(output.end(), { pMin, x2, pMid, pMid, x2, x1 });
    } else {
        output.insert(output.end(), { pMid, x2, pMin, pMid, x1, x2 });
    }
}
