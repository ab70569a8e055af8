/*
 * Builds the drawn terrain in patches of kPatchCells x kPatchCells cells. build packs each cell's
 * four corners, welds corners with equal grid and texture keys, writes six indices per cell
 * through the weld remap and gives the blocks to a model registered under a generated name, whose
 * instance enters the scene's visibility manager. Cells with a corner below the water level get
 * one flat quad in a separate water model that shares the landscape's quad indices. A rebuild
 * keeps the model and instance and renews the blocks; release drops both models.
 */
#include "scenery/landscape/LandscapePatch.h"

#include "render/buffers/VertexPools.h"
#include "render/mesh/MeshContainer.h"
#include "render/model/Model.h"
#include "render/model/ModelInst.h"
#include "render/octree/LOctree.h"
#include "render/scene/CSceneManager.h"
#include "scenery/landscape/CLandscapeCellMap.h"
#include "scenery/landscape/CLandscapeGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// One texture repeat every eight cells: a quad 16 cells wide runs u from 0 to 2.
constexpr float kWaterTexturePerCell = 0.125f;

// The names of the models made here start with this.
constexpr const char* kGeneratedPrefix = "CreatedResource";

// A model made in memory: loaded as soon as it is registered, and again
// whenever it is filled anew.
class GeneratedModel : public Scene::Model {
public:
    explicit GeneratedModel(const std::string& name)
        : Scene::Model(name)
    {
        setLoaded(true);
    }
    // Called after each fill, because a rebuild unloads the model first.
    void markLoaded() { setLoaded(true); }
};

// The weld key as one sortable record: column, row, u and v compared as
// signed 16-bit numbers (biased into one unsigned word, column first), then
// the four id bytes as one signed little-endian 32-bit number (biased), then
// the index so equal keys keep their cell order.
struct WeldKey {
    uint64_t grid;
    uint32_t ids;
    uint16_t index;

    bool operator<(const WeldKey& o) const
    {
        if (grid != o.grid) {
            return grid < o.grid;
        }
        if (ids != o.ids) {
            return ids < o.ids;
        }
        return index < o.index;
    }
    bool sameKey(const WeldKey& o) const { return grid == o.grid && ids == o.ids; }
};

WeldKey keyOf(const LandscapePackedVertex& v, uint16_t index)
{
    // Flipping the top bit maps -32768 .. 32767 onto 0 .. 65535 in order (-1 becomes 0x7FFF, 0
    // becomes 0x8000), so the unsigned word compares like the signed fields.
    auto biased = [](int16_t value) { return static_cast<uint64_t>(static_cast<uint16_t>(value) ^ 0x8000u); };
    int32_t ids = 0;
    std::memcpy(&ids, v.textureIds, sizeof ids);
    return WeldKey { biased(v.grid[0]) << 48 | biased(v.grid[1]) << 32 | biased(v.grid[2]) << 16
            | biased(v.grid[3]),
        static_cast<uint32_t>(ids) ^ 0x80000000u, index };
}

uint32_t weightByte(float weight)
{
    // 0.5 gives 127.5, rounded to 128.
    return static_cast<uint32_t>(std::lround(std::clamp(weight, 0.0f, 1.0f) * 255.0f));
}

int16_t packNormal(float component)
{
    // The range is -32000 .. 32000, truncated toward zero: 0.70711 gives 22627.
    return static_cast<int16_t>(std::clamp(component, -1.0f, 1.0f) * 32000.0f);
}

void extendBox(BoxRanges& box, const Vector3& p)
{
    box.x0 = std::min(box.x0, p.x);
    box.x1 = std::max(box.x1, p.x);
    box.y0 = std::min(box.y0, p.y);
    box.y1 = std::max(box.y1, p.y);
    box.z0 = std::min(box.z0, p.z);
    box.z1 = std::max(box.z1, p.z);
}

