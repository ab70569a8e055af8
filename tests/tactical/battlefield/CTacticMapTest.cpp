// The battle's map: the tree catalogue from the game parameters, the trees'
// drawable in the scene, a new terrain in its own octree, the map data
// (terrain, then trees) saved and loaded, forged tree counts, the trees'
// material and the light set up again after a load.
#include "tactical/battlefield/CTacticMap.h"

#include "foundation/attr/AttributeXml.h"
#include "foundation/files/MapDataReader.h"
#include "foundation/files/MemoryBuffer.h"
#include "foundation/vfs/VFSManager.h"
#include "render/mesh/MeshContainer.h"
#include "scenery/CTacticSceneManager.h"
#include "scenery/landscape/CLandscape.h"
#include "scenery/objects/TreesRenderObject.h"
#include "scenery/trees/CTacticTree.h"
#include "scenery/trees/CTreeContainer.h"
#include "scenery/trees/CTreeManager.h"

#include "scenery/trees/TreeTestHelpers.h"
#include "support/MeshFileWriter.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

using namespace testing_support;

namespace {

// The land texture set the tests create maps with; its folder is linked in from the game data.
constexpr const char* kSet = "Data\\LandTextures\\LandTexSet.xml";

// The game parameters: "TreesTypes" of the trees' tests under a top node.
Attr::AttributeHandle gameParameters()
{
    std::string types(kTreeTypesXml);
    // Cuts the outer <root> and </root> from the trees' test XML, so its contents can sit under an
    // object named Params.
    types = types.substr(std::strlen("<root>"), types.size() - std::strlen("<root></root>"));
    return Attr::parseAttributeXml(("<root><object name=\"Params\">" + types + "</object></root>").c_str());
}

struct CTacticMapTest : ::testing::Test {
    CTacticMapTest()
    {
        const std::filesystem::path data(KELMO_DATA_DIR);
        const std::filesystem::path own = folder.path() / "Data";
        // The texture and Misc folders are linked rather than copied, so the tests read the game
        // data in place.
        std::filesystem::create_directory_symlink(data / "LandTextures", own / "LandTextures");
        std::filesystem::create_directory_symlink(data / "Misc", own / "Misc");
        for (const auto& entry : std::filesystem::directory_iterator(data / "Shader")) {
            // GameFolder has already copied the .fx effects, so only the other shader files are
            // copied here.
            if (entry.path().extension() != ".fx") {
                std::filesystem::copy_file(entry.path(), own / "Shader" / entry.path().filename());
            }
        }
        const float centre[3] = { 0, 1, 0 };
        const std::string box = meshFileBytes(boxMesh(1.0f, centre, 0xFF208020));
        // Both tree models are the same box mesh file, written where the tree types look for their
        // models.
        folder.write("Data/Objects/Trees/Models/oak.bin", box);
        folder.write("Data/Objects/Trees/Models/grass.bin", box);
        // Mounts the game folder's Data, so the map finds the files above through the VFS.
        VFS::mountFolderTree("Data", "?");
        scene = std::make_unique<CTacticSceneManager>(device.device());
        land = std::make_unique<CLandscape>(scene.get());
        map = std::make_unique<CTacticMap>(scene.get(), land.get(), gameParameters());
    }
    ~CTacticMapTest() override
    {
        // The map goes first, then the landscape, then the scene, all before the containers and
        // the device declared above them.
        map.reset();
        land.reset();
        scene.reset();
    }

