/*
 * Tests the landscape texture atlas: how tiles are placed in rows inside a 20-texel border, and
 * how a set file is loaded, composed into an atlas and cached in the writable layer. It also
 * covers how incomplete set files are refused and how a tile texture smaller than the tile is
 * copied. The helpers build set XML for the test game folder and read one texel back from an atlas
 * by locking its top mip level.
 */
#include "scenery/landscape/CLandTextureSet.h"

#include "foundation/log/Log.h"
#include "foundation/files/WritableLayer.h"
#include "render/texture/CTexture.h"

#include "scenery/landscape/LandscapeTestSupport.h"
#include "support/TgaFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace testing_support;

namespace {

// A set file in the game folder with the given elements inside "TextureSet".
std::string setXml(const std::string& body)
{
    // Wraps the given elements in a TextureSet root under an XML declaration.
    return "<?xml version=\"1.0\" ?>\n<TextureSet>\n" + body + "</TextureSet>\n";
}

std::string tileXml(const std::string& texture)
{
    // Every tile gets the same name, t; only its Texture value differs.
    return "<TextureTile><TileName value=\"t\" /><Texture value=\"" + texture + "\" /></TextureTile>\n";
}

const std::string kSizes = "<SetWidth value=\"64\" /><SetHeight value=\"64\" /><TileWidth value=\"32\" />"
                           "<TileHeight number=\"32\" /><MipMapCount value=\"1\" />\n";

// Reads one 32-bit texel at (x, y) from mip level 0, stepping by the locked pitch per row and by 4
// bytes per texel; it returns 0 if the lock fails.
uint32_t atlasTexel(CTexture& atlas, int x, int y)
{
    D3DLOCKED_RECT rect {};
    if (FAILED(atlas.getTexture2D()->LockRect(0, &rect, nullptr, D3DLOCK_READONLY))) {
        return 0;
    }
    const uint32_t texel = *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(rect.pBits)
        + static_cast<ptrdiff_t>(y) * rect.Pitch + static_cast<ptrdiff_t>(x) * 4);
    atlas.getTexture2D()->UnlockRect(0);
    return texel;
}

TEST(CLandTextureSet, TilesLieInRowsInsideA20TexelBorder)
{
    CLandTextureSet set;
    set.atlasWidth = 2048;
    set.atlasHeight = 2048;
    set.tileWidth = 256;
    set.tileHeight = 256;
    // 2048 / 256 gives 8 tiles across and 8 down, so 64.
    EXPECT_EQ(set.capacity(), 64);
    set.computeTiles(std::vector<std::string>(10, "t"), { { 0.5f, 0.25f, 0.0f, 1.0f } }, 10);
    ASSERT_EQ(set.tiles.size(), 10u);
    // With 8 tiles per row, tile 9 is the second tile of row 1 and spans texels 256 to 512 both
    // ways; its UVs are pulled in by the 20-texel border on each side.
    const LandTextureTile& tile = set.tiles[9];
    EXPECT_FLOAT_EQ(tile.uv[0], 256.0f / 2048.0f + 20.0f / 2048.0f);
    EXPECT_FLOAT_EQ(tile.uv[1], 256.0f / 2048.0f + 20.0f / 2048.0f) << "row 1";
    EXPECT_FLOAT_EQ(tile.uv[2], 512.0f / 2048.0f - 20.0f / 2048.0f);
    EXPECT_FLOAT_EQ(tile.uv[7], 512.0f / 2048.0f - 20.0f / 2048.0f);
    EXPECT_EQ(tile.width, 256);
    // Tile 0 takes the one colour given, whose green is 0.25.
    EXPECT_FLOAT_EQ(set.tiles[0].color[1], 0.25f);
}

