/*
 * Builds and draws the passability overlay. buildMesh walks the visible terrain patches. For each
 * cell it finds the path node under the centre with nodeUnder and colours it with cellColour. It
 * writes two ground-hugging triangles into one process-wide buffer held by overlay(). Render_cam
 * rebuilds that buffer only when its cached camera or display word differ, then draws it in blocks
 * of kVerticesPerCall.
 */
#include "tactical/level/LandscapePathRO.h"

#include "foundation/profiler/Profiler.h"
#include "render/RenderMath.h"
#include "render/camera/CBaseCamera.h"
#include "render/drawqueue/RenderStats.h"
#include "render/state/CStateMgr.h"
#include "scenery/landscape/CLandscape.h"
#include "scenery/trees/CTreeContainer.h"
#include "tactical/level/CTacticLevel.h"
#include "world/CPathFindMap.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr D3DCOLOR kTranslucent = 0xAA000000u; // alpha 170
constexpr D3DCOLOR kRed = 0x00FF0000u;
constexpr D3DCOLOR kGreen = 0x0000FF00u;
constexpr D3DCOLOR kRedTint = 0x00EE0000u;
// Masks tested against each shown flag word: any bit of kRedBits adds full red, kGreenBits full
// green, kTintBits the red tint.
constexpr uint32_t kRedBits = 0x300u | 0xF0u | 0x6000u;
constexpr uint32_t kGreenBits = 0xF0000000u;
constexpr uint32_t kTintBits = 0x7000u;

// The one overlay mesh of the process and what it was built for.
struct OverlayMesh {
    // Room for kMaxVertices vertices of 16 bytes, allocated on first use and kept for the
    // process's life.
    std::unique_ptr<LandscapePathRO::Vertex[]> vertices;
    int32_t count = 0;
    int32_t builds = 0;
    Vector3 cameraPosition { 0.0f, 0.0f, 0.0f };
    // Position alone misses a camera turning in place and a new display
    // word: the view and the word are kept too.
    Matrix4 cameraView;
    int32_t display = 0;
    bool built = false;
};

OverlayMesh& overlay()
{
    static OverlayMesh mesh;
    if (!mesh.vertices) {
        mesh.vertices = std::make_unique<LandscapePathRO::Vertex[]>(LandscapePathRO::kMaxVertices);
    }
    return mesh;
}

// Column comes from x and row from negated z, since rows run toward negative z. With node width
// and depth 2, x 5 and z -3 give column 2, row 1. Null for an empty map or a point outside it.
const AI::Path::PathNode* nodeUnder(const AI::Path::CPathFindMap* map, float x, float z)
{
    if (map == nullptr || map->getWidth() <= 0 || map->getHeight() <= 0) {
        return nullptr;
    }
    const float colF = std::trunc(x / map->getNodeWidth());
    const float rowF = std::trunc(-z / map->getNodeDepth());
    // Also refuses NaN and values past the int range.
    if (!(colF >= 0.0f && rowF >= 0.0f && colF < static_cast<float>(map->getWidth())
            && rowF < static_cast<float>(map->getHeight()))) {
        return nullptr;
    }
    return map->getNode(static_cast<int32_t>(colF), static_cast<int32_t>(rowF));
}

} // namespace

LandscapePathRO::LandscapePathRO(CSceneManager* sceneManager)
    : CRenderObject(kKind, sceneManager)
{
}

LandscapePathRO::~LandscapePathRO() = default;

// A function-local static returned by reference, so callers set it directly and every overlay
// object sees the same value.
int32_t& LandscapePathRO::displayWord()
{
    static int32_t word = 0;
    return word;
}

D3DCOLOR LandscapePathRO::cellColour(const AI::Path::PathNode* node, int32_t display)
{
    if (node == nullptr) {
        return kTranslucent;
    }
    // The node's value times 20 goes into the low byte: a value of 3 adds 60. Each flag word whose
    // display bit is set ORs in the word shifted left one bit, plus full red, green or tint when
    // it shares any bit with the matching mask.
    D3DCOLOR colour = kTranslucent | static_cast<uint32_t>(node->value) * 20u;
    for (int32_t word = 0; word < 3; ++word) {
        if ((display & (1 << word)) == 0) {
            continue;
        }
        const uint32_t w = node->flags[word];
        colour |= w * 2u;
        if ((w & kRedBits) != 0) {
            colour |= kRed;
        }
        if ((w & kGreenBits) != 0) {
            colour |= kGreen;
        }
        if ((w & kTintBits) != 0) {
            colour |= kRedTint;
        }
    }
    return colour;
}

