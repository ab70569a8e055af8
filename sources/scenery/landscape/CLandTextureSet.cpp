/*
 * Reads a landscape texture-set XML into atlas and tile sizes plus each tile's name, texture file
 * and colour, then gets the atlas either from its DDS cache or by composing it. load checks and
 * records the sizes, then calls buildCache while the quality console variables set the container's
 * texture size settings. buildCache mounts the cache folder and asks the texture container for the
 * cache file. When that file is absent, it creates an atlas texture, copies each tile texture into
 * it level by level with copyTile, writes the result as DDS below the writable layer and loads it
 * back from there. computeTiles gives each tile a UV rectangle in the same row-major layout that
 * copyTile fills, so tile k sits at column k % tilesPerRow and row k / tilesPerRow.
 */
#include "scenery/landscape/CLandTextureSet.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/files/WritableLayer.h"
#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "foundation/vfs/VFSManager.h"
#include "foundation/xml/XmlValues.h"
#include "platform/FileOS.h"
#include "platform/FileSystem.h"
#include "platform/d3d9/D3DX9.h"
#include "render/texture/CTexture.h"

#include <algorithm>
#include <cstring>

namespace {

// Container name of the atlas while it is being composed; it is released by this name once the
// cache is written, or when creation fails.
constexpr const char* kComposedName = "landTex";
// Loaded in place of a tile texture that does not load; if this fails too, that tile's place is
// left uncopied.
constexpr const char* kFallbackTile = "white.tga";
constexpr int32_t kComposeDivisor = 1024;

// The container's loading size settings, put back when the scope ends.
class TextureSizeScope {
public:
    // Saves the container's current divisor and minimum before overwriting them, so nested scopes
    // unwind in reverse order; copying is deleted so the saved pair is restored exactly once.
    TextureSizeScope(int32_t divisor, int32_t minimum)
        : m_divisor(textureSizeDivisor)
        , m_minimum(textureMinSize)
    {
        textureSizeDivisor = divisor;
        textureMinSize = minimum;
    }
    ~TextureSizeScope()
    {
        textureSizeDivisor = m_divisor;
        textureMinSize = m_minimum;
    }
    TextureSizeScope(const TextureSizeScope&) = delete;
    TextureSizeScope& operator=(const TextureSizeScope&) = delete;

private:
    int32_t m_divisor;
    int32_t m_minimum;
};

// The cache folder of the writable layer as a source of the virtual file
// system: mounted when missing, rescanned after a new cache file when asked.
void mountCacheFolder(bool rescan)
{
    VFS::VFSManager* files = VFS::VFSManager::getInstance();
    const std::string folder = WritableLayer::pathFor(CLandTextureSet::kCacheFolder);
    // With no file system, or no cache folder on disk, nothing is mounted or rescanned; on a first
    // run the folder only exists after buildCache writes the cache, which is why buildCache calls
    // this again afterwards.
    if (files == nullptr || !platform::isAccessibleDirectory(folder)) {
        return;
    }
    // A folder not yet mounted is mounted whatever rescan says; rescan only refreshes a source
    // already mounted, so a newly written cache file becomes visible.
    if (!files->getArchive(folder)) {
        files->mount(folder, "filesystem");
    } else if (rescan) {
        files->rescanArchive(folder);
    }
}

int32_t cvarInt(CVar* variable, int32_t fallback)
{
    // An absent console variable gives the fallback, so load's quality defaults of 1 and 2 apply.
    return variable != nullptr ? variable->intValue() : fallback;
}

} // namespace

CLandTextureSet::~CLandTextureSet()
{
    // The atlas is released from the container by its own name before the shared pointer is
    // dropped; without a container, only the pointer is dropped.
    if (atlas) {
        if (CTextureContainer* textures = CTextureContainer::getInstance()) {
            textures->ReleaseTexture(atlas->getName());
        }
    }
    atlas = SharedPtr<CTexture>();
}

