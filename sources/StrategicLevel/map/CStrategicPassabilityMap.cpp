/*
 * Holds two byte grids over the strategic map, one for ships and one for land units, and runs
 * route searches through them. Each CPassabilityMap owns its cells, a path-search map built from
 * those cells, and a transposed colour image for the debug overlay. Every change to the cells
 * rebuilds the search map and repaints the image, and the device texture is refreshed only when it
 * is asked for. CStrategicPassabilityMap loads or derives both grids in init, attaches to each
 * search map a subscriber that reads the shared per-player table on every node query, maps world
 * positions to cells, and draws the selected grid as lines and a textured quad.
 */
#include "StrategicLevel/map/CStrategicPassabilityMap.h"

#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/map/BaseMap2d.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "foundation/log/Log.h"
#include "render/device/CD3DDevice.h"
#include "render/texture/CTexture.h"

#include <cmath>
#include <cstring>

namespace {

// Smallest power of two not below value, stopping at 2^30; for example 300 gives 512, and any
// value of 1 or less gives 1.
int32_t nextPowerOfTwo(int32_t value)
{
    int32_t side = 1;
    while (side < value && side < (1 << 30)) {
        side <<= 1;
    }
    return side;
}

// A grid's cell size over the height map's rectangle.
void gridCellSize(
    const SLHeightMap* heightMap, int32_t width, int32_t height, float& cellWidth, float& cellDepth)
{
    // Both sizes fall back to 1 for a missing height map, an empty grid, or a span that is zero or
    // not finite, so the search map never gets a zero or infinite node size. A height map 1024
    // units wide over a grid 256 cells wide gives cellWidth 4.
    cellWidth = 1.0f;
    cellDepth = 1.0f;
    if (heightMap == nullptr || width <= 0 || height <= 0) {
        return;
    }
    const float w = std::fabs((heightMap->maxCorner.x - heightMap->minCorner.x) / static_cast<float>(width));
    const float d = std::fabs((heightMap->maxCorner.z - heightMap->minCorner.z) / static_cast<float>(height));
    if (w > 0.0f && std::isfinite(w)) {
        cellWidth = w;
    }
    if (d > 0.0f && std::isfinite(d)) {
        cellDepth = d;
    }
}

} // namespace

// --- CPassabilityMap ---

CPassabilityMap::CPassabilityMap()
    : m_searchMap(std::make_unique<AI::Path::CPathFindMap>())
{
}

CPassabilityMap::~CPassabilityMap() = default;

// Row-major lookup at column + row * width; a cell outside the grid reads as 0, the open value.
uint8_t CPassabilityMap::cellAt(int32_t column, int32_t row) const
{
    if (column < 0 || row < 0 || column >= m_width || row >= m_height) {
        return 0;
    }
    return m_cells[static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(m_width)];
}

// The settings are stored before the file is opened, so a failed load still keeps the file name
// that a later save of a derived grid writes to.
bool CPassabilityMap::load(uint8_t blockedValue, const SLHeightMap* heightMap, const std::string& fileName,
    uint32_t openColour, uint32_t closedColour)
{
    m_blockedValue = blockedValue;
    m_heightMap = heightMap;
    m_fileName = fileName;
    m_freeColour = openColour;
    m_blockedColour = closedColour;
    SharedPtr<VFS::File> file = WritableLayer::open(fileName);
    if (!file) {
        return false;
    }
    const uint32_t size = file->getSize();
    const uint8_t* bytes = file->getData(0, size);
    const bool loaded = bytes != nullptr
        && loadFromBytes(blockedValue, heightMap, bytes, size, fileName, openColour, closedColour);
    // The data is released whether parsing succeeded or failed.
    file->releaseData();
    return loaded;
}

