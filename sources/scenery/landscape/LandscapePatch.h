// Drawable 16 x 16-cell pieces of the terrain. Each patch is an ordinary
// model instance of the renderer: a generated model with one subset (its
// welded 28-byte vertices and 1536 indices) and a copy of the landscape
// material, in the scene's visibility manager. A patch also owns the one
// water quad over the bounding rectangle of its underwater cells.
//
// The vertex keeps only the drawn height of a corner; the effect makes x and
// z from the grid column and row it carries. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/math/Frustum.h"
#include "foundation/math/Vector3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CLandscapeCellMap;
class CSceneManager;
struct IndexBlock;
struct LandscapeCell;

namespace Scene {
class Model;
class ModelInst;
struct ModelMaterial;
} // namespace Scene

constexpr int32_t kPatchCells = 16;
constexpr int32_t kPatchVertices = 4 * kPatchCells * kPatchCells; // 1024 before welding
constexpr int32_t kPatchIndices = 6 * kPatchCells * kPatchCells; // 1536
constexpr float kWaterLevel = 50.0f;

// The landscape vertex as the effect reads it, 28 bytes.
struct LandscapePackedVertex {
    float height; // POSITION0 (FLOAT1)
    int16_t normal[2]; // NORMAL0 (SHORT2): x and z * 32000
    uint32_t weights; // COLOR0: layer 1 in bits 24-31, 2 in 16-23, 3 in 8-15, 0 in 0-7
    uint32_t color; // COLOR1: the corner colour with the water-depth alpha
    uint8_t textureIds[4]; // TEXCOORD0 (UBYTE4): layers 0 .. 3
    int16_t grid[4]; // TEXCOORD1 (SHORT4): column, row, tile u, tile v
};
static_assert(sizeof(LandscapePackedVertex) == 28);

struct LandscapeWaterPatch {
    std::vector<const LandscapeCell*> cells; // the underwater cells, in cell order
    SharedPtr<Scene::Model> mesh;
    std::unique_ptr<Scene::ModelInst> instance;

    LandscapeWaterPatch();
    LandscapeWaterPatch(LandscapeWaterPatch&&) noexcept;
    LandscapeWaterPatch& operator=(LandscapeWaterPatch&&) noexcept;
    ~LandscapeWaterPatch();

    // One quad at y = 50 over the cells' bounding rectangle (nothing without
    // cells), its texture repeating every 8 cells.
    void build(const Scene::ModelMaterial& waterMaterial, IndexBlock* quadIndices, CSceneManager* scene);
    void release();
};

struct LandscapePatch {
    int32_t col = -1;
    int32_t row = -1;
    LandscapeWaterPatch water;
    int32_t alphaCap = 212;
    int32_t waterFloor = 0;
    // World box of the patch's corners; empty (min above max) until built.
    BoxRanges box { 100000.0f, -100000.0f, 100000.0f, -100000.0f, 100000.0f, -100000.0f };
    SharedPtr<Scene::Model> mesh;
    std::unique_ptr<Scene::ModelInst> instance;

    LandscapePatch();
    LandscapePatch(LandscapePatch&&) noexcept;
    LandscapePatch& operator=(LandscapePatch&&) noexcept;
    ~LandscapePatch();

    // Releases, then builds the patch at (patchCol, patchRow) from the cells;
    // every cell of it must exist. `waterMaterial` may be null (no water).
    void build(int32_t patchRow, int32_t patchCol, const CLandscapeCellMap& cells, int32_t vertexFormat,
        IndexBlock* quadIndices, const Scene::ModelMaterial& material, CSceneManager* scene,
        const Scene::ModelMaterial* waterMaterial, int32_t cap, int32_t floor);
    // Position (-1, -1), no water, the instance out of the scene, the mesh unregistered.
    void release();

    // The 1024 vertices of the cells and the box and sphere around them, as
    // build makes them before welding.
    void fillVertices(const CLandscapeCellMap& cells, int32_t patchRow, int32_t patchCol,
        std::array<LandscapePackedVertex, kPatchVertices>& vertices, BoxRanges& box, Vector3& centre,
        float& radius);
};

// Sorts the vertices by (column, row, u, v, texture ids), keeps the first of
// each key at the front in that order, and maps every old index to its
// kept vertex. Returns the number kept.
int32_t weldVertices(LandscapePackedVertex* vertices, uint16_t* remap);
// The corner colour with its alpha replaced by the water depth's (0 at or
// above the water, up to the cap, full at the floor height).
uint32_t waterDepthAlpha(int32_t alphaCap, int32_t waterFloor, float height, uint32_t color);
// Centre of the box and the distance from it to the maximum corner.
void boundingSphereOfBox(const BoxRanges& box, Vector3& centre, float& radius);
// A new empty model "CreatedResource<n>.lm" registered in the mesh container
// and flagged loaded; empty without a container.
SharedPtr<Scene::Model> createMeshResource();
// Grows the sphere (radius negative: none yet) to hold the point.
void growSphere(Vector3& centre, float& radius, const Vector3& point);