    // Declaration order is setup order: the folder becomes current before the VFS, and the device
    // and containers exist before the constructor body makes the scene.
    GameFolder folder;
    VFS::VFSManager files;
    SceneDevice device;
    MeshContainer meshes;
    InstanceBufferContainer instanceBuffers;
    std::unique_ptr<CTacticSceneManager> scene;
    std::unique_ptr<CLandscape> land;
    std::unique_ptr<CTacticMap> map;
};

TEST_F(CTacticMapTest, TheMapBringsTheCatalogueTheContainerAndTheTreesDrawable)
{
    EXPECT_EQ(CTreeManager::getInstance(), map->getTreeManager());
    // The catalogue holds the tree types parsed from gameParameters().
    EXPECT_EQ(map->getTreeManager()->getTypes().size(), 4u);
    EXPECT_EQ(CTreeContainer::getInstance(), map->getTreeContainer());
    EXPECT_EQ(map->getTreeContainer()->getSceneManager(), scene.get());
    const auto& layer = scene->getLayer(CTacticMap::kTreesLayer);
    ASSERT_EQ(layer.size(), 1u);
    EXPECT_EQ(layer[0], map->getTreesRenderObject());

    map->SetMaterialTreesDiffuse(Color(0.5f, 0.25f, 1.0f, 1.0f));
    map->SetMaterialTreesAmbient(Color(0.1f, 0.2f, 0.3f, 1.0f));
    const D3DMATERIAL9& material = map->getTreesRenderObject()->getMaterial();
    EXPECT_FLOAT_EQ(material.Diffuse.g, 0.25f);
    EXPECT_FLOAT_EQ(material.Ambient.b, 0.3f);

    // Destroying the map removes its drawable from the scene and clears the container singleton.
    map.reset();
    EXPECT_TRUE(scene->getLayer(CTacticMap::kTreesLayer).empty()) << "the drawable goes with the map";
    EXPECT_EQ(CTreeContainer::getInstance(), nullptr);
}

TEST_F(CTacticMapTest, ANewTerrainStandsInItsOwnOctreeUnderTheBattlesLight)
{
    // Creating the map also builds the visibility octree and adds the battle's single light.
    ASSERT_TRUE(map->create(150, 150, kSet));
    EXPECT_EQ(land->patches.size(), 256u);
    ASSERT_NE(scene->getVisibilityManager(), nullptr);
    EXPECT_EQ(scene->countLights(), 1);
    // A tree placed before the failing create must be gone after it.
    CTacticTree* oak = map->getTreeContainer()->createTree(nullptr, Vector3(100, 100, -100), 1);
    ASSERT_NE(oak, nullptr);

    // A missing texture set fails the create, yet the previous map's trees and patches have
    // already been cleared.
    EXPECT_FALSE(map->create(150, 150, "Data\\LandTextures\\NoSuchSet.xml"));
    EXPECT_EQ(map->getTreeContainer()->treeCount(), 0u) << "a new map starts without trees";
    EXPECT_TRUE(land->patches.empty());
}

TEST_F(CTacticMapTest, TheMapDataKeepsTheTerrainAndTheTrees)
{
    ASSERT_TRUE(map->create(150, 150, kSet));
    // The raised vertex must come back from the load at the height checked below.
    land->raiseHeight(40, 40, 5, 25.0f);
    CTreeContainer& trees = *map->getTreeContainer();
    ASSERT_NE(trees.createTree(nullptr, Vector3(80, 100, -80), 1), nullptr);
    ASSERT_NE(trees.createTree(nullptr, Vector3(90, 100, -60), 3), nullptr);
    ASSERT_NE(trees.createTree(nullptr, Vector3(30, 100, -20), 2), nullptr);
    MemoryBuffer saved(1 << 22);
    ASSERT_TRUE(map->save(saved));

    const MapDataReader original(saved.getData(), static_cast<size_t>(saved.getLength()), 7);
    MapDataReader reader = original;
    ASSERT_TRUE(map->load(reader, "saved"));
    // A full load consumes every byte: first the terrain, then the trees.
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_FLOAT_EQ(land->grid->vertexAt(40, 40).y, 125.0f);
    ASSERT_EQ(trees.treeCount(), 3u);
    EXPECT_EQ(trees.getList(0)[0]->getPosition(), Vector3(80, 100, -80));
    EXPECT_EQ(trees.getList(2)[0]->getType()->gameId, 3);
    // Loading sets up the light again without adding a second one.
    EXPECT_EQ(scene->countLights(), 1) << "the light is set up again, once";

    // A forged count past the data: the trees that are there load.
    MemoryBuffer forged(1 << 22);
    ASSERT_TRUE(land->save(forged));
    // The forged data is a terrain, then a tree count of a million, then a single tree record; the
    // load stops at the end of the data and keeps the one tree.
    const int32_t count = 1000000;
    forged.write(&count, sizeof count);
    std::vector<uint8_t> record;
    trees.getList(0)[0]->write(record);
    forged.write(record.data(), static_cast<int32_t>(record.size()));
    MapDataReader forgedReader(forged.getData(), static_cast<size_t>(forged.getLength()), 7);
    ASSERT_TRUE(map->load(forgedReader, "forged"));
    EXPECT_EQ(trees.treeCount(), 1u);

    // A terrain that does not load: refused, nothing of the old map left.
    MapDataReader cut(saved.getData(), 40, 7);
    EXPECT_FALSE(map->load(cut, "cut"));
    EXPECT_EQ(trees.treeCount(), 0u);
    EXPECT_TRUE(land->patches.empty());
}

} // namespace