bool CPassabilityMap::loadFromBytes(uint8_t blockedValue, const SLHeightMap* heightMap, const uint8_t* bytes,
    size_t size, const std::string& source, uint32_t openColour, uint32_t closedColour)
{
    m_blockedValue = blockedValue;
    m_heightMap = heightMap;
    m_freeColour = openColour;
    m_blockedColour = closedColour;
    int32_t width = 0;
    int32_t height = 0;
    // On a refused header nothing below runs, so the cells, sizes, texture and search map keep
    // their previous state and only the settings above change.
    if (!SLGridFile::readHeader(bytes, size, 1, source, width, height)) {
        return false;
    }
    m_width = width;
    m_height = height;
    m_cells.assign(bytes + SLGridFile::kHeaderSize,
        bytes + SLGridFile::kHeaderSize + static_cast<size_t>(width) * static_cast<size_t>(height));
    // Every non-zero byte from the file becomes the blocked value, so the search map sees only 0
    // or that one value.
    for (uint8_t& cell : m_cells) {
        if (cell != 0) {
            cell = m_blockedValue;
        }
    }
    // Both derived views are rebuilt, since the old texture and search map still describe the
    // previous grid and its sizes.
    makeTexture();
    initSearchMap();
    return true;
}

// The blocked value and file name stay as they were; with every cell 0 the search map starts fully
// open.
void CPassabilityMap::makeEmpty(const SLHeightMap* heightMap, uint32_t openColour, uint32_t closedColour)
{
    m_heightMap = heightMap;
    m_freeColour = openColour;
    m_blockedColour = closedColour;
    m_width = kEmptySide;
    m_height = kEmptySide;
    m_cells.assign(static_cast<size_t>(kEmptySide) * kEmptySide, 0);
    makeTexture();
    initSearchMap();
}

void CPassabilityMap::fillFromHeights(
    const SLHeightMap* heightMap, const Vector3& minCorner, const Vector3& maxCorner, bool closedOnLand)
{
    if (heightMap == nullptr || m_width <= 0 || m_height <= 0) {
        return;
    }
    // The cell size comes from the corners passed in, while the height lookup below is made
    // relative to the height map's own corners.
    const float cellWidth = std::fabs((maxCorner.x - minCorner.x) / static_cast<float>(m_width));
    const float cellDepth = std::fabs((maxCorner.z - minCorner.z) / static_cast<float>(m_height));
    // A derived grid is searched as it will be saved and loaded again.
    m_blockedValue = kBlockedLoaded;
    for (int32_t row = 0; row < m_height; ++row) {
        for (int32_t column = 0; column < m_width; ++column) {
            const float x = minCorner.x + static_cast<float>(column) * cellWidth;
            // Each cell samples its top-left corner: column 0, row 0 samples (minCorner.x,
            // maxCorner.z), and z falls as the row grows.
            const float z = maxCorner.z - static_cast<float>(row) * cellDepth;
            float value = 0.0f;
            heightMap->getHeight(x - heightMap->minCorner.x, heightMap->maxCorner.z - z, value);
            bool closed = false;
            if (value != SLHeightMap::kNoGround) {
                // With closedOnLand true a height of 3 closes the cell and -2 leaves it open; with
                // false it is the reverse. A height of exactly 0 counts as land.
                closed = value < 0.0f ? !closedOnLand : closedOnLand;
            }
            m_cells[static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(m_width)]
                = closed ? m_blockedValue : 0;
        }
    }
    makeTexture();
    initSearchMap();
}

// The image holds the current cells, already mapped to the blocked value; a grid with no file name
// gets a warning and writes nothing.
bool CPassabilityMap::save()
{
    if (m_fileName.empty()) {
        logWarning("passability: the grid has no file to be saved to");
        return false;
    }
    const std::vector<uint8_t> image
        = SLGridFile::makeImage(m_width, m_height, m_cells.data(), m_cells.size());
    return WritableLayer::write(m_fileName, image.data(), image.size());
}

// Out-of-range cells are ignored. A closed cell becomes 0 and an open one the blocked value; then
// the whole search map is rebuilt, while only this cell's texel is repainted.
void CPassabilityMap::toggleCell(int32_t column, int32_t row)
{
    if (column < 0 || row < 0 || column >= m_width || row >= m_height) {
        return;
    }
    uint8_t& cell
        = m_cells[static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(m_width)];
    cell = cell != 0 ? 0 : m_blockedValue;
    initSearchMap();
    paintTexel(column, row);
}

