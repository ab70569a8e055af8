/*
 * Holds the terrain (a height grid, a cell map built from it, a texture set, water, a sky dome,
 * the brush list and an optional play-area border) and turns it into patches of kPatchCells by
 * kPatchCells cells for drawing. create or load fills the grid and cells; buildPatches then cuts
 * the cells into patches, sets up the shared quad index block, vertex format and material, and
 * builds each patch. Edits change the grid or cells and rebuild only the patches they touch. A
 * copy of the grid's vertices is kept as a TerrainGrid view for the renderer, which reads it and a
 * SceneTerrain summary through hooks set in the constructor and removed in the destructor; clear
 * resets the cell counts and view, which both hooks read as no terrain.
 */
#include "scenery/landscape/CLandscape.h"

#include "foundation/files/MapDataReader.h"
#include "foundation/files/MemoryBuffer.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/text/StringUtils.h"
#include "render/buffers/VertexPools.h"
#include "render/effects/EffectCollection.h"
#include "render/effects/EffectParams.h"
#include "render/primitives/CPolyLineRenderObject.h"
#include "render/scene/CSceneManager.h"
#include "render/scene/SceneHooks.h"
#include "render/texture/CTexture.h"
#include "scenery/landscape/CLandTextureSet.h"
#include "scenery/landscape/CLandscapeWater.h"
#include "scenery/landscape/SkyDomeRO.h"

#include <algorithm>

namespace {

// Draw queue of the material until buildPatches switches it to kBuiltLayer.
constexpr int32_t kUnbuiltLayer = 7;
constexpr int32_t kLandscapeQualitySetting = 18;
constexpr int32_t kCullModeSetting = 22;
constexpr int32_t kBorderLayer = 2;
constexpr uint32_t kBorderColour = 0xFFFF0000u;

// P(a) of the refresh table: the patch of a cell, a negative result taken as 0.
int32_t patchOf(int32_t cell)
{
    return std::max(cell / kPatchCells, 0);
}

// The terrain as the renderer's per-frame parameters read it.
const SceneTerrain* currentSceneTerrain()
{
    // One static object is refilled on each call, so the returned pointer stays valid but only
    // shows the latest state.
    static SceneTerrain terrain;
    CLandscape* landscape = CLandscape::getInstance();
    // No landscape, or no cells, means no terrain for the renderer.
    if (landscape == nullptr || landscape->cellCountX == 0) {
        return nullptr;
    }
    terrain.tilesX = landscape->cellCountX;
    terrain.tilesZ = landscape->cellCountZ;
    // Border counts are the cells outside the playable area, both sides together.
    terrain.borderX = landscape->cellCountX - landscape->playableWidth;
    terrain.borderZ = landscape->cellCountZ - landscape->playableHeight;
    terrain.colour = landscape->diffuse;
    terrain.reflection = landscape->water != nullptr ? landscape->water->reflectionCubemap.get() : nullptr;
    return &terrain;
}

// The renderer's terrain hook: the living terrain's grid.
const TerrainGrid* landscapeTerrainGrid()
{
    const CLandscape* land = CLandscape::getInstance();
    return land != nullptr ? land->getTerrainGrid() : nullptr;
}

} // namespace

bool isSafeTextureSetPath(const std::string& path)
{
    // Paths of kMaxSetPath characters or more, or outside the game folder, are refused; the rest
    // must start with "data\" or "data/" after lower-casing.
    if (path.size() >= CLandscape::kMaxSetPath || !isPathInsideGameFolder(path)) {
        return false;
    }
    const std::string lower = toLower(path);
    return lower.rfind("data\\", 0) == 0 || lower.rfind("data/", 0) == 0;
}

CLandscape::CLandscape(CSceneManager* scene)
    : textureSet(std::make_unique<CLandTextureSet>())
    , grid(std::make_unique<CLandscapeGrid>())
    , cellMap(std::make_unique<CLandscapeCellMap>())
    , brushes(makeBrushList())
    , water(std::make_unique<CLandscapeWater>())
    , sceneManager(scene)
{
    // The material starts without an effect and in the unbuilt draw queue; initMaterial gives it
    // the landscape effect when patches are built.
    material.init("Landscape material", nullptr);
    material.drawQueue = kUnbuiltLayer;
    setTerrainGridHook(&landscapeTerrainGrid);
    // The sky dome is only kept when there is a scene to add it to.
    skyDome = new SkyDomeRO(scene);
    if (scene != nullptr) {
        scene->addRenderable(SkyDomeRO::kLayer, skyDome);
    } else {
        delete skyDome;
        skyDome = nullptr;
    }
    setSceneTerrainHook(&currentSceneTerrain);
}