bool CLandTextureSet::load(const std::string& xmlPath)
{
    XmlDescription document;
    const TiXmlElement* set = document.load(xmlPath, "TextureSet");
    if (set == nullptr) {
        return false;
    }
    const int32_t setWidth = xmlReadInt(xmlFindChild(set, "SetWidth"), 0);
    const int32_t setHeight = xmlReadInt(xmlFindChild(set, "SetHeight"), 0);
    const int32_t tileW = xmlReadInt(xmlFindChild(set, "TileWidth"), 0);
    const int32_t tileH = xmlReadInt(xmlFindChild(set, "TileHeight"), 0);
    // Every tile position divides by these: a set without them has no layout.
    if (setWidth <= 0 || setHeight <= 0 || tileW <= 0 || tileH <= 0) {
        logWarning(
            "landscape textures: %s: \"SetWidth\", \"SetHeight\", \"TileWidth\" and \"TileHeight\" must "
            "be positive (%d, %d, %d, %d); the set is refused",
            xmlPath.c_str(), setWidth, setHeight, tileW, tileH);
        return false;
    }
    // From here the set is committed: old tiles and sizes are replaced even if composition fails
    // later.
    tiles.clear();
    atlasWidth = setWidth;
    atlasHeight = setHeight;
    tileWidth = tileW;
    tileHeight = tileH;
    // A missing MipMapCount gives 0, and copyTile then copies no level.
    mipLevels = xmlReadInt(xmlFindChild(set, "MipMapCount"), 0);
    std::vector<std::string> names;
    std::vector<std::string> textures;
    std::vector<std::array<float, 4>> colors;
    for (const TiXmlElement* tile = xmlFindChild(set, "TextureTile"); tile != nullptr;
         tile = xmlNextSibling(tile, "TextureTile")) {
        // A tile without TileName or Texture still takes its index, with an empty name or file
        // name, so each index stays the tile's position in the atlas.
        names.push_back(xmlGetAttribute(xmlFindChild(tile, "TileName"), "value", ""));
        std::string fileName;
        std::string extension;
        // Only file name and extension are kept, e.g. "Art/grass.tga" becomes "grass.tga"; the
        // directory given in the XML is dropped.
        splitPath(
            xmlGetAttribute(xmlFindChild(tile, "Texture"), "value", ""), nullptr, &fileName, &extension);
        textures.push_back(fileName + extension);
        // Colours are read in 0..255 with opaque black as the default and stored in 0..1, so an
        // alpha of 255 becomes 1.0.
        const Color c = xmlReadColor(Color(0.0f, 0.0f, 0.0f, 255.0f), xmlFindChild(tile, "TileColor"));
        colors.push_back({ c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f });
    }
    setPath = xmlPath;
    // The quality settings stay in force for all of buildCache, including the cache lookup, and
    // are restored when load returns.
    TextureSizeScope quality(cvarInt(cv_g_lsTexQuality, 1), cvarInt(cv_g_lsTexMinSz, 2));
    // The result is ignored: a failed composition still makes load return true, with no atlas.
    buildCache(names, textures, colors);
    return true;
}