// Node sizes are the height map's extent divided by the grid's sides, or 1 where gridCellSize
// falls back; the search map is given m_cells' buffer.
void CPassabilityMap::initSearchMap()
{
    float cellWidth = 1.0f;
    float cellDepth = 1.0f;
    gridCellSize(m_heightMap, m_width, m_height, cellWidth, cellDepth);
    m_searchMap->init(m_cells.data(), cellWidth, cellDepth, AI::Path::CPathFindMap::kDefaultNodeLimit,
        m_width, m_height, 1);
}

// The texel buffer is reallocated and zeroed, which clears any padding beyond the grid, and then
// every cell is painted into it.
void CPassabilityMap::makeTexture()
{
    // Transposed: the texture's x runs along the grid's rows, so its sides
    // follow the grid's height and width.
    m_textureWidth = nextPowerOfTwo(m_height);
    m_textureHeight = nextPowerOfTwo(m_width);
    m_texels.assign(static_cast<size_t>(m_textureWidth) * static_cast<size_t>(m_textureHeight), 0);
    for (int32_t row = 0; row < m_height; ++row) {
        for (int32_t column = 0; column < m_width; ++column) {
            paintTexel(column, row);
        }
    }
    // The share of the texture that the grid covers: a grid 300 rows high gets a texture 512 wide
    // and a u scale of 300 / 512, about 0.586.
    m_uScale = static_cast<float>(m_height) / static_cast<float>(m_textureWidth);
    m_vScale = static_cast<float>(m_width) / static_cast<float>(m_textureHeight);
    m_textureStale = true;
}

// The texel index is row + column * textureWidth, the transposed layout that makeTexture sized.
// Marking the texture stale makes the next getTexture upload it.
void CPassabilityMap::paintTexel(int32_t column, int32_t row)
{
    const size_t texel
        = static_cast<size_t>(row) + static_cast<size_t>(column) * static_cast<size_t>(m_textureWidth);
    m_texels[texel] = cellAt(column, row) != 0 ? m_blockedColour : m_freeColour;
    m_textureStale = true;
}

// The device texture is created once, sized to the texel buffer, and named after this object's
// address so that each grid gets its own name.
IDirect3DTexture9* CPassabilityMap::getTexture()
{
    CTextureContainer* textures = CTextureContainer::getInstance();
    if (textures == nullptr || m_texels.empty()) {
        return nullptr;
    }
    if (!m_texture) {
        const std::string name = "SLPassability_" + std::to_string(reinterpret_cast<uintptr_t>(this));
        m_texture = textures->CreateTexture(
            name, m_textureWidth, m_textureHeight, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
        m_textureStale = true;
    }
    IDirect3DTexture9* texture = m_texture ? m_texture->getTexture2D() : nullptr;
    // Only a stale texture is locked and filled; otherwise the uploaded one is returned as it is.
    if (texture == nullptr || !m_textureStale) {
        return texture;
    }
    D3DLOCKED_RECT locked {};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0)) || locked.pBits == nullptr) {
        return texture;
    }
    // Four bytes per texel match D3DFMT_A8R8G8B8. Rows are copied one at a time because the locked
    // pitch may be wider than a row.
    const size_t rowBytes = static_cast<size_t>(m_textureWidth) * 4;
    if (static_cast<size_t>(locked.Pitch) >= rowBytes) {
        for (int32_t y = 0; y < m_textureHeight; ++y) {
            std::memcpy(static_cast<uint8_t*>(locked.pBits)
                    + static_cast<size_t>(y) * static_cast<size_t>(locked.Pitch),
                m_texels.data() + static_cast<size_t>(y) * static_cast<size_t>(m_textureWidth), rowBytes);
        }
        // When the pitch is too small nothing is copied and the flag stays set, so the next call
        // tries again.
        m_textureStale = false;
    }
    texture->UnlockRect(0);
    return texture;
}

// --- SLPFSubscriber ---

SLPFSubscriber::SLPFSubscriber(const std::vector<SLPlayerPassability>* table, int32_t kind)
    : m_table(table)
    , m_kind(kind)
{
}