CLandscape::~CLandscape()
{
    // clear runs first, while the scene manager and the members it touches still exist, so it can
    // take the border out of the scene.
    clear();
    // The hooks are removed before the pieces are released, so the renderer no longer reaches this
    // landscape.
    setSceneTerrainHook(nullptr);
    setTerrainGridHook(nullptr);
    brushes.clear();
    cellMap.reset();
    grid.reset();
    textureSet.reset();
    if (quadIndices != nullptr) {
        releaseIndexBlock(quadIndices);
        quadIndices = nullptr;
    }
    water.reset();
}

bool CLandscape::refuse(const std::string& source, const char* reason)
{
    // Every failing step of load returns through here, so a refused map leaves no half-loaded
    // terrain.
    logWarning("landscape: %s: %s; no terrain is loaded", source.c_str(), reason);
    clear();
    return false;
}

void CLandscape::appendBrushes()
{
    loadBrushes(brushes, kBrushesPath);
}

bool CLandscape::create(int32_t width, int32_t height)
{
    // Patches are not built here: buildPatches must follow, and getTerrainGrid returns null until
    // it has run.
    clear();
    playableWidth = width;
    playableHeight = height;
    // World sizes are cell counts times the grid's tile size.
    playableWorldWidth = static_cast<float>(width) * grid->tile();
    playableWorldHeight = static_cast<float>(height) * grid->tile();
    appendBrushes();
    water->init();
    grid->create(width, height, false);
    grid->computeNormals();
    cellMap->build(*grid);
    // Cell counts come from the built cell map, not from width and height.
    cellCountX = cellMap->width;
    cellCountZ = cellMap->height;
    // A border shown before is drawn again around the new play area.
    if (borderShown) {
        showBorder();
    }
    return true;
}

bool CLandscape::load(MapDataReader& stream, int32_t version, const std::string& source)
{
    clear();
    // The block begins with six int32 counts (cells X and Z, patches X and Z, playable width and
    // height), then a uint32 path length, the path, the height grid and the cells, in the order
    // save writes them.
    int32_t counts[6] = {};
    uint32_t pathLength = 0;
    if (stream.read(counts, sizeof counts) != sizeof counts || !stream.readValue(pathLength)) {
        return refuse(source, "the landscape block is cut short before its texture set");
    }
    // The length is checked before the string is sized, so a corrupt length cannot allocate more
    // than the data holds.
    if (pathLength >= kMaxSetPath || pathLength > stream.remaining()) {
        return refuse(source, "the texture-set path is too long or runs past the data");
    }
    std::string path(pathLength, '\0');
    stream.read(path.data(), pathLength);
    // The path ends at its first NUL, if it has one.
    path.resize(std::min(path.size(), path.find('\0')));
    if (!isSafeTextureSetPath(path)) {
        logWarning("landscape: %s: the texture-set path \"%s\" is not a file inside Data", source.c_str(),
            path.c_str());
        return refuse(source, "the texture-set path is refused");
    }
    if (!textureSet->load(path)) {
        return refuse(source, "the texture set does not load");
    }
    if (!grid->load(stream, source)) {
        return refuse(source, "the height grid does not load");
    }
    // Patches read every cell of the grid: counts that disagree would read past them.
    if (counts[0] != static_cast<int32_t>(grid->width) - 1 || counts[1] != grid->height - 1) {
        return refuse(source, "the cell counts do not match the height grid");
    }
    if (!cellMap->load(stream, static_cast<uint8_t>(version), *grid, source)) {
        return refuse(source, "the cells do not load");
    }
    // Counts are only committed after every part has loaded and matched; the patch counts read
    // here are replaced when buildPatches runs.
    cellCountX = counts[0];
    cellCountZ = counts[1];
    patchCountX = counts[2];
    patchCountZ = counts[3];
    playableWidth = counts[4];
    playableHeight = counts[5];
    playableWorldWidth = static_cast<float>(playableWidth) * grid->tile();
    playableWorldHeight = static_cast<float>(playableHeight) * grid->tile();
    water->init();
    appendBrushes();
    if (borderShown) {
        showBorder();
    }
    return true;
}

