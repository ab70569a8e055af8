// LandscapePathRO: the editor's overlay of the battle's passability grid, a
// translucent skin over the terrain with one quad per cell of every patch in
// view, coloured by the path node under the cell's centre. The display word
// chooses which of a node's three flag words show (bits 1, 2, 4); with none
// of them set nothing is drawn.
//
// The mesh is shared by the whole process and kept between frames: it is
// built again only when the display word changes or the camera moves or
// turns, so a still camera costs the draw calls alone. Main thread only.
#pragma once

#include "render/objects/CRenderObject.h"

#include "foundation/math/Matrix4.h"
#include "foundation/math/Vector3.h"

#include <cstdint>

class CLandscape;

namespace AI::Path {
class CPathFindMap;
struct PathNode;
} // namespace AI::Path

class LandscapePathRO : public CRenderObject {
public:
    static constexpr int32_t kKind = 9;
    static constexpr int32_t kMaxVertices = 200000;
    static constexpr int32_t kTrianglesPerCall = 512;
    static constexpr int32_t kVerticesPerCall = 3 * kTrianglesPerCall;
    static constexpr int32_t kShowMask = 1 | 2 | 4;

    struct Vertex {
        float x, y, z;
        D3DCOLOR colour;
    };
    static_assert(sizeof(Vertex) == 16);
    static constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

    explicit LandscapePathRO(CSceneManager* sceneManager);
    ~LandscapePathRO() override;

    // Builds the mesh again when needed and draws its complete patches.
    void Render_cam(CBaseCamera* camera) override;
    HRESULT onResetDevice(IDirect3DDevice9*) override { return 0; }
    HRESULT onLostDevice() override { return 0; }

    // Which flag words show: bit 1 the first, 2 the second, 4 the third.
    static int32_t& displayWord();
    // The colour of a cell over the node (null: no node there).
    static D3DCOLOR cellColour(const AI::Path::PathNode* node, int32_t display);
    // Fills the shared mesh with the cells of the patches the camera sees;
    // returns the number of vertices written. No terrain: none.
    static int32_t buildMesh(const CBaseCamera& camera, const CLandscape* land,
        const AI::Path::CPathFindMap* pathMap, int32_t display);

    static const Vertex* meshVertices();
    static int32_t meshVertexCount();
    // How often the mesh was built since the process began.
    static int32_t meshBuilds();
};