// Finds a cell's owner through the strategic map's territories. With no map or no owner, owned
// stays false and the result is null; an owner whose id is outside the table gets a static default
// entry, passable with no extra cost.
const SLPlayerPassability* SLPFSubscriber::ownerEntry(
    const AI::Path::CPathFindMap& map, int32_t column, int32_t row, bool& owned) const
{
    static const SLPlayerPassability kResetEntry;
    owned = false;
    CStrategicMap* strategicMap = CStrategicMap::getInstance();
    if (strategicMap == nullptr) {
        return nullptr;
    }
    // The cell's centre in the search map's coordinates: x grows with the column and z falls with
    // the row, so column 2, row 3 with 4-unit nodes gives (10, 0, -14).
    const Vector3 centre((static_cast<float>(column) + 0.5f) * map.getNodeWidth(), 0.0f,
        -(static_cast<float>(row) + 0.5f) * map.getNodeDepth());
    const SLPlayer* owner = strategicMap->getPlayerOfTerritory(centre);
    if (owner == nullptr) {
        return nullptr;
    }
    owned = true;
    const int32_t id = owner->getId();
    if (m_table == nullptr || id < 0 || static_cast<size_t>(id) >= m_table->size()) {
        return &kResetEntry;
    }
    return &(*m_table)[static_cast<size_t>(id)];
}

// A cell outside every territory is open only on the ship grid; an owned cell follows its owner's
// entry in the shared table.
bool SLPFSubscriber::isPassable(const AI::Path::CPathFindMap& map, int32_t column, int32_t row)
{
    bool owned = false;
    const SLPlayerPassability* entry = ownerEntry(map, column, row, owned);
    if (!owned) {
        return m_kind == CStrategicPassabilityMap::kShipGrid;
    }
    return entry->passable;
}

// A cell outside every territory costs nothing extra for ships and 100000 for land units; an owned
// cell adds its owner's extraCost.
int32_t SLPFSubscriber::getCost(const AI::Path::CPathFindMap& map, int32_t column, int32_t row)
{
    bool owned = false;
    const SLPlayerPassability* entry = ownerEntry(map, column, row, owned);
    if (!owned) {
        return m_kind == CStrategicPassabilityMap::kShipGrid ? 0 : 100000;
    }
    return entry->extraCost;
}

// --- CStrategicPassabilityMap ---

CStrategicPassabilityMap::CStrategicPassabilityMap(CSceneManager* sceneManager)
    : CRenderObject(RenderObjectPolyLine, sceneManager)
{
    // Entries are indexed by player id, 0 to count - 1. Without a players manager the table stays
    // empty, and every owner then reads as the default entry.
    if (const SLPlayersManager* players = SLPlayersManager::getInstance()) {
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            m_players.push_back({ players->getPlayer(id), true, 0 });
        }
    }
}

CStrategicPassabilityMap::~CStrategicPassabilityMap() = default;