bool CLandscape::save(MemoryBuffer& buffer) const
{
    // Counts, path, grid and cells are written in the order load reads them; the result is always
    // true.
    const int32_t counts[6]
        = { cellCountX, cellCountZ, patchCountX, patchCountZ, playableWidth, playableHeight };
    buffer.write(counts, sizeof counts);
    const std::string& path = textureSet->setPath;
    const auto length = static_cast<uint32_t>(path.size());
    buffer.write(&length, sizeof length);
    buffer.write(path.data(), static_cast<int32_t>(length));
    grid->save(buffer);
    cellMap->save(buffer);
    return true;
}

int32_t CLandscape::registerVertexFormat()
{
    // The element order fixes the declaration that is registered; buildPatches passes the returned
    // id to every patch build.
    VertexFormat format;
    const VertexFormatElement elements[] = {
        { VertexUsagePosition, D3DDECLTYPE_FLOAT1, 0 },
        { VertexUsageNormal, D3DDECLTYPE_SHORT2, 0 },
        { VertexUsageColor, D3DDECLTYPE_D3DCOLOR, 0 },
        { VertexUsageColor, D3DDECLTYPE_D3DCOLOR, 1 },
        { VertexUsageTexCoord, D3DDECLTYPE_UBYTE4, 0 },
        { VertexUsageTexCoord, D3DDECLTYPE_SHORT4, 1 },
    };
    for (const VertexFormatElement& e : elements) {
        format.elements[format.elementCount++] = e;
    }
    return ::registerVertexFormat(format);
}

IndexBlock* CLandscape::createQuadIndices()
{
    // One block serves every patch: cell quad k uses vertices 4k to 4k + 3 as the triangles
    // (0,1,2) and (0,2,3), so k = 1 gives 4, 5, 6, 4, 6, 7.
    IndexBlock* block = allocIndexBlock(kPatchIndices);
    if (block == nullptr) {
        return nullptr;
    }
    auto* indices = static_cast<uint16_t*>(lockIndexBlock(block));
    // A block that will not lock is released, so a failure leaves nothing allocated.
    if (indices == nullptr) {
        releaseIndexBlock(block);
        return nullptr;
    }
    for (int32_t k = 0; k < kPatchCells * kPatchCells; ++k) {
        const auto base = static_cast<uint16_t>(4 * k);
        const uint16_t quad[6] = { base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
            base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3) };
        std::copy_n(quad, 6, indices + 6 * k);
    }
    unlockIndexBlock(block);
    return block;
}

void CLandscape::initMaterial(Scene::ModelMaterial& target)
{
    // All four diffuse layers sample the same atlas, which is null when the set has none.
    target.init("Landscape material", findOrLoadEffectCollection("landscape"));
    CTexture* atlas = textureSet->atlas.get();
    for (int32_t layer = 0; layer < 4; ++layer) {
        if (EffectParamValue* value = target.value(ParamDiffLayer0 + layer)) {
            value->setTexture(atlas);
        }
    }
    target.setOption(kLandscapeQualitySetting, 2);
    target.setOption(kCullModeSetting, 1);
    const float t = grid->tile();
    // Tile sizes below 1 count as 1, so the divisions below stay finite.
    const int32_t tileW = std::max(textureSet->tileWidth, 1);
    const int32_t tileH = std::max(textureSet->tileHeight, 1);
    // The x and z scales are the tile size, with z negated as in getHeight; the third value is the
    // atlas's tiles per row.
    const float scale[4] = { t, -t, static_cast<float>(textureSet->atlasWidth / tileW), 4.0f };
    // The 40 is the two 20-texel borders that computeTiles trims from each tile; for 512-texel
    // tiles this gives (1 − 40/512) × 0.25 ≈ 0.2305 and an offset of 20/512 ≈ 0.0391.
    const float texScale[4] = { (1.0f - 40.0f / static_cast<float>(tileW)) * 0.25f,
        (1.0f - 40.0f / static_cast<float>(tileH)) * 0.25f, 20.0f / static_cast<float>(tileW),
        20.0f / static_cast<float>(tileH) };
    if (EffectParamValue* value = globalEffectParam(ParamLandScale)) {
        value->setFloats(scale, 4);
    }
    if (EffectParamValue* value = globalEffectParam(ParamLandTexScale)) {
        value->setFloats(texScale, 4);
    }
}