bool CLandTextureSet::buildCache(const std::vector<std::string>& tileNames,
    const std::vector<std::string>& textureNames, const std::vector<std::array<float, 4>>& colors)
{
    std::string baseName;
    // The cache name comes from the set file's base name only, e.g. "Data\Sets\Grass.xml" gives
    // "Grass.dds", so sets with the same base name share one cache file.
    splitPath(setPath, nullptr, &baseName, nullptr);
    cacheFileName = baseName + ".dds";
    CTextureContainer* container = CTextureContainer::getInstance();
    if (container == nullptr) {
        return false;
    }
    mountCacheFolder(false);
    atlas = container->GetTexture(cacheFileName, D3DFMT_UNKNOWN);
    // Tiles beyond what the atlas holds are not used, and a negative capacity counts as 0; a 2048
    // x 2048 atlas of 512 x 512 tiles holds 4 x 4 = 16.
    const size_t count = std::min(tileNames.size(), static_cast<size_t>(std::max(capacity(), 0)));
    if (atlas) {
        // A cached atlas is taken as it is, without checking it against the XML.
        computeTiles(tileNames, colors, count);
        return true;
    }
    // The atlas is A8R8G8B8 with the XML's mip count, the 4-byte texel layout that copyTile copies
    // row by row.
    SharedPtr<CTexture> composed = container->CreateTexture(
        kComposedName, atlasWidth, atlasHeight, mipLevels, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    if (!composed || composed->getTexture2D() == nullptr) {
        logWarning("landscape textures: %s: no atlas of %d x %d could be made", setPath.c_str(), atlasWidth,
            atlasHeight);
        container->ReleaseTexture(kComposedName);
        return false;
    }
    computeTiles(tileNames, colors, tileNames.size());
    {
        // While tiles load, the container's size settings become a divisor of 1024 and a minimum
        // of the tile width; the quality settings from load come back when this block ends, before
        // the cache is saved.
        TextureSizeScope tileSize(kComposeDivisor, tileWidth);
        for (size_t k = 0; k < count; ++k) {
            SharedPtr<CTexture> tile = container->GetTexture(textureNames[k], D3DFMT_A8R8G8B8);
            if (!tile || tile->getTexture2D() == nullptr) {
                // The failed name is released before the fallback is tried.
                container->ReleaseTexture(textureNames[k]);
                tile = container->GetTexture(kFallbackTile, D3DFMT_A8R8G8B8);
            }
            if (tile && tile->getTexture2D() != nullptr) {
                copyTile(*composed, *tile, static_cast<int32_t>(k) % tilesPerRow(),
                    static_cast<int32_t>(k) / tilesPerRow());
                // Each tile texture is released right after it is copied.
                container->ReleaseTexture(tile->getName());
            }
        }
    }
    const std::string cachePath = WritableLayer::pathFor(kCacheFolder + cacheFileName);
    // A failed write is only logged, and buildCache still returns true.
    if (!WritableLayer::makeParentFolders(cachePath)
        || FAILED(D3DXSaveTextureToFileA(cachePath.c_str(), D3DXIFF_DDS, composed->getTexture(), nullptr))) {
        logWarning("landscape textures: the atlas cache %s could not be written", cachePath.c_str());
    }
    // Both names are released, the path cache is cleared and the folder is rescanned, so the
    // GetTexture below can find the cache file just written.
    container->ReleaseTexture(kComposedName);
    container->ReleaseTexture(cacheFileName);
    composed = SharedPtr<CTexture>();
    platform::clearPathCache();
    mountCacheFolder(true);
    atlas = container->GetTexture(cacheFileName, D3DFMT_UNKNOWN);
    return true;
}

void CLandTextureSet::copyTile(CTexture& target, CTexture& tile, int32_t col, int32_t row)
{
    IDirect3DTexture9* to = target.getTexture2D();
    IDirect3DTexture9* from = tile.getTexture2D();
    for (int32_t i = 0; i < mipLevels; ++i) {
        const auto level = static_cast<UINT>(i);
        D3DSURFACE_DESC toDesc {};
        D3DSURFACE_DESC fromDesc {};
        // A level missing in either texture ends the copy; the levels already copied stay.
        if (FAILED(to->GetLevelDesc(level, &toDesc)) || FAILED(from->GetLevelDesc(level, &fromDesc))) {
            return;
        }
        // Tile sizes halve per level: with 256-texel tiles, level 2 has 64, so column 3 starts at
        // x0 = 192.
        const int32_t tw = tileWidth >> i;
        const int32_t th = tileHeight >> i;
        // A tile texture smaller than the tile, or an atlas level too small
        // for this place, gives only the part both hold.
        const int32_t x0 = col * tw;
        const int32_t y0 = row * th;
        const int32_t width
            = std::min({ tw, static_cast<int32_t>(fromDesc.Width), static_cast<int32_t>(toDesc.Width) - x0 });
        const int32_t height = std::min(
            { th, static_cast<int32_t>(fromDesc.Height), static_cast<int32_t>(toDesc.Height) - y0 });
        // An empty overlap skips only this level.
        if (width <= 0 || height <= 0) {
            continue;
        }
        D3DLOCKED_RECT toRect {};
        D3DLOCKED_RECT fromRect {};
        if (FAILED(to->LockRect(level, &toRect, nullptr, 0))) {
            return;
        }
        // The atlas level is unlocked again if the tile cannot be locked, so no level is left
        // locked on return.
        if (FAILED(from->LockRect(level, &fromRect, nullptr, D3DLOCK_READONLY))) {
            to->UnlockRect(level);
            return;
        }
        for (int32_t y = 0; y < height; ++y) {
            // Rows are read from the tile's top-left at 4 bytes per texel, each texture stepping
            // by its own pitch, since rows can be padded.
            const auto* source = static_cast<const uint8_t*>(fromRect.pBits) + y * fromRect.Pitch;
            auto* destination = static_cast<uint8_t*>(toRect.pBits) + (y0 + y) * toRect.Pitch + x0 * 4;
            std::memcpy(destination, source, static_cast<size_t>(width) * 4);
        }
        from->UnlockRect(level);
        to->UnlockRect(level);
    }
}

void CLandTextureSet::computeTiles(
    const std::vector<std::string>& tileNames, const std::vector<std::array<float, 4>>& colors, size_t count)
{
    tiles.resize(count);
    // perRow is at least 1, so the division and modulo below never divide by zero.
    const int32_t perRow = std::max(tilesPerRow(), 1);
    const auto aw = static_cast<float>(atlasWidth);
    const auto ah = static_cast<float>(atlasHeight);
    // du and dv turn the border from texels into UV units.
    const float du = static_cast<float>(kTileBorder) / aw;
    const float dv = static_cast<float>(kTileBorder) / ah;
    for (size_t i = 0; i < count; ++i) {
        LandTextureTile& tile = tiles[i];
        // Missing names or colours give an empty name and opaque black.
        tile.name = i < tileNames.size() ? tileNames[i] : std::string();
        tile.color = i < colors.size() ? colors[i] : std::array<float, 4> { 0.0f, 0.0f, 0.0f, 1.0f };
        tile.width = tileWidth;
        tile.height = tileHeight;
        const auto c = static_cast<float>(static_cast<int32_t>(i) % perRow);
        const auto r = static_cast<float>(static_cast<int32_t>(i) / perRow);
        // Example: a 2048-wide atlas of 512 tiles with i = 5 gives c = 1 and r = 1, so u0 = 0.25 +
        // 20/2048 ≈ 0.2598 and u1 = 0.5 − 0.0098 ≈ 0.4902.
        const float u0 = static_cast<float>(tileWidth) * c / aw + du;
        const float u1 = static_cast<float>(tileWidth) * (c + 1.0f) / aw - du;
        const float v0 = static_cast<float>(tileHeight) * r / ah + dv;
        const float v1 = static_cast<float>(tileHeight) * (r + 1.0f) / ah - dv;
        tile.uv = { u0, v0, u1, v0, u0, v1, u1, v1 };
    }
}