// The model gets one triangle-list subset over the blocks (taking over the
// caller's references) with a copy of the material.
void setSingleSubset(Scene::Model& model, VertexBlock* vertices, IndexBlock* indices, int32_t startIndex,
    int32_t triangles, const Scene::ModelMaterial& material)
{
    model.materials[0] = material;
    model.materialCount = 1;
    Scene::ModelSubset& subset = model.subsets[0];
    subset.name = "landscape";
    subset.materialIndex = 0;
    subset.skinningMode = -1;
    subset.geometry.clear();
    subset.geometry.primitiveKind = 3;
    subset.geometry.setIndexBlock(indices);
    subset.geometry.addStream(vertices);
    releaseVertexBlock(vertices);
    subset.geometry.startIndex = startIndex;
    subset.geometry.primitiveCount = triangles;
    subset.geometry.minVertexIndex = 0;
    model.subsetCount = 1;
}

// Puts the model on the instance with the sphere and enters the scene's visibility manager.
void placeInstance(std::unique_ptr<Scene::ModelInst>& instance, const SharedPtr<Scene::Model>& model,
    CSceneManager* scene, const Vector3& centre, float radius)
{
    if (instance == nullptr) {
        instance = std::make_unique<Scene::ModelInst>(scene);
    }
    instance->setModel(model->getName());
    instance->centre = centre;
    instance->radius = radius;
    if (Scene::VisibiltyMgr* visibility = scene != nullptr ? scene->getVisibilityManager() : nullptr) {
        visibility->insert(instance.get());
    }
}

void leaveVisibility(Scene::ModelInst& instance)
{
    if (instance.node != nullptr) {
        if (CSceneManager* scene = instance.getSceneManager()) {
            if (Scene::VisibiltyMgr* visibility = scene->getVisibilityManager()) {
                visibility->remove(&instance);
            }
        }
    }
}

void releaseInstance(std::unique_ptr<Scene::ModelInst>& instance, SharedPtr<Scene::Model>& mesh)
{
    if (instance != nullptr) {
        leaveVisibility(*instance);
        instance->release();
    }
    if (mesh) {
        if (MeshContainer* container = MeshContainer::getInstance()) {
            container->unregisterResource(mesh);
        }
        // A null mesh makes the next build take the fresh-model path.
        mesh = SharedPtr<Scene::Model>();
    }
}

} // namespace

// Alpha grows with depth below kWaterLevel, reaching 255 at waterFloor and staying there below it,
// then the cap applies; points at or above the water get 0. With the floor 10 below the water
// level, a point 5 below gives 127.5, truncated to 127, or 100 under a cap of 100. A floor level
// with the water leaves alpha 0, and a floor above it gives a negative alpha that clamps to 0; the
// RGB bytes are kept.
uint32_t waterDepthAlpha(int32_t alphaCap, int32_t waterFloor, float height, uint32_t color)
{
    int32_t alpha = 0;
    if (height < kWaterLevel) {
        const float depthRange = kWaterLevel - static_cast<float>(waterFloor);
        if (std::fabs(depthRange) > 0.0001f) {
            alpha = static_cast<int32_t>(std::min((kWaterLevel - height) / depthRange * 255.0f, 255.0f));
        }
    }
    const auto a = static_cast<uint32_t>(std::clamp(std::min(alpha, alphaCap), 0, 255));
    return a << 24 | (color & 0xFFFFFFu);
}

void boundingSphereOfBox(const BoxRanges& box, Vector3& centre, float& radius)
{
    // The sphere reaches the box's far corner: half the box diagonal.
    centre = Vector3((box.x0 + box.x1) * 0.5f, (box.y0 + box.y1) * 0.5f, (box.z0 + box.z1) * 0.5f);
    radius = (Vector3(box.x1, box.y1, box.z1) - centre).length();
}

