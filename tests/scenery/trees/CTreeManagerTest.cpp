// The tree type catalogue: keys and their defaults, ids read later winning,
// grass switched off, leaves and emitter vectors, bird-point files, and bad
// descriptions loaded as far as they are sound.
#include "scenery/trees/CTreeManager.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"

#include "scenery/trees/TreeTestHelpers.h"
#include "support/SavedCVar.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Wraps the given object elements in a TreesTypes object under a root, the shape that load takes
// as its catalogue node.
Attr::AttributeHandle typesOf(const std::string& objects)
{
    return Attr::parseAttributeXml(
        ("<root><object name=\"TreesTypes\">" + objects + "</object></root>").c_str());
}

// Binary mode writes the text byte for byte, with no newline translation.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(CTreeManager, AMissingKeyTakesItsDefault)
{
    // A type with only an id and a model takes every other key's default; the default kind 3 is
    // one that no list of the container takes.
    CTreeManager manager;
    manager.load(typesOf("<object name=\"Bare\"><integer name=\"GameId\" value=\"7\"/>"
                         "<string name=\"ModelLod1\" value=\"Woods\\birch.obj\"/></object>"),
        "birds\\", "models\\");
    const CTreeType* type = manager.getType(7);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->name, "Bare");
    EXPECT_EQ(type->kind, 3) << "refused by the container";
    EXPECT_EQ(type->distLod12, 0.5f);
    EXPECT_EQ(type->distLod23, 0.5f);
    EXPECT_FALSE(type->damagedByTank);
    EXPECT_TRUE(type->leaves.empty());
    EXPECT_EQ(type->minLeafSizeX, -1.0f);
    EXPECT_EQ(type->maxLeafSizeY, -1.0f);
    EXPECT_EQ(type->emitterBoxSize, Vector3());
    // modelName keeps only the file's stem, dropping the backslash folder and the .obj extension.
    EXPECT_EQ(type->modelName, "birch") << "no folder, no extension";
    EXPECT_EQ(manager.getModelFolder(), "models\\");
    EXPECT_EQ(manager.getType(8), nullptr);
}

TEST(CTreeManager, TheTypeReadLaterWinsAnId)
{
    CTreeManager manager;
    // Both objects claim id 5; the one read second replaces the first, leaving a single entry.
    manager.load(typesOf("<object name=\"A\"><integer name=\"GameId\" value=\"5\"/><integer name=\"type\" "
                         "value=\"0\"/></object>"
                         "<object name=\"B\"><integer name=\"GameId\" value=\"5\"/><integer name=\"type\" "
                         "value=\"1\"/></object>"),
        "", "");
    ASSERT_NE(manager.getType(5), nullptr);
    EXPECT_EQ(manager.getType(5)->name, "B");
    EXPECT_EQ(manager.getTypes().size(), 1u);

    // An empty node keeps what was loaded.
    manager.load(Attr::AttributeHandle(), "x", "y");
    EXPECT_NE(manager.getType(5), nullptr);
}

TEST(CTreeManager, GrassIsLeftOutWhileSwitchedOff)
{
    testing_support::SavedCVar saved(cv_g_DisableAllGrass);
    // With grass switched off, the Tuft of kind 2 is not loaded, while the other types are.
    cv_g_DisableAllGrass->setBool(true);
    CTreeManager manager;
    manager.load(Attr::parseAttributeXml(testing_support::kTreeTypesXml), "", "");
    EXPECT_EQ(manager.getType(3), nullptr);
    EXPECT_NE(manager.getType(1), nullptr);
}

TEST(CTreeManager, LeavesBringTheirSizesAndEmitterAndFallThroughTheHook)
{
    CTreeManager manager;
    // Leaves are split on spaces with empty parts skipped. EmiterBoxSize fills missing numbers
    // with 0, EmiterDeltaPos uses only its first three, and a trailing f after a number is read
    // past.
    manager.load(typesOf("<object name=\"Elm\"><integer name=\"GameId\" value=\"1\"/>"
                         "<string name=\"Leaves\" value=\"  leaf_a   leaf_b \"/>"
                         "<string name=\"EmiterBoxSize\" value=\"4  5\"/>"
                         "<string name=\"EmiterDeltaPos\" value=\"1 2 3 4\"/>"
                         "<string name=\"MinLeaveSizeX\" value=\"0.25f\"/></object>"
                         "<object name=\"Bare\"><integer name=\"GameId\" value=\"2\"/></object>"),
        "", "");
    const CTreeType* elm = manager.getType(1);
    ASSERT_NE(elm, nullptr);
    ASSERT_EQ(elm->leaves.size(), 2u);
    EXPECT_EQ(elm->leaves[1], "leaf_b");
    EXPECT_EQ(elm->emitterBoxSize, Vector3(4, 5, 0)) << "a missing number is 0";
    EXPECT_EQ(elm->emitterOffset, Vector3(1, 2, 3));
    EXPECT_EQ(elm->minLeafSizeX, 0.25f);
    // The sizes Elm doesn't set read 0.5 and 1.0 here, not the -1 that the leafless Bare type gets
    // in the first test.
    EXPECT_EQ(elm->minLeafSizeY, 0.5f);
    EXPECT_EQ(elm->maxLeafSizeX, 1.0f);

    std::vector<LeavesEmission> emitted;
    // leavesEmitter is a static hook, and the lambda captures emitted by reference, so the hook is
    // cleared before emitted goes out of scope.
    CTreeManager::leavesEmitter() = [&](const LeavesEmission& e) { emitted.push_back(e); };
    manager.emitLeaves(*elm, Vector3(10, 0, -10));
    manager.emitLeaves(*manager.getType(2), Vector3());
    CTreeManager::leavesEmitter() = nullptr;
    ASSERT_EQ(emitted.size(), 1u) << "a type without leaves drops none";
    // The emission point is the tree's position plus the emitter offset: (10, 0, -10) + (1, 2, 3)
    // = (11, 2, -7).
    EXPECT_EQ(emitted[0].position, Vector3(11, 2, -7));
    EXPECT_EQ(emitted[0].names->size(), 2u);
}

