// Cutting the terrain to a decal's outline: the terrain's triangles of a
// cell range are clipped against planes, each keeping the side where its
// value is negative, after the triangles that face away from the projection
// are dropped. The resulting triangles keep the winding of the terrain's.
//
// The clipper owns the two working lists (reserved once for 100000
// vertices each, so ordinary decals never reallocate) and is therefore not
// reentrant. Main thread only.
#pragma once

#include "foundation/math/Vector3.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/mesh/Mesh.h"

#include <span>
#include <vector>

struct TerrainCellRange;
struct TerrainGrid;

// A decal vertex is the static mesh vertex: position, normal, ARGB colour,
// u, v (36 bytes, FVF 0x152).
using DecalVertex = MeshVertex;
using DecalVertexList = std::vector<DecalVertex>;

constexpr DWORD kDecalVertexFVF = kMeshVertexFVF;

inline Vector3 positionOf(const DecalVertex& v)
{
    return Vector3(v.position[0], v.position[1], v.position[2]);
}

class DecalClipper {
public:
    static constexpr size_t kWorkingListReserve = 100000;

    DecalClipper();

    // The terrain list emptied and filled with two triangles per cell of the
    // range, rows in order and columns within them: (V(i, j), V(i, j+1),
    // V(i+1, j+1)) and (V(i, j), V(i+1, j+1), V(i+1, j)), with the grid's
    // positions and normals (colour and texture coordinates 0).
    void buildTerrainTriangles(const TerrainGrid& grid, const TerrainCellRange& range);
    const DecalVertexList& terrainTriangles() const { return m_terrain; }

    // The input's triangles that face the projection (their plane's normal
    // against `direction` above -0.001), clipped by each plane in turn, into
    // `output` (emptied first). Nothing for an input that is empty or not a
    // whole number of triangles.
    void clip(const DecalVertexList& input, const Vector3& direction, std::span<const D3DXPLANE> planes,
        DecalVertexList& output);

private:
    DecalVertexList m_terrain;
    DecalVertexList m_clipBuffer;
};

// One triangle against one plane, the result appended to `output`: dropped
// when its smallest value is above -0.001, kept whole when its largest is
// below 0.001, else split into one or two triangles of the same winding
// whose crossing points carry position and interpolated normal only.
void clipTriangle(const DecalVertex* triangle, const D3DXPLANE& plane, DecalVertexList& output);