// A negative radius marks an empty sphere. A point outside moves the centre toward it and grows
// the radius by half the gap: centre 0, radius 1 and a point at x = 5 give centre 2 and radius 3,
// covering -1 .. 5.
void growSphere(Vector3& centre, float& radius, const Vector3& point)
{
    if (radius < 0.0f) {
        centre = point;
        radius = 0.0f;
        return;
    }
    const Vector3 d = point - centre;
    const float length = d.length();
    if (length > radius) {
        centre += d * (0.5f * (1.0f - radius / length));
        radius += 0.5f * (length - radius);
    }
}

SharedPtr<Scene::Model> createMeshResource()
{
    // The counter is never reset, so names run CreatedResource0.lm, CreatedResource1.lm and so on;
    // it advances only once a container exists.
    static int32_t creations = 0;
    MeshContainer* container = MeshContainer::getInstance();
    if (container == nullptr) {
        return SharedPtr<Scene::Model>();
    }
    const std::string name = kGeneratedPrefix + std::to_string(creations++) + ".lm";
    SharedPtr<Scene::Model> model(new GeneratedModel(name));
    container->addResource(model, name);
    return model;
}

namespace {

// Sorts the keys of one patch. Its corners lie on at most 17 x 17 grid
// points, so a counting pass by (column, row) leaves only the few keys of
// one point (a vertex is shared by at most four cells) to order; keys
// spread wider than that take the general sort.
void sortWeldKeys(std::array<WeldKey, kPatchVertices>& keys, const LandscapePackedVertex* vertices)
{
    constexpr int32_t kSide = kPatchCells + 1;
    int32_t col0 = vertices[0].grid[0];
    int32_t row0 = vertices[0].grid[1];
    int32_t col1 = col0;
    int32_t row1 = row0;
    for (int32_t i = 1; i < kPatchVertices; ++i) {
        col0 = std::min<int32_t>(col0, vertices[i].grid[0]);
        col1 = std::max<int32_t>(col1, vertices[i].grid[0]);
        row0 = std::min<int32_t>(row0, vertices[i].grid[1]);
        row1 = std::max<int32_t>(row1, vertices[i].grid[1]);
    }
    // Buckets are laid out column by column, so their order matches the key's column-then-row
    // order.
    if (col1 - col0 >= kSide || row1 - row0 >= kSide) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    std::array<uint16_t, kSide * kSide + 1> start {};
    std::array<uint16_t, kPatchVertices> point;
    for (int32_t i = 0; i < kPatchVertices; ++i) {
        point[static_cast<size_t>(i)]
            = static_cast<uint16_t>((vertices[i].grid[0] - col0) * kSide + (vertices[i].grid[1] - row0));
        // Counts go one slot up, so the running sum below leaves each bucket's start: counts 1 and
        // 2 for buckets 0 and 1 give starts 0, 1, 3.
        ++start[point[static_cast<size_t>(i)] + 1u];
    }
    for (size_t b = 1; b < start.size(); ++b) {
        start[b] = static_cast<uint16_t>(start[b] + start[b - 1]);
    }
    std::array<WeldKey, kPatchVertices> sorted;
    std::array<uint16_t, kSide * kSide> fill;
    std::copy_n(start.begin(), fill.size(), fill.begin());
    // Keys are made in index order: each point's keys arrive in that order.
    for (size_t i = 0; i < keys.size(); ++i) {
        // Each key goes to its bucket's next free slot, in index order.
        sorted[fill[point[i]]++] = keys[i];
    }
    for (size_t b = 0; b + 1 < start.size(); ++b) {
        WeldKey* first = &sorted[start[b]];
        WeldKey* last = sorted.data() + start[b + 1];
        for (WeldKey* k = first + 1; k < last; ++k) {
            // Within a bucket column and row agree already; this orders by u, v, the ids and the
            // index.
            for (WeldKey* j = k; j > first && *j < *(j - 1); --j) {
                std::swap(*j, *(j - 1));
            }
        }
    }
    keys = sorted;
}

} // namespace