TEST(CLandTextureSet, TheAtlasIsComposedOnceAndCachedInTheWritableLayer)
{
    LandscapeWorld world;
    CLandTextureSet set;
    ASSERT_TRUE(set.load("Data\\LandTextures\\LandTexSet.xml"));
    // The cache file takes the set file's base name with a .dds extension.
    EXPECT_EQ(set.cacheFileName, "LandTexSet.dds");
    EXPECT_EQ(set.tiles.size(), 4u);
    EXPECT_EQ(set.tiles[3].name, "Sand");
    EXPECT_NEAR(set.tiles[3].color[0], 196.0f / 255.0f, 1e-6f);
    ASSERT_TRUE(set.atlas);
    EXPECT_EQ(set.atlas->getWidth(), 1024);
    EXPECT_EQ(set.atlas->getMipLevels(), 9);
    // The composed atlas lands under Written in the test folder, while the data directory is left
    // untouched.
    const std::filesystem::path cache = world.folder.path() / "Written" / "Data" / "Art" / "Textures"
        / "Landscape" / "Cache" / "LandTexSet.dds";
    EXPECT_TRUE(std::filesystem::exists(cache));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(KELMO_DATA_DIR) / "Art"))
        << "Data stays as it is";
    // Sand (tile 3) lies in column 3 of row 0: a light colour.
    const uint32_t sand = atlasTexel(*set.atlas, 3 * 256 + 100, 100);
    // Bits 16 to 23 of the texel must exceed 150 for the light sand colour.
    EXPECT_GT(sand >> 16 & 0xFF, 150u);

    // A second load takes the cache and composes nothing, even when the tiles changed.
    const auto written = std::filesystem::last_write_time(cache);
    // The changed set has the same file name, so it maps to the same LandTexSet.dds cache.
    world.folder.write("Data/Other/LandTexSet.xml",
        setXml("<SetWidth value=\"1024\" /><SetHeight value=\"1024\" /><TileWidth value=\"256\" />"
               "<TileHeight value=\"256\" /><MipMapCount value=\"9\" />"
            + tileXml("grass.dds")));
    CLandTextureSet again;
    ASSERT_TRUE(again.load("Data\\Other\\LandTexSet.xml"));
    EXPECT_EQ(std::filesystem::last_write_time(cache), written);
    ASSERT_TRUE(again.atlas);
    EXPECT_EQ(atlasTexel(*again.atlas, 3 * 256 + 100, 100), sand) << "the cache, not the changed set";
    // The tile list still comes from the new file, though the atlas comes from the cache.
    EXPECT_EQ(again.tiles.size(), 1u);
}

TEST(CLandTextureSet, SetsWithoutSizesAreRefusedAndShortTilesCopyWithinBoth)
{
    LandscapeWorld world;
    const struct {
        const char* what;
        std::string xml;
    } refused[] = {
        { "no TileWidth",
            setXml("<SetWidth value=\"64\" /><SetHeight value=\"64\" /><TileHeight value=\"32\" />") },
        { "no SetWidth",
            setXml("<SetHeight value=\"64\" /><TileWidth value=\"32\" /><TileHeight value=\"32\" />") },
        { "no TileHeight",
            setXml("<SetWidth value=\"64\" /><SetHeight value=\"64\" /><TileWidth value=\"32\" />") },
        { "a negative size",
            setXml("<SetWidth value=\"-64\" /><SetHeight value=\"64\" /><TileWidth value=\"32\" />"
                   "<TileHeight value=\"32\" />") },
        { "no TextureSet", "<?xml version=\"1.0\" ?>\n<Other />\n" },
        { "not XML", "<<<" },
    };
    for (const auto& c : refused) {
        world.folder.write("Bad.xml", c.xml);
        CLandTextureSet set;
        // Two placeholder tiles show that a refused load leaves the existing tiles as they were.
        set.tiles.resize(2);
        QCC::LogCapture log;
        EXPECT_FALSE(set.load("Bad.xml")) << c.what;
        // Each refusal logs a line naming the file.
        EXPECT_TRUE(log.contains("Bad.xml")) << c.what;
        EXPECT_EQ(set.tiles.size(), 2u) << c.what;
        EXPECT_FALSE(set.atlas) << c.what;
    }

    // A 16 x 16 tile texture in a set of 32-texel tiles with two mip levels
    // (the texture has one): copied within both, the rest left alone.
    world.folder.write("Data/Small/small.tga", makeTga(16, 16, 32, std::vector<uint32_t>(256, 0xFF00FF00u)));
    world.folder.write("Data/Small/Small.xml",
        setXml("<SetWidth value=\"64\" /><SetHeight value=\"64\" /><TileWidth value=\"32\" />"
               "<TileHeight value=\"32\" /><MipMapCount value=\"2\" />"
            + tileXml("small.tga") + tileXml("missing.tga")));
    // Mounting Data/Small lets the bare name small.tga in the tile list be found.
    VFS::VFSManager::getInstance()->mount("Data/Small", "filesystem");
    CLandTextureSet set;
    ASSERT_TRUE(set.load("Data\\Small\\Small.xml"));
    ASSERT_TRUE(set.atlas);
    // Texel (5, 5) lies in the 16 x 16 copy at the top left of tile 0, so it shows the green.
    EXPECT_EQ(atlasTexel(*set.atlas, 5, 5), 0xFF00FF00u);
    // Tile 1 starts at x 32.
    EXPECT_EQ(atlasTexel(*set.atlas, 32 + 5, 5), 0xFFFFFFFFu) << "a missing tile texture is white";
    EXPECT_EQ(set.tiles.size(), 2u);
}

} // namespace
