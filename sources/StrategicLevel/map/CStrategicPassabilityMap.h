// The passability of the strategic map: a ship grid (land closed) and a land
// grid (water closed) over the map, each with its search map, and the
// per-player table by which the node rules close or price the cells of each
// nation's zones before a route search. Also the debug display, which draws
// a grid and one of the two grids as a texture over the map and lets a
// developer toggle cells.
//
// The per-player table is set by the movement rules before a search and
// stays so until the next reset. An owner id outside the table counts as a
// reset entry (passable, no extra cost). Main thread only.
#pragma once

#include "StrategicLevel/map/SLHeightMap.h"
#include "foundation/SharedPtr.h"
#include "foundation/math/Vector3.h"
#include "render/objects/CRenderObject.h"
#include "world/CPathFindMap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTexture;
class SLPlayer;

struct SLPlayerPassability {
    SLPlayer* player = nullptr;
    bool passable = true;
    int32_t extraCost = 0;
};

// One byte grid with its search map and debug texture.
class CPassabilityMap {
public:
    static constexpr uint8_t kBlockedLoaded = 160;
    static constexpr int32_t kEmptySide = 256;

    CPassabilityMap();
    virtual ~CPassabilityMap();

    // The grid file through the virtual file system (the writable layer
    // first); false when it is missing or refused (logged).
    bool load(uint8_t blockedValue, const SLHeightMap* heightMap, const std::string& fileName,
        uint32_t openColour, uint32_t closedColour);
    // The same from bytes; `source` names them in the log.
    bool loadFromBytes(uint8_t blockedValue, const SLHeightMap* heightMap, const uint8_t* bytes, size_t size,
        const std::string& source, uint32_t openColour, uint32_t closedColour);
    // 256 x 256 open cells.
    void makeEmpty(const SLHeightMap* heightMap, uint32_t openColour, uint32_t closedColour);
    // Each cell from the height at its corner: land closes the ship grid
    // (flag 1), water the land grid (flag 0); a cell without ground is open.
    // The closed cells take the blocked value and the search map is made
    // again, so the derived grid is searched as it will be saved.
    void fillFromHeights(
        const SLHeightMap* heightMap, const Vector3& minCorner, const Vector3& maxCorner, bool closedOnLand);
    // Writes the grid to its file (the writable layer); false when it cannot.
    bool save();
    // Open <-> closed; the search map is made again.
    void toggleCell(int32_t column, int32_t row);

    AI::Path::CPathFindMap& getSearchMap() { return *m_searchMap; }
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    uint8_t getBlockedValue() const { return m_blockedValue; }
    const std::vector<uint8_t>& getCells() const { return m_cells; }
    uint8_t cellAt(int32_t column, int32_t row) const;
    const std::string& getFileName() const { return m_fileName; }

    // The debug texture's texels: the grid transposed (texel x = the cell's
    // row, y = its column), sides the next powers of two of height and width.
    const std::vector<uint32_t>& getTexels() const { return m_texels; }
    int32_t getTextureWidth() const { return m_textureWidth; }
    int32_t getTextureHeight() const { return m_textureHeight; }
    float getUScale() const { return m_uScale; }
    float getVScale() const { return m_vScale; }
    // The texels in a device texture, made on first request; null without
    // a texture container.
    IDirect3DTexture9* getTexture();

private:
    void initSearchMap();
    void makeTexture();
    void paintTexel(int32_t column, int32_t row);

    std::vector<uint8_t> m_cells;
    std::unique_ptr<AI::Path::CPathFindMap> m_searchMap;
    uint8_t m_blockedValue = 1;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_freeColour = 0;
    uint32_t m_blockedColour = 0;
    std::string m_fileName;
    std::vector<uint32_t> m_texels;
    int32_t m_textureWidth = 0;
    int32_t m_textureHeight = 0;
    SharedPtr<CTexture> m_texture;
    bool m_textureStale = true;
    float m_uScale = 0.0f;
    float m_vScale = 0.0f;
    const SLHeightMap* m_heightMap = nullptr;
};