// A grid whose file is missing or refused is rebuilt as an empty 256 x 256 grid and then filled
// from heights, with land closing the ship grid and water the land grid.
bool CStrategicPassabilityMap::init(const Vector3& minCorner, const Vector3& maxCorner,
    const SLHeightMap* heightMap, const std::string& landFile, const std::string& shipFile, float scale)
{
    m_scale = scale;
    m_minCorner = minCorner;
    m_maxCorner = maxCorner;
    if (!m_shipGrid.load(CPassabilityMap::kBlockedLoaded, heightMap, shipFile, kShipOpen, kShipClosed)) {
        m_shipGrid.makeEmpty(heightMap, kShipOpen, kShipClosed);
        m_shipGrid.fillFromHeights(heightMap, minCorner, maxCorner, true);
    }
    // Each subscriber keeps the address of m_players and reads it on every query, so a later
    // setPlayerPassability takes effect on the next search without registering again.
    m_shipGrid.getSearchMap().addSubscriber(new SLPFSubscriber(&m_players, kShipGrid), true);
    if (!m_landGrid.load(CPassabilityMap::kBlockedLoaded, heightMap, landFile, kLandOpen, kLandClosed)) {
        m_landGrid.makeEmpty(heightMap, kLandOpen, kLandClosed);
        m_landGrid.fillFromHeights(heightMap, minCorner, maxCorner, false);
    }
    m_landGrid.getSearchMap().addSubscriber(new SLPFSubscriber(&m_players, kLandGrid), true);

    // The world-to-cell mapping and the debug lines use the land grid's sides for both grids.
    m_gridWidth = m_landGrid.getWidth();
    m_gridHeight = m_landGrid.getHeight();
    m_cellWidth = std::fabs((maxCorner.x - minCorner.x) / static_cast<float>(m_gridWidth));
    m_cellDepth = std::fabs((maxCorner.z - minCorner.z) / static_cast<float>(m_gridHeight));
    m_lines.clear();
    const uint32_t white = 0xFFFFFFFF;
    // Lines along x per grid row and along z per grid column.
    for (int32_t i = 0; i < m_gridHeight; ++i) {
        // One line per grid row at its upper z edge, then one per column at its left x edge; a 256
        // x 256 grid gives 512 lines, or 1024 vertices.
        const float z = maxCorner.z - static_cast<float>(i) * m_cellDepth;
        m_lines.push_back({ minCorner.x, 0.0f, z, white });
        m_lines.push_back({ maxCorner.x, 0.0f, z, white });
    }
    for (int32_t j = 0; j < m_gridWidth; ++j) {
        const float x = minCorner.x + static_cast<float>(j) * m_cellWidth;
        m_lines.push_back({ x, 0.0f, maxCorner.z, white });
        m_lines.push_back({ x, 0.0f, minCorner.z, white });
    }
    return true;
}

void CStrategicPassabilityMap::resetPlayersPassability()
{
    for (SLPlayerPassability& entry : m_players) {
        entry.passable = true;
        entry.extraCost = 0;
    }
}

void CStrategicPassabilityMap::setPlayerPassability(int32_t playerId, int32_t extraCost, bool passable)
{
    if (playerId < 0 || static_cast<size_t>(playerId) >= m_players.size()) {
        return;
    }
    m_players[static_cast<size_t>(playerId)].extraCost = extraCost;
    m_players[static_cast<size_t>(playerId)].passable = passable;
}

CPassabilityMap* CStrategicPassabilityMap::getGrid(int32_t kind)
{
    if (kind == kShipGrid) {
        return &m_shipGrid;
    }
    if (kind == kLandGrid) {
        return &m_landGrid;
    }
    return nullptr;
}

// Fails until init has set positive cell sizes.
bool CStrategicPassabilityMap::cellOf(const Vector3& position, int32_t& column, int32_t& row) const
{
    if (!(m_cellWidth > 0.0f) || !(m_cellDepth > 0.0f)) {
        return false;
    }
    // Fractional cell coordinates: with minCorner.x 0, m_cellWidth 8 and position.x 20, c is 2.5
    // and the column is 2.
    const float c = (position.x - m_minCorner.x) / m_cellWidth;
    const float r = (m_maxCorner.z - position.z) / m_cellDepth;
    // The bound of -1 lets positions up to one cell before the first edge through; truncation
    // toward zero then puts them in column or row 0.
    if (!(c > -1.0f && c < static_cast<float>(m_gridWidth))
        || !(r > -1.0f && r < static_cast<float>(m_gridHeight))) {
        return false;
    }
    column = static_cast<int32_t>(c);
    row = static_cast<int32_t>(r);
    return true;
}

bool CStrategicPassabilityMap::findGridPath(int32_t kind, const SLHeightMap* heightMap, const Vector3& from,
    const Vector3& to, std::vector<Vector3>& points)
{
    CPassabilityMap* grid = getGrid(kind);
    if (grid == nullptr) {
        return false;
    }
    int32_t fromColumn = 0;
    int32_t fromRow = 0;
    int32_t toColumn = 0;
    int32_t toRow = 0;
    if (!cellOf(from, fromColumn, fromRow) || !cellOf(to, toColumn, toRow)) {
        return false;
    }
    if (fromColumn == toColumn && fromRow == toRow) {
        return true;
    }
    // A target cell holding the blocked value fails at once, before any search. The second test
    // keeps a blocked value of 0 from matching every open cell.
    if (grid->cellAt(toColumn, toRow) == grid->getBlockedValue() && grid->getBlockedValue() != 0) {
        return false;
    }
    std::vector<Vector3> path;
    // Any non-zero result of find counts as failure; the route goes into a local vector first, so
    // points is untouched on failure.
    if (grid->getSearchMap().find(from, to, path, searchFlag) != 0) {
        return false;
    }
    // Route points take the ground height when a height map is given and y 0 otherwise.
    for (const Vector3& at : path) {
        float y = 0.0f;
        if (heightMap != nullptr) {
            heightMap->getHeightAt(at, y);
        }
        points.emplace_back(at.x, y, at.z);
    }
    points.push_back(to);
    return true;
}

