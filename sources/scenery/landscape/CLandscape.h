// CLandscape: the terrain of a tactical map, one while a battle level (or
// the editor) exists. It owns the height grid, the cells, the drawable
// 16 x 16-cell patches, the texture set, the water, the editor's brushes and
// an optional border around the playable area; the sky dome it makes
// belongs to the scene.
//
// The map creates a terrain or loads the landscape block of its file, then
// builds the patches; every edit changes the grid or the cells and rebuilds
// only the patches it touched. A block that does not hold together (sizes
// past the data, cells that do not fit the grid, a texture-set path outside
// Data) is refused with a log line and leaves no terrain. Main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/math/Vector3.h"
#include "render/model/Model.h"
#include "render/terrain/TerrainGrid.h"
#include "scenery/landscape/CLandscapeCellMap.h"
#include "scenery/landscape/CLandscapeGrid.h"
#include "scenery/landscape/LandBrush.h"
#include "scenery/landscape/LandscapePatch.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLandTextureSet;
class CLandscapeWater;
class CPolyLineRenderObject;
class CSceneManager;
class MapDataReader;
class MemoryBuffer;
class SkyDomeRO;
struct IndexBlock;

class CLandscape : public QCC::Singleton<CLandscape> {
public:
    static constexpr const char* kBrushesPath = "Data\\LandTextures\\Brushes.xml";
    static constexpr size_t kMaxSetPath = 1024;
    static constexpr float kBorderHeight = 110.0f;
    static constexpr int32_t kBuiltLayer = 2;

    explicit CLandscape(CSceneManager* sceneManager);
    ~CLandscape() override;

    // A flat terrain for a playable size in cells; always true. The caller
    // loads the texture set and then builds the patches.
    bool create(int32_t playableWidth, int32_t playableHeight);
    // The landscape block of a map file. False, with the terrain cleared and
    // a log line naming `source`, when the texture set does not load or the
    // block is short, forged or does not fit together.
    bool load(MapDataReader& stream, int32_t version, const std::string& source = "map");
    bool save(MemoryBuffer& buffer) const;
    void buildPatches();
    void rebuildPatches();
    // No grid, cells or patches, no border; the rest stays.
    void clear();
    void Update(float dt);

    int32_t isInPlayArea(int32_t col, int32_t row) const;
    bool isCellInside(int32_t col, int32_t row) const;
    LandscapePatch* getPatch(size_t index);
    void showBorder();
    float getHeight(const Vector3& position, bool useGround, bool checkBounds) const;

    // Editing (grid coordinates; the brush index must be inside the list).
    void setHeight(int32_t col, int32_t row, int32_t radius, float height);
    void raiseHeight(int32_t col, int32_t row, int32_t radius, float delta);
    void smoothHeight(int32_t col, int32_t row, int32_t radius);
    void paintTexture(int32_t col, int32_t row, int32_t textureId, float strength, size_t brush);
    void eraseTexture(int32_t col, int32_t row, int32_t textureId, float strength, size_t brush);
    void paintColor(int32_t col, int32_t row, float percent, size_t brush, uint32_t color);
    bool loadHeightMap(const std::string& tgaPath, float base, float scale);
    void fillTexture(int32_t textureId);

    static int32_t registerVertexFormat();
    static IndexBlock* createQuadIndices();
    void initMaterial(Scene::ModelMaterial& material);

    // How many patches were built since construction (edits rebuild only theirs).
    int32_t patchBuilds() const { return m_patchBuilds; }
    // The grid as decals, roads and the editor's snapping read it (the
    // renderer's hook, installed while the terrain lives); null without
    // patches built.
    const TerrainGrid* getTerrainGrid() const;

    SkyDomeRO* skyDome = nullptr;
    std::unique_ptr<CLandTextureSet> textureSet;
    int32_t cellCountX = 0;
    int32_t cellCountZ = 0;
    int32_t patchCountX = 0;
    int32_t patchCountZ = 0;
    int32_t playableWidth = 0;
    int32_t playableHeight = 0;
    float playableWorldWidth = 0.0f;
    float playableWorldHeight = 0.0f;
    std::unique_ptr<CLandscapeGrid> grid;
    std::unique_ptr<CLandscapeCellMap> cellMap;
    LandBrushList brushes;
    std::unique_ptr<CLandscapeWater> water;
    std::vector<LandscapePatch> patches;
    CPolyLineRenderObject* border = nullptr;
    int32_t underwaterAlphaCap = 212;
    int32_t waterFloorHeight = 0;
    bool borderShown = false;
    std::array<float, 4> diffuse { 1.0f, 1.0f, 1.0f, 1.0f };
    CSceneManager* sceneManager = nullptr;
    IndexBlock* quadIndices = nullptr;
    int32_t vertexFormat = -1;
    Scene::ModelMaterial material;

private:
    // Rebuilds the patches of the inclusive ranges, clamped to the list.
    void rebuildRange(int32_t firstCol, int32_t lastCol, int32_t firstRow, int32_t lastRow);
    void buildPatch(LandscapePatch& patch, int32_t patchRow, int32_t patchCol);
    void refreshCells(int32_t firstCol, int32_t lastCol, int32_t firstRow, int32_t lastRow);
    void heightEdited(int32_t col, int32_t row, int32_t radius, int32_t before, int32_t after);
    void appendBrushes();
    bool refuse(const std::string& source, const char* reason);
    // Copies the vertices of the inclusive ranges into the renderer's view
    // (whose positions are packed vectors, ours carry a ground height too);
    // the whole grid when its size changed.
    void refreshTerrainView(int32_t firstCol, int32_t lastCol, int32_t firstRow, int32_t lastRow);

    int32_t m_patchBuilds = 0;
    std::vector<Vector3> m_terrainPositions;
    TerrainGrid m_terrainView;
};

// A texture-set path a map may name: shorter than 1024 characters, relative,
// without "..", and inside Data.
bool isSafeTextureSetPath(const std::string& path);