// The per-player rule of one grid.
class SLPFSubscriber : public AI::Path::PFNodeSubscriber {
public:
    SLPFSubscriber(const std::vector<SLPlayerPassability>* table, int32_t kind);
    bool isPassable(const AI::Path::CPathFindMap& map, int32_t column, int32_t row) override;
    int32_t getCost(const AI::Path::CPathFindMap& map, int32_t column, int32_t row) override;

private:
    // The owner's table entry; null for no owner, a reset entry for an
    // owner outside the table.
    const SLPlayerPassability* ownerEntry(
        const AI::Path::CPathFindMap& map, int32_t column, int32_t row, bool& owned) const;

    const std::vector<SLPlayerPassability>* m_table;
    int32_t m_kind;
};

class CStrategicPassabilityMap : public CRenderObject {
public:
    static constexpr int32_t kShipGrid = 1;
    static constexpr int32_t kLandGrid = 2;
    static constexpr uint32_t kShipOpen = 0xFFFF00;
    static constexpr uint32_t kShipClosed = 0xFF;
    static constexpr uint32_t kLandOpen = 0xFF0000;
    static constexpr uint32_t kLandClosed = 0xFF00;

    // One table entry per player of the players manager (made before).
    explicit CStrategicPassabilityMap(CSceneManager* sceneManager);
    ~CStrategicPassabilityMap() override;

    bool init(const Vector3& minCorner, const Vector3& maxCorner, const SLHeightMap* heightMap,
        const std::string& landFile, const std::string& shipFile, float scale);

    void resetPlayersPassability();
    // Nothing for a player id outside the table.
    void setPlayerPassability(int32_t playerId, int32_t extraCost, bool passable);
    const std::vector<SLPlayerPassability>& getPlayersPassability() const { return m_players; }

    // Appends the route's points (ground heights as y), then the target;
    // true also, with nothing added, when both lie in one cell.
    bool findGridPath(int32_t kind, const SLHeightMap* heightMap, const Vector3& from, const Vector3& to,
        std::vector<Vector3>& points);

    void setDisplayMode(int32_t mode);
    int32_t getDisplayMode() const { return m_displayMode; }
    void toggleCellAt(const Vector3& position);

    CPassabilityMap& getShipGrid() { return m_shipGrid; }
    CPassabilityMap& getLandGrid() { return m_landGrid; }
    // The grid of a kind; null for another kind.
    CPassabilityMap* getGrid(int32_t kind);
    int32_t getGridWidth() const { return m_gridWidth; }
    int32_t getGridHeight() const { return m_gridHeight; }
    float getCellWidth() const { return m_cellWidth; }
    float getCellDepth() const { return m_cellDepth; }
    size_t getDebugLineCount() const { return m_lines.size() / 2; }

    void Render_cam(CBaseCamera* camera) override;
    HRESULT onResetDevice(IDirect3DDevice9*) override { return 0; }
    HRESULT onLostDevice() override { return 0; }

    bool searchFlag = true;

private:
    struct LineVertex {
        float x, y, z;
        uint32_t colour;
    };
    // The cell of a position; false outside the grid.
    bool cellOf(const Vector3& position, int32_t& column, int32_t& row) const;

    int32_t m_gridWidth = 256;
    int32_t m_gridHeight = 256;
    std::vector<LineVertex> m_lines;
    CPassabilityMap m_shipGrid;
    CPassabilityMap m_landGrid;
    float m_cellWidth = 0.0f;
    float m_cellDepth = 0.0f;
    float m_scale = 1.0f;
    Vector3 m_minCorner;
    Vector3 m_maxCorner;
    int32_t m_displayMode = 0;
    std::vector<SLPlayerPassability> m_players;
};