void CLandscape::buildPatch(LandscapePatch& patch, int32_t patchRow, int32_t patchCol)
{
    // Every patch gets the same index block, vertex format and material, so these must be set up
    // before the first build.
    patch.build(patchRow, patchCol, *cellMap, vertexFormat, quadIndices, material, sceneManager, water.get(),
        underwaterAlphaCap, waterFloorHeight);
    ++m_patchBuilds;
}

void CLandscape::buildPatches()
{
    PROFILE_SCOPE("CLandscape::buildPatches");
    // Patch counts are the cell counts divided by kPatchCells, dropping leftover cells; negative
    // counts give no patches.
    patchCountX = cellCountX / kPatchCells;
    patchCountZ = cellCountZ / kPatchCells;
    const auto count
        = static_cast<size_t>(std::max(patchCountX, 0)) * static_cast<size_t>(std::max(patchCountZ, 0));
    patches.resize(count);
    for (LandscapePatch& patch : patches) {
        patch.alphaCap = underwaterAlphaCap;
        patch.waterFloor = waterFloorHeight;
    }
    // The index block is made once and kept for later calls.
    if (quadIndices == nullptr) {
        quadIndices = createQuadIndices();
    }
    // The format is registered again on every call.
    vertexFormat = registerVertexFormat();
    // The renderer's grid view is refreshed over every vertex before the patches are built.
    refreshTerrainView(0, static_cast<int32_t>(grid->width) - 1, 0, grid->height - 1);
    initMaterial(material);
    // The draw queue moves to the built layer only once the material has its effect.
    material.drawQueue = kBuiltLayer;
    for (int32_t row = 0; row < patchCountZ; ++row) {
        for (int32_t col = 0; col < patchCountX; ++col) {
            // Patches are stored row by row: patch (row, col) is at index col + row × patchCountX.
            buildPatch(patches[static_cast<size_t>(col + row * patchCountX)], row, col);
        }
    }
}

void CLandscape::rebuildPatches()
{
    for (LandscapePatch& patch : patches) {
        // Row and column are recovered from the index: with 8 patches per row, index 19 is row 2,
        // column 3; a zero patchCountX counts as 1.
        const size_t index = static_cast<size_t>(&patch - patches.data());
        buildPatch(patch, static_cast<int32_t>(index) / std::max(patchCountX, 1),
            static_cast<int32_t>(index) % std::max(patchCountX, 1));
    }
}

void CLandscape::clear()
{
    cellMap->clear();
    grid->clear();
    patches.clear();
    if (border != nullptr) {
        if (sceneManager != nullptr) {
            sceneManager->removeRenderable(border, true);
        } else {
            // Without a scene manager the border was never added to a scene, so it is deleted here
            // directly.
            delete border;
        }
        border = nullptr;
    }
    // Zero cell counts make currentSceneTerrain report no terrain, and the reset view makes
    // getTerrainGrid return null; patch and playable counts are kept.
    cellCountX = 0;
    cellCountZ = 0;
    m_terrainPositions.clear();
    m_terrainView = TerrainGrid();
}

void CLandscape::Update(float dt)
{
    PROFILE_SCOPE("CLandscape::Update");
    // Only the water advances with time.
    water->update(dt);
}

int32_t CLandscape::isInPlayArea(int32_t col, int32_t row) const
{
    // The play area is centred in the cells, and both of its edges are excluded: with 100 cells
    // and 80 playable, the offset is 10 and only 11 to 89 give 1.
    const int32_t offsetX = (cellCountX - playableWidth) / 2;
    const int32_t offsetZ = (cellCountZ - playableHeight) / 2;
    return offsetX < col && col < offsetX + playableWidth && offsetZ < row && row < offsetZ + playableHeight
        ? 1
        : 0;
}

bool CLandscape::isCellInside(int32_t col, int32_t row) const
{
    return col >= 0 && row >= 0 && col < cellCountX && row < cellCountZ;
}

