// The terrain's texture set: one square atlas of equally sized tiles with a
// mip chain of its own, described by an XML file (atlas and tile sizes, the
// tile textures). The atlas is composed once from the tile textures and
// cached as a DDS file "<set name>.dds" under the cache folder; later loads
// take the cache and compose nothing. The cache is never checked against
// the XML: changing a set means deleting its cache file.
//
// The cache is written below the game folder's writable layer and read
// through the virtual file system, whose source for the cache folder the
// set mounts when it writes a cache. A texture id of the cells is the index
// of a tile. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/Singleton.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CTexture;

struct LandTextureTile {
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    std::array<float, 4> color { 0.0f, 0.0f, 0.0f, 1.0f }; // r, g, b, a in 0 .. 1
    // (u0, v0), (u1, v0), (u0, v1), (u1, v1): the tile inside a 20-texel border.
    std::array<float, 8> uv {};
};

class CLandTextureSet : public QCC::Singleton<CLandTextureSet> {
public:
    static constexpr const char* kCacheFolder = "Data\\Art\\Textures\\Landscape\\Cache\\";
    static constexpr int32_t kTileBorder = 20;

    CLandTextureSet() = default;
    // Releases the atlas from the texture container.
    virtual ~CLandTextureSet();

    // Reads the set and gets its atlas from the cache or composes it. False
    // (logged) when the XML does not read, has no "TextureSet", or lacks a
    // positive atlas or tile size; then nothing changes. A failed
    // composition still gives true, with no atlas.
    bool load(const std::string& xmlPath);
    bool buildCache(const std::vector<std::string>& tileNames, const std::vector<std::string>& textureNames,
        const std::vector<std::array<float, 4>>& colors);
    void computeTiles(const std::vector<std::string>& tileNames,
        const std::vector<std::array<float, 4>>& colors, size_t count);

    int32_t tilesPerRow() const { return tileWidth > 0 ? atlasWidth / tileWidth : 0; }
    // How many tiles the atlas holds.
    int32_t capacity() const { return tileHeight > 0 ? atlasHeight / tileHeight * tilesPerRow() : 0; }

    SharedPtr<CTexture> atlas;
    std::vector<LandTextureTile> tiles;
    std::string cacheFileName;
    std::string setPath;
    int32_t atlasWidth = 0;
    int32_t atlasHeight = 0;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t mipLevels = 0;

private:
    // Copies every mip level of the tile texture into its place in the atlas,
    // within both textures.
    void copyTile(CTexture& target, CTexture& tile, int32_t col, int32_t row);
};