TEST(CTreeManager, BirdPointsComeWithZNegatedAndABadFileAddsNone)
{
    testing_support::TempDir dir;
    // The types' bird-point file names are relative, so the temp directory is made current for the
    // load.
    testing_support::ScopedCurrentDirectory here(dir.path());
    writeText(dir.file("good.xml"),
        "<All><BirdPos><Translate x=\"1\" y=\"2\" z=\"3\"/></BirdPos><Other/>"
        "<BirdPos><Translate x=\"4\" y=\"5\" z=\"-6\"/></BirdPos><BirdPos/></All>");
    writeText(dir.file("rootless.xml"), "<Points><BirdPos/></Points>");
    writeText(dir.file("broken.xml"), "<All><BirdPos>");
    CTreeManager manager;
    QCC::LogCapture log;
    manager.load(typesOf("<object name=\"A\"><integer name=\"GameId\" value=\"1\"/><string "
                         "name=\"BirdPointFile\" value=\"good.xml\"/></object>"
                         "<object name=\"B\"><integer name=\"GameId\" value=\"2\"/><string "
                         "name=\"BirdPointFile\" value=\"rootless.xml\"/></object>"
                         "<object name=\"C\"><integer name=\"GameId\" value=\"3\"/><string "
                         "name=\"BirdPointFile\" value=\"broken.xml\"/></object>"
                         "<object name=\"D\"><integer name=\"GameId\" value=\"4\"/><string "
                         "name=\"BirdPointFile\" value=\"absent.xml\"/></object>"),
        "", "");
    ASSERT_NE(manager.getType(1), nullptr);
    const std::vector<Vector3>& points = manager.getType(1)->birdPoints;
    // good.xml gives three points: each BirdPos in order with z negated (3 becomes -3, -6 becomes
    // 6), an empty one as zero, and Other skipped.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], Vector3(1, 2, -3));
    EXPECT_EQ(points[1], Vector3(4, 5, 6));
    EXPECT_EQ(points[2], Vector3()) << "no Translate reads as zero";
    // A file whose root is not All, a malformed one and a missing one each leave the type loaded
    // without points; the first two are logged by name.
    for (int32_t id : { 2, 3, 4 }) {
        ASSERT_NE(manager.getType(id), nullptr) << "the type is kept";
        EXPECT_TRUE(manager.getType(id)->birdPoints.empty());
    }
    EXPECT_TRUE(log.contains("rootless.xml"));
    EXPECT_TRUE(log.contains("broken.xml"));
}

TEST(CTreeManager, SplittingSkipsEmptyParts)
{
    // Runs of the separator yield no empty parts, and a word that isn't a number reads as 0.
    EXPECT_EQ(splitToFloats("1.5  2", " "), (std::vector<float> { 1.5f, 2.0f }));
    EXPECT_EQ(splitToFloats("", " "), std::vector<float>());
    EXPECT_EQ(splitToFloats("0.07f x", " "), (std::vector<float> { 0.07f, 0.0f }));
    EXPECT_EQ(splitToWords(" a  b ", " "), (std::vector<std::string> { "a", "b" }));
    EXPECT_NEAR(cv_tl_TreeAmplitude->floatValue(), 0.07f, 1e-7f) << "the default \"0.07f\"";
}

TEST(CTreeManager, TheShippedCatalogueLoadsWithItsBirdPoints)
{
    // The game's data folder is made current so that the relative backslash paths to
    // GameParams.xml and the bird-point files resolve.
    testing_support::ScopedCurrentDirectory game(std::filesystem::path(KELMO_DATA_DIR).parent_path());
    const Attr::AttributeHandle params = Attr::loadFromXmlFile("Data\\XmlFiles\\GameParams.xml");
    ASSERT_TRUE(params);
    CTreeManager manager;
    manager.load(
        Attr::findChild(params, "TreesTypes"), CTreeManager::kBirdPointFolder, CTreeManager::kModelFolder);
    ASSERT_EQ(manager.getTypes().size(), 4u);
    // kinds[id - 1] is the kind expected of ids 1 to 4.
    const int32_t kinds[] = { 0, 0, 1, 2 };
    for (int32_t id = 1; id <= 4; ++id) {
        ASSERT_NE(manager.getType(id), nullptr) << id;
        EXPECT_EQ(manager.getType(id)->kind, kinds[id - 1]) << id;
    }
    EXPECT_EQ(manager.getType(1)->birdPoints.size(), 3u);
    EXPECT_EQ(manager.getType(2)->birdPoints.size(), 1u);
    EXPECT_EQ(manager.getType(1)->modelName, "oak");
    EXPECT_EQ(manager.getType(1)->leaves.size(), 2u);
}