LandscapePatch* CLandscape::getPatch(size_t index)
{
    return index < patches.size() ? &patches[index] : nullptr;
}

void CLandscape::showBorder()
{
    // The old border is taken out of the scene or deleted before a new one is built; borderShown
    // makes create and load draw it again.
    if (border != nullptr && sceneManager != nullptr) {
        sceneManager->removeRenderable(border, true);
    } else {
        delete border;
    }
    border = nullptr;
    borderShown = true;
    const int32_t offsetX = (cellCountX - playableWidth) / 2;
    const int32_t offsetZ = (cellCountZ - playableHeight) / 2;
    const float t = grid->tile();
    // Rows run along negative z, so row r sits at z = −r × tile size.
    auto at = [t](int32_t col, int32_t row) {
        return Vector3(static_cast<float>(col) * t, kBorderHeight, -static_cast<float>(row) * t);
    };
    const Vector3 a = at(offsetX, offsetZ);
    const Vector3 b = at(offsetX + playableWidth, offsetZ);
    const Vector3 c = at(offsetX + playableWidth, offsetZ + playableHeight);
    const Vector3 d = at(offsetX, offsetZ + playableHeight);
    // Points go in pairs, one pair per segment, a to b, b to c, c to d and d to a, around the
    // playable rectangle.
    const std::vector<Vector3> points = { a, b, b, c, c, d, d, a };
    border = new CPolyLineRenderObject(sceneManager, &points);
    // Without a scene manager the border is made but added to no scene.
    if (sceneManager != nullptr) {
        sceneManager->addRenderable(kBorderLayer, border);
    }
    border->lineColour = kBorderColour;
    border->colourRefresh = true;
    border->setEnabled(true);
}

float CLandscape::getHeight(const Vector3& position, bool useGround, bool checkBounds) const
{
    // z is negated to match the grid, whose rows run along negative z.
    return grid->getHeight(position.x, -position.z, useGround, checkBounds);
}

void CLandscape::rebuildRange(int32_t firstCol, int32_t lastCol, int32_t firstRow, int32_t lastRow)
{
    // Arguments are patch coordinates clamped to the existing patches; an empty range rebuilds
    // nothing.
    firstCol = std::max(firstCol, 0);
    firstRow = std::max(firstRow, 0);
    lastCol = std::min(lastCol, patchCountX - 1);
    lastRow = std::min(lastRow, patchCountZ - 1);
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        for (int32_t col = firstCol; col <= lastCol; ++col) {
            const size_t index = static_cast<size_t>(col + row * patchCountX);
            if (index < patches.size()) {
                buildPatch(patches[index], row, col);
            }
        }
    }
}

void CLandscape::refreshCells(int32_t firstCol, int32_t lastCol, int32_t firstRow, int32_t lastRow)
{
    // updateFromGrid takes the row count, first row, grid, first column and column count, in that
    // order.
    cellMap->updateFromGrid(lastRow - firstRow + 1, firstRow, *grid, firstCol, lastCol - firstCol + 1);
    // A cell's last corners are the next column's and row's vertices.
    refreshTerrainView(firstCol, lastCol + 1, firstRow, lastRow + 1);
}

void CLandscape::refreshTerrainView(int32_t firstCol, int32_t lastCol, int32_t firstRow, int32_t lastRow)
{
    const auto width = static_cast<int32_t>(grid->width);
    const int32_t height = grid->height;
    if (width <= 0 || height <= 0) {
        return;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // A grid of another size, or a view never filled, is refreshed in full whatever range was
    // asked.
    if (m_terrainPositions.size() != count || m_terrainView.width != width) {
        m_terrainPositions.resize(count);
        firstCol = 0;
        firstRow = 0;
        lastCol = width - 1;
        lastRow = height - 1;
    }
    firstCol = std::max(firstCol, 0);
    firstRow = std::max(firstRow, 0);
    lastCol = std::min(lastCol, width - 1);
    lastRow = std::min(lastRow, height - 1);
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        for (int32_t col = firstCol; col <= lastCol; ++col) {
            m_terrainPositions[grid->indexOf(col, row)] = grid->getVertex(col, row);
        }
    }
    m_terrainView.width = width;
    m_terrainView.height = height;
    m_terrainView.cellSize = grid->tile();
    m_terrainView.defaultHeight = grid->defaultHeight;
    m_terrainView.positions = m_terrainPositions.data();
    // Normals are only exposed when the grid has one per vertex; otherwise getTerrainGrid returns
    // null.
    m_terrainView.normals = grid->normals.size() == count ? grid->normals.data() : nullptr;
}