int32_t LandscapePathRO::buildMesh(
    const CBaseCamera& camera, const CLandscape* land, const AI::Path::CPathFindMap* pathMap, int32_t display)
{
    OverlayMesh& mesh = overlay();
    // Every call counts as a build and clears the count first, so a build without terrain leaves
    // an empty mesh.
    ++mesh.builds;
    mesh.count = 0;
    if (land == nullptr || !land->grid) {
        return 0;
    }
    const CLandscapeGrid& grid = *land->grid;
    const float cellWidth = grid.tile();
    const float cellDepth = grid.tile();
    const float step = 0.0625f; // a cell is a sixteenth of its patch
    int32_t used = 0;
    // Only patches with a column and a box in the frustum take a slot. used counts the slots
    // taken, so skipped patches leave no gap.
    for (const LandscapePatch& patch : land->patches) {
        if (patch.col < 0 || !isBoxInFrustum(patch.box, camera.getFrustum())) {
            continue;
        }
        const float patchWidth = cellWidth * static_cast<float>(kPatchCells);
        const float patchDepth = cellDepth * static_cast<float>(kPatchCells);
        const float px = static_cast<float>(patch.col) * patchWidth;
        const float pz = static_cast<float>(patch.row) * patchDepth;
        for (int32_t j = 0; j < kPatchCells; ++j) {
            for (int32_t i = 0; i < kPatchCells; ++i) {
                // A slot holds 256 cells of 6 vertices, 1536 in all, which equals
                // kVerticesPerCall. Cells past kMaxVertices are dropped: slot 130 starts at
                // 199680, only its first 53 cells fit, and count ends at 199998.
                const int32_t first = 6 * (256 * used + 16 * j + i);
                if (first + 5 >= kMaxVertices) {
                    continue;
                }
                const float x0 = px + patchWidth * step * static_cast<float>(i);
                const float x1 = px + patchWidth * step * static_cast<float>(i + 1);
                const float z0 = -(pz + patchDepth * step * static_cast<float>(j));
                const float z1 = -(pz + patchDepth * step * static_cast<float>(j + 1));
                const D3DCOLOR colour
                    = cellColour(nodeUnder(pathMap, (x0 + x1) * 0.5f, (z0 + z1) * 0.5f), display);
                // Two triangles per cell, each corner lifted to the ground height at that point.
                const float xs[6] = { x0, x1, x1, x0, x1, x0 };
                const float zs[6] = { z0, z0, z1, z0, z1, z1 };
                Vertex* out = &mesh.vertices[static_cast<size_t>(first)];
                for (int32_t v = 0; v < 6; ++v) {
                    out[v] = Vertex { xs[v], treeGroundHeight(grid, xs[v], zs[v]), zs[v], colour };
                }
                mesh.count = std::max(mesh.count, first + 6);
            }
        }
        ++used;
    }
    return mesh.count;
}

const LandscapePathRO::Vertex* LandscapePathRO::meshVertices()
{
    return overlay().vertices.get();
}

int32_t LandscapePathRO::meshVertexCount()
{
    return overlay().count;
}

int32_t LandscapePathRO::meshBuilds()
{
    return overlay().builds;
}

void LandscapePathRO::Render_cam(CBaseCamera* camera)
{
    PROFILE_SCOPE("LandscapePathRO::Render");
    const int32_t display = displayWord();
    IDirect3DDevice9* device = CStateMgr::cacheDevice();
    // No flag word chosen, no camera or no device: nothing is rebuilt or drawn.
    if ((display & kShowMask) == 0 || camera == nullptr || device == nullptr) {
        return;
    }
    OverlayMesh& mesh = overlay();
    const Vector3& position = camera->getPosition();
    // Exact float comparison, so any movement or turn of the camera rebuilds the mesh.
    if (!mesh.built || position.x != mesh.cameraPosition.x || position.y != mesh.cameraPosition.y
        || position.z != mesh.cameraPosition.z || !(camera->getView() == mesh.cameraView)
        || display != mesh.display) {
        CTacticLevel* level = CTacticLevel::getInstance();
        buildMesh(
            *camera, CLandscape::getInstance(), level != nullptr ? &level->getPathMap() : nullptr, display);
        mesh.cameraPosition = position;
        mesh.cameraView = camera->getView();
        mesh.display = display;
        mesh.built = true;
    }

    // Depth off draws the skin over the ground it lies on, blending lets alpha 170 show the ground
    // through, and no culling shows both windings.
    CStateMgr::setRenderState(D3DRS_ZENABLE, FALSE);
    CStateMgr::setRenderState(D3DRS_ZWRITEENABLE, FALSE);
    CStateMgr::setRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    CStateMgr::setRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    CStateMgr::setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    CStateMgr::setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    CStateMgr::setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The fixed-function path draws in the camera's view.
    const D3DXMATRIX projection = toD3DMatrix(camera->getProjection());
    const D3DXMATRIX view = toD3DMatrix(camera->getView());
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_VIEW, &view);
    CStateMgr::setWorldIdentity();
    device->SetTexture(0, nullptr);
    // Colour and alpha come from the vertices alone: an empty stage would
    // otherwise read as opaque white and the skin hide the ground.
    CStateMgr::setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    CStateMgr::setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    CStateMgr::setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    CStateMgr::setTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    CStateMgr::setTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetFVF(kFVF);
    // Integer division drops a partly filled last block: a count of 199998 gives 130 calls,
    // covering 199680 vertices.
    const int32_t calls = mesh.count / kVerticesPerCall;
    for (int32_t call = 0; call < calls; ++call) {
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, kTrianglesPerCall,
            &mesh.vertices[static_cast<size_t>(call) * kVerticesPerCall], sizeof(Vertex));
    }
    sceneDrawCounters().fromMemory += calls;
}
