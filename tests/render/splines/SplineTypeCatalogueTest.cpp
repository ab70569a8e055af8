/*
 * Checks how SplineTypeCatalogue reads road kinds from an XML list of named objects. Each kind
 * with an integer ID is stored under that id, and a later kind with the same id replaces the
 * earlier one. Fields a kind leaves out keep their defaults, and sizes that would space no samples
 * are reset, with a logged line for each. A kind without an ID is skipped and logged, and an
 * unknown id returns a default kind whose id is -1. The last test loads the game's own list and
 * checks that ids run from 0 and that every texture file exists.
 */
#include "render/splines/SplineTypeCatalogue.h"

#include "foundation/log/Log.h"
#include "platform/FileOS.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Five kinds with ids 4, 7, none, 4 and 9: the one without an ID is dropped and the repeated 4
// collapses, so three ids remain.
const char* const kCatalogue = R"(<?xml version="1.0" standalone="yes" ?>
<root>
  <object name="SplineObjects">
    <object name="A_Track">
      <integer name="ID" value="4" />
      <string name="Texture" value="track.tga" />
      <float name="Width" value="5.5" />
      <integer name="AplhaRadius" value="3" />
      <float name="SizeOfTexture" value="48.9" />
      <integer name="NumOfTextureTiles" value="2" />
      <integer name="NumOfTiles" value="3" />
    </object>
    <object name="B_Bare">
      <integer name="ID" value="7" />
    </object>
    <object name="C_NoId">
      <string name="Texture" value="lost.tga" />
    </object>
    <object name="D_SameId">
      <integer name="ID" value="4" />
      <string name="Texture" value="later.tga" />
    </object>
    <object name="E_Zero">
      <integer name="ID" value="9" />
      <integer name="SizeOfTexture" value="0" />
      <integer name="NumOfTextureTiles" value="0" />
      <integer name="NumOfTiles" value="-2" />
    </object>
  </object>
</root>
)";

} // namespace

TEST(SplineTypeCatalogue, KindsAreReadByIdOverTheDefaults)
{
    TempDir dir;
    writeFileBytes(dir.path() / "kinds.xml", kCatalogue);
    SplineTypeCatalogue catalogue;
    // Captures log lines from here on, so the messages for C_NoId and E_Zero can be checked after
    // the load.
    QCC::LogCapture log;
    ASSERT_TRUE(catalogue.load(dir.file("kinds.xml")));
    EXPECT_TRUE(catalogue.isLoaded());
    EXPECT_EQ(catalogue.getTypeCount(), 3);

    // The later kind of id 4 replaced the first.
    const SplineType& later = catalogue.getType(4);
    EXPECT_EQ(later.name, "D_SameId");
    EXPECT_EQ(later.texture, "later.tga");

    const SplineType& bare = catalogue.getType(7);
    EXPECT_EQ(bare.name, "B_Bare");
    EXPECT_EQ(bare.texture, "");
    // Every field but the name and id keeps its default: width 64, alpha radius 2, size of texture
    // 256 and one tile of each kind.
    EXPECT_EQ(bare.width, 64.0f);
    EXPECT_EQ(bare.alphaRadius, 2);
    EXPECT_EQ(bare.sizeOfTexture, 256.0f);
    EXPECT_EQ(bare.numOfTextureTiles, 1);
    EXPECT_EQ(bare.numOfTiles, 1);

    EXPECT_TRUE(log.contains("\"C_NoId\" has no \"ID\""));

    // Sizes that would space no samples are replaced, with a line each.
    const SplineType& zero = catalogue.getType(9);
    EXPECT_EQ(zero.sizeOfTexture, 256.0f);
    EXPECT_EQ(zero.numOfTextureTiles, 1);
    EXPECT_EQ(zero.numOfTiles, 1);
    EXPECT_TRUE(log.contains("Road kind \"E_Zero\": size of texture 0 spaces no samples"));
    EXPECT_TRUE(log.contains("Road kind \"E_Zero\": -2 tiles"));

    // An unknown id gives the default kind.
    const SplineType& unknown = catalogue.getType(5);
    EXPECT_EQ(unknown.id, -1);
    EXPECT_EQ(unknown.width, 64.0f);
}

TEST(SplineTypeCatalogue, FieldsOfAFullKindAndTheWholeSizeOfTexture)
{
    TempDir dir;
    std::string text = kCatalogue;
    // Moves D_SameId off id 4 so that A_Track keeps it: the twelve replaced characters end just
    // before the digit, so an 8 goes in front of the 4 and the id reads 84.
    text.replace(text.find("\"ID\" value=\"4\" />\n      <string name=\"Texture\" value=\"later"), 12, "\"ID\" value=\"8");
    writeFileBytes(dir.path() / "kinds.xml", text);
    SplineTypeCatalogue catalogue;
    ASSERT_TRUE(catalogue.load(dir.file("kinds.xml")));
    const SplineType& track = catalogue.getType(4);
    EXPECT_EQ(track.name, "A_Track");
    EXPECT_EQ(track.texture, "track.tga");
    EXPECT_EQ(track.width, 5.5f);
    EXPECT_EQ(track.alphaRadius, 3);
    EXPECT_EQ(track.sizeOfTexture, 48.0f); // read as a whole number
    EXPECT_EQ(track.numOfTextureTiles, 2);
    EXPECT_EQ(track.numOfTiles, 3);
}

TEST(SplineTypeCatalogue, MissingFileLeavesNoKinds)
{
    SplineTypeCatalogue catalogue;
    QCC::LogCapture log;
    EXPECT_FALSE(catalogue.load("nowhere/kinds.xml"));
    // A failed load still marks the catalogue as loaded, with no kinds in it.
    EXPECT_TRUE(catalogue.isLoaded());
    EXPECT_EQ(catalogue.getTypeCount(), 0);
    EXPECT_EQ(catalogue.getType(0).id, -1);
    EXPECT_TRUE(log.contains("nowhere/kinds.xml"));
}

TEST(SplineTypeCatalogue, TheGamesKindsNameTexturesThatExist)
{
    SplineTypeCatalogue catalogue;
    ASSERT_TRUE(catalogue.load(std::string(KELMO_DATA_DIR) + "/Misc/Splines/SplineObjects.xml"));
    ASSERT_GE(catalogue.getTypeCount(), 3);
    for (int32_t id = 0; id < catalogue.getTypeCount(); ++id) {
        const SplineType& type = catalogue.getType(id);
        EXPECT_EQ(type.id, id) << "kinds are numbered from 0, as the editor selects them";
        std::string path = type.texture;
        // Game paths start with the five characters Data and a backslash; these are cut off and
        // the rest is joined to the data folder.
        ASSERT_EQ(path.rfind("Data\\", 0), 0u) << path;
        EXPECT_TRUE(platform::pathExists(std::string(KELMO_DATA_DIR) + "/" + path.substr(5))) << path;
        EXPECT_GT(type.width, 0.0f);
    }
}