// Mode 0 hides the overlay, and modes 1 and 2 match kShipGrid and kLandGrid. Showing a grid writes
// it to its file first, so toggled cells are saved each time a grid is shown. Any other mode is
// stored but changes neither the draw flag nor a file.
void CStrategicPassabilityMap::setDisplayMode(int32_t mode)
{
    m_displayMode = mode;
    if (mode == 0) {
        setDrawFlag(false);
        return;
    }
    if (CPassabilityMap* grid = getGrid(mode)) {
        grid->save();
        setDrawFlag(true);
    }
}

void CStrategicPassabilityMap::toggleCellAt(const Vector3& position)
{
    // Positions outside the map's rectangle are ignored, including the one-cell margin that cellOf
    // would accept.
    if (position.x < m_minCorner.x || position.x > m_maxCorner.x || position.z < m_minCorner.z
        || position.z > m_maxCorner.z) {
        return;
    }
    // The grid that is shown is the one edited; in mode 0 getGrid gives null and nothing changes.
    CPassabilityMap* grid = getGrid(m_displayMode);
    int32_t column = 0;
    int32_t row = 0;
    if (grid == nullptr || !cellOf(position, column, row)) {
        return;
    }
    grid->toggleCell(column, row);
}

// Draws the grid lines untextured, then the selected grid's texture over the whole rectangle at y
// 0. Depth testing is off for both, so the terrain cannot hide them, and it is turned back on at
// the end.
void CStrategicPassabilityMap::Render_cam(CBaseCamera*)
{
    IDirect3DDevice9* device = renderDevice;
    if (m_displayMode == 0 || device == nullptr) {
        return;
    }
    struct QuadVertex {
        float x, y, z;
        uint32_t colour;
        float u, v;
    };
    // Any display mode other than kLandGrid draws the ship grid.
    CPassabilityMap& grid = m_displayMode == kLandGrid ? m_landGrid : m_shipGrid;
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetTexture(0, nullptr);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // A line list takes two vertices per line, so the vertex count is halved.
    if (!m_lines.empty()) {
        device->DrawPrimitiveUP(
            D3DPT_LINELIST, static_cast<UINT>(m_lines.size() / 2), m_lines.data(), sizeof(LineVertex));
    }
    // Texture coordinates transposed like the texture.
    const float us = grid.getUScale();
    const float vs = grid.getVScale();
    const uint32_t tint = 0x4FFFFFFF;
    // Two triangles cover the rectangle. u runs along z from maxCorner.z (0) to minCorner.z (us),
    // and v runs along x from minCorner.x (0) to maxCorner.x (vs), so only the grid's part of the
    // power-of-two texture is sampled.
    const QuadVertex quad[6] = {
        { m_minCorner.x, 0.0f, m_maxCorner.z, tint, 0.0f, 0.0f },
        { m_maxCorner.x, 0.0f, m_maxCorner.z, tint, 0.0f, vs },
        { m_minCorner.x, 0.0f, m_minCorner.z, tint, us, 0.0f },
        { m_maxCorner.x, 0.0f, m_maxCorner.z, tint, 0.0f, vs },
        { m_maxCorner.x, 0.0f, m_minCorner.z, tint, us, vs },
        { m_minCorner.x, 0.0f, m_minCorner.z, tint, us, 0.0f },
    };
    device->SetTexture(0, grid.getTexture());
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(QuadVertex));
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
}