// Corners collapse only when column, row, u, v and the four texture ids all agree; height, normal,
// weights and colour are not compared, and the lowest index of a run is kept. remap sends every
// original index to its slot in the compacted array, and the count of distinct vertices is
// returned.
int32_t weldVertices(LandscapePackedVertex* vertices, uint16_t* remap)
{
    std::array<WeldKey, kPatchVertices> keys;
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i] = keyOf(vertices[i], static_cast<uint16_t>(i));
    }
    sortWeldKeys(keys, vertices);
    std::array<LandscapePackedVertex, kPatchVertices> unique;
    int32_t count = 0;
    for (size_t k = 0; k < keys.size(); ++k) {
        if (count == 0 || !keys[k].sameKey(keys[k - 1])) {
            unique[static_cast<size_t>(count++)] = vertices[keys[k].index];
        }
        remap[keys[k].index] = static_cast<uint16_t>(count - 1);
    }
    std::copy_n(unique.begin(), count, vertices);
    return count;
}

LandscapeWaterPatch::LandscapeWaterPatch() = default;
LandscapeWaterPatch::LandscapeWaterPatch(LandscapeWaterPatch&&) noexcept = default;
LandscapeWaterPatch& LandscapeWaterPatch::operator=(LandscapeWaterPatch&&) noexcept = default;

LandscapeWaterPatch::~LandscapeWaterPatch()
{
    release();
}

LandscapePatch::LandscapePatch() = default;
LandscapePatch::LandscapePatch(LandscapePatch&&) noexcept = default;
LandscapePatch& LandscapePatch::operator=(LandscapePatch&&) noexcept = default;

LandscapePatch::~LandscapePatch()
{
    release();
}

void LandscapePatch::release()
{
    // Column and row -1 mark a patch that holds nothing.
    col = -1;
    row = -1;
    // An inverted box, so the first extendBox sets every bound.
    box = BoxRanges { 100000.0f, -100000.0f, 100000.0f, -100000.0f, 100000.0f, -100000.0f };
    water.release();
    releaseInstance(instance, mesh);
}

void LandscapePatch::fillVertices(const CLandscapeCellMap& cells, int32_t patchRow, int32_t patchCol,
    std::array<LandscapePackedVertex, kPatchVertices>& vertices, BoxRanges& box, Vector3& centre,
    float& radius)
{
    box = BoxRanges { 100000.0f, -100000.0f, 100000.0f, -100000.0f, 100000.0f, -100000.0f };
    centre = Vector3(0.0f, 0.0f, 0.0f);
    radius = -1.0f;
    water.cells.clear();
    // Vertex order (col, row), (col, row + 1), (col + 1, row + 1), (col + 1, row): cell corners 0, 2, 3, 1.
    constexpr std::array<size_t, 4> kCorners = { 0, 2, 3, 1 };
    constexpr std::array<int16_t, 4> kDu = { 0, 0, 1, 1 };
    constexpr std::array<int16_t, 4> kDv = { 0, 1, 1, 0 };
    for (int32_t u = 0; u < kPatchCells; ++u) {
        for (int32_t v = 0; v < kPatchCells; ++v) {
            // u runs over rows and v over columns: patch cell (v, u) has its four vertices from 4
            // * (kPatchCells * u + v).
            const int32_t cellCol = kPatchCells * patchCol + v;
            const int32_t cellRow = kPatchCells * patchRow + u;
            const LandscapeCell& cell = cells.cellAt(cellCol, cellRow);
            // Cells with any corner below the water level are listed for the water quad that build
            // makes next.
            if (std::any_of(cell.positions.begin(), cell.positions.end(),
                    [](const Vector3& p) { return p.y < kWaterLevel; })) {
                water.cells.push_back(&cell);
            }
            const size_t first = static_cast<size_t>(4 * (kPatchCells * u + v));
            for (size_t k = 0; k < 4; ++k) {
                const size_t corner = kCorners[k];
                LandscapePackedVertex& out = vertices[first + k];
                out.height = cell.positions[corner].y;
                out.normal[0] = packNormal(cell.normals[corner].x);
                // Only the x and z components are stored.
                out.normal[1] = packNormal(cell.normals[corner].z);
                // Layer 1 goes in the top byte, then 2 and 3, layer 0 in the low byte: weights
                // 0.5, 0.25, 0, 0.25 for layers 0 to 3 give 0x40004080.
                out.weights = weightByte(cell.layers[1].weights[corner]) << 24
                    | weightByte(cell.layers[2].weights[corner]) << 16
                    | weightByte(cell.layers[3].weights[corner]) << 8
                    | weightByte(cell.layers[0].weights[corner]);
                out.color
                    = waterDepthAlpha(alphaCap, waterFloor, cell.positions[corner].y, cell.colors[corner]);
                for (size_t l = 0; l < 4; ++l) {
                    out.textureIds[l] = static_cast<uint8_t>(cell.layers[l].textureId);
                }
                out.grid[0] = static_cast<int16_t>(cellCol + kDu[k]);
                out.grid[1] = static_cast<int16_t>(cellRow + kDv[k]);
                // u and v restart every four cells, so the corners on a column that is a multiple
                // of 4 stay unwelded: the left cell's u there is 4 and the right cell's 0.
                out.grid[2] = static_cast<int16_t>(cellCol % 4 + kDu[k]);
                out.grid[3] = static_cast<int16_t>(cellRow % 4 + kDv[k]);
                extendBox(box, cell.positions[corner]);
            }
            // growSphere's result depends on the order of points; the corners go in 0, 3, 2, 1
            // order.
            for (size_t corner : { 0u, 3u, 2u, 1u }) {
                growSphere(centre, radius, cell.positions[corner]);
            }
        }
    }
}