const TerrainGrid* CLandscape::getTerrainGrid() const
{
    // The view is only handed out once it has vertices, normals and built patches.
    return m_terrainView.width > 0 && m_terrainView.normals != nullptr && !patches.empty() ? &m_terrainView
                                                                                           : nullptr;
}

void CLandscape::heightEdited(int32_t col, int32_t row, int32_t radius, int32_t before, int32_t after)
{
    // The cell range is the disc widened by before cells on the low side and after on the high
    // side, so col 40, radius 3, before 5 and after 4 gives columns 32 to 47; patches are rebuilt
    // from one cell beyond the radius on each side.
    refreshCells(col - radius - before, col + radius + after, row - radius - before, row + radius + after);
    rebuildRange(patchOf(col - radius - 1), patchOf(col + radius + 1), patchOf(row - radius - 1),
        patchOf(row + radius + 1));
}

void CLandscape::setHeight(int32_t col, int32_t row, int32_t radius, float height)
{
    grid->setHeightDisc(row, col, radius, height);
    heightEdited(col, row, radius, 5, 4);
}

void CLandscape::raiseHeight(int32_t col, int32_t row, int32_t radius, float delta)
{
    grid->raiseHeightDisc(col, row, radius, delta);
    heightEdited(col, row, radius, 5, 4);
}

void CLandscape::smoothHeight(int32_t col, int32_t row, int32_t radius)
{
    grid->smooth(col, row, radius, false);
    // Smoothing refreshes from one cell before the disc to one cell short of its far edge.
    heightEdited(col, row, radius, 1, -1);
}

void CLandscape::paintTexture(int32_t col, int32_t row, int32_t textureId, float strength, size_t brush)
{
    // brush indexes the list directly, so it must be below the brush count.
    const LandBrush& b = *brushes[brush];
    b.paintTexture(*cellMap, col, row, textureId, strength);
    // The brush footprint starts at col − b.cx and spans b.width cells; painting rebuilds one
    // extra patch on each side, while erasing and colouring below do not, and rebuildRange clamps
    // the upper bounds.
    rebuildRange(std::max(0, (col - b.cx) / kPatchCells - 1), (col - b.cx + b.width) / kPatchCells + 1,
        std::max(0, (row - b.cz) / kPatchCells - 1), (row - b.cz + b.height) / kPatchCells + 1);
}

void CLandscape::eraseTexture(int32_t col, int32_t row, int32_t textureId, float strength, size_t brush)
{
    const LandBrush& b = *brushes[brush];
    b.eraseTexture(*cellMap, col, row, textureId, strength);
    rebuildRange(patchOf(col - b.cx), (col - b.cx + b.width) / kPatchCells, patchOf(row - b.cz),
        (row - b.cz + b.height) / kPatchCells);
}

void CLandscape::paintColor(int32_t col, int32_t row, float percent, size_t brush, uint32_t color)
{
    const LandBrush& b = *brushes[brush];
    b.paintColor(*cellMap, col, row, percent, color);
    rebuildRange(patchOf(col - b.cx), (col - b.cx + b.width) / kPatchCells, patchOf(row - b.cz),
        (row - b.cz + b.height) / kPatchCells);
}

bool CLandscape::loadHeightMap(const std::string& tgaPath, float base, float scale)
{
    // A height map that fails to load leaves the cells and patches untouched.
    if (!grid->loadHeightMap(tgaPath, base, scale)) {
        return false;
    }
    // Every cell and every patch is refreshed, since the whole grid may have changed.
    refreshCells(0, cellCountX - 1, 0, cellCountZ - 1);
    rebuildRange(0, patchCountX - 1, 0, patchCountZ - 1);
    return true;
}

void CLandscape::fillTexture(int32_t textureId)
{
    cellMap->fillTexture(textureId);
    rebuildRange(0, patchCountX - 1, 0, patchCountZ - 1);
}