void LandscapePatch::build(int32_t patchRow, int32_t patchCol, const CLandscapeCellMap& cells,
    int32_t vertexFormat, IndexBlock* quadIndices, const Scene::ModelMaterial& material, CSceneManager* scene,
    const Scene::ModelMaterial* waterMaterial, int32_t cap, int32_t floor)
{
    // A patch built before keeps its model, its registration in the mesh
    // container and its instance: an edit renews only the blocks.
    const bool rebuild = mesh && instance != nullptr && mesh->getName().rfind(kGeneratedPrefix, 0) == 0;
    if (rebuild) {
        leaveVisibility(*instance);
        // The water model is dropped and made anew even on a rebuild.
        water.release();
        mesh->unload();
    } else {
        release();
    }
    col = patchCol;
    row = patchRow;
    alphaCap = cap;
    waterFloor = floor;

    std::array<LandscapePackedVertex, kPatchVertices> vertices;
    Vector3 centre;
    float radius = -1.0f;
    // This also refills water.cells, which water.build reads at the end.
    fillVertices(cells, patchRow, patchCol, vertices, box, centre, radius);
    std::array<uint16_t, kPatchVertices> remap {};
    const int32_t unique = weldVertices(vertices.data(), remap.data());

    IndexBlock* indices = allocIndexBlock(kPatchIndices);
    auto* target = indices != nullptr ? static_cast<uint16_t*>(lockIndexBlock(indices)) : nullptr;
    if (target == nullptr) {
        if (indices != nullptr) {
            releaseIndexBlock(indices);
        }
        // A failure drops the model and instance too, even on a rebuild, so the next build starts
        // from a new model.
        release();
        return;
    }
    // Triangles (0, 1, 2) and (0, 2, 3) split each cell along the diagonal from (col, row) to (col
    // + 1, row + 1), the split the grid uses.
    for (int32_t c = 0; c < kPatchCells * kPatchCells; ++c) {
        // Corners (col, row), (col, row + 1), (col + 1, row + 1), (col + 1, row).
        const uint16_t* k = &remap[static_cast<size_t>(4 * c)];
        const uint16_t six[6] = { k[0], k[1], k[2], k[0], k[2], k[3] };
        std::copy_n(six, 6, target + 6 * c);
    }
    unlockIndexBlock(indices);
    // Only the welded vertices go into the block; the indices above already point at them.
    VertexBlock* block = makeVertexBlock(vertexFormat, static_cast<uint32_t>(unique), vertices.data(),
        static_cast<uint32_t>(sizeof(LandscapePackedVertex)) * static_cast<uint32_t>(unique));
    if (!rebuild) {
        mesh = createMeshResource();
    }
    if (block == nullptr || !mesh) {
        releaseIndexBlock(indices);
        if (block != nullptr) {
            releaseVertexBlock(block);
        }
        release();
        return;
    }
    setSingleSubset(*mesh, block, indices, 0, kPatchIndices / 3, material);
    mesh->box = box;
    static_cast<GeneratedModel&>(*mesh).markLoaded();
    placeInstance(instance, mesh, scene, centre, radius);
    if (waterMaterial != nullptr) {
        water.build(*waterMaterial, quadIndices, scene);
    }
}

void LandscapeWaterPatch::build(
    const Scene::ModelMaterial& waterMaterial, IndexBlock* quadIndices, CSceneManager* scene)
{
    // With no cells below water the water model stays released, since build dropped it beforehand.
    if (cells.empty() || quadIndices == nullptr) {
        return;
    }
    // One quad covers the rectangle around all listed cells, dry cells inside it included: cells
    // (3, 2) and (5, 4) give x from 3T to 6T and z from -2T to -5T.
    uint32_t c0 = cells.front()->col;
    uint32_t c1 = c0;
    uint32_t r0 = cells.front()->row;
    uint32_t r1 = r0;
    for (const LandscapeCell* cell : cells) {
        c0 = std::min(c0, cell->col);
        c1 = std::max(c1, cell->col);
        r0 = std::min(r0, cell->row);
        r1 = std::max(r1, cell->row);
    }
    const float t = static_cast<float>(landscapeTileSize());
    const auto cols = static_cast<float>(c1 + 1 - c0);
    const auto rows = static_cast<float>(r1 + 1 - r0);
    const float x0 = static_cast<float>(c0) * t;
    const float x1 = (static_cast<float>(c0) + cols) * t;
    const float z0 = -static_cast<float>(r0) * t;
    const float z1 = -(static_cast<float>(r0) + rows) * t;
    struct WaterVertex {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    static_assert(sizeof(WaterVertex) == 24);
    const float us = cols * kWaterTexturePerCell;
    const float vs = rows * kWaterTexturePerCell;
    const WaterVertex quad[4] = {
        { x0, kWaterLevel, z0, 0xFFFFFFFFu, 0.0f, 0.0f },
        { x0, kWaterLevel, z1, 0xFFFFFFFFu, 0.0f, vs },
        { x1, kWaterLevel, z1, 0xFFFFFFFFu, us, vs },
        { x1, kWaterLevel, z0, 0xFFFFFFFFu, us, 0.0f },
    };
    // The block first: a mesh made before it would stay registered, unused,
    // when the pools refuse it.
    VertexBlock* block = makeVertexBlock(builtinVertexFormat(0), 4, quad, sizeof quad);
    if (block == nullptr) {
        return;
    }
    SharedPtr<Scene::Model> made = createMeshResource();
    if (!made) {
        releaseVertexBlock(block);
        return;
    }
    // An earlier water model is dropped only once the new block and model exist.
    releaseInstance(instance, mesh);
    mesh = made;
    // The water shares the landscape's quad indices: one more reference for this binding.
    ++quadIndices->references;
    setSingleSubset(*mesh, block, quadIndices, 0, 2, waterMaterial);
    // z grows to the north, so z1, the farther row, is the minimum.
    const BoxRanges box { x0, x1, kWaterLevel, kWaterLevel, z1, z0 };
    mesh->box = box;
    Vector3 centre;
    float radius = 0.0f;
    boundingSphereOfBox(box, centre, radius);
    placeInstance(instance, mesh, scene, centre, radius);
}

void LandscapeWaterPatch::release()
{
    releaseInstance(instance, mesh);
    // Clearing the list means a later build without fillVertices draws no water.
    cells.clear();
}
