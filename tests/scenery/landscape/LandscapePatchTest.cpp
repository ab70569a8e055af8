/*
 * Checks how the terrain is drawn. Vertices are packed in 28 bytes; each patch writes four corners
 * per cell, welds them to one vertex per key sorted by key, and registers a model and an instance;
 * underwater cells get a water quad per patch. The fixture builds a 60 x 60 map with texture 2
 * everywhere, so patches stay uniform until a test paints or lowers the grid. Tests that change
 * the grid call updateFromGrid on the cell map before rebuilding, since fillVertices reads the
 * cell map.
 */
#include "scenery/landscape/LandscapePatch.h"

#include "render/buffers/VertexPools.h"
#include "render/effects/EffectParams.h"
#include "render/mesh/MeshContainer.h"
#include "render/model/Model.h"
#include "render/model/ModelInst.h"
#include "scenery/landscape/CLandTextureSet.h"
#include "scenery/landscape/CLandscape.h"
#include "scenery/landscape/CLandscapeWater.h"

#include "scenery/landscape/LandscapeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <vector>

using namespace testing_support;

namespace {

struct LandscapePatchTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(land.create(60, 60)); // 129 x 129 vertices, 8 x 8 patches
        ASSERT_TRUE(land.textureSet->load("Data\\LandTextures\\LandTexSet.xml"));
        // Filling before buildPatches gives every patch a single texture id.
        land.fillTexture(2);
        land.buildPatches();
    }
    LandscapeWorld world;
    CLandscape land { world.scene.get() };
};

TEST(LandscapeVertex, IsPackedIn28BytesAndRegisteredOnce)
{
    EXPECT_EQ(sizeof(LandscapePackedVertex), 28u);
    const int32_t format = CLandscape::registerVertexFormat();
    ASSERT_GE(format, 0);
    EXPECT_EQ(vertexFormatStride(format), 28);
    // A second registration returns the same format id.
    EXPECT_EQ(CLandscape::registerVertexFormat(), format);
}

TEST(LandscapeVertex, WaterDepthGivesTheAlpha)
{
    const struct {
        float height;
        uint32_t alpha;
    } cases[] = { { 50.0f, 0 }, { 60.0f, 0 }, { 49.0f, 5 }, { 8.4f, 212 }, { -100.0f, 212 } };
    for (const auto& c : cases) {
        // Heights at or above 50 give alpha 0. Below 50 the alpha grows with depth and stops at
        // the first argument, 212. The alpha goes in the top byte, and the low 24 bits keep the
        // colour's.
        EXPECT_EQ(waterDepthAlpha(212, 0, c.height, 0xFF123456u), c.alpha << 24 | 0x123456u) << c.height;
    }
    EXPECT_EQ(waterDepthAlpha(255, 0, -10.0f, 0), 0xFF000000u) << "limited to 255";
    EXPECT_EQ(waterDepthAlpha(212, 50, 10.0f, 0), 0u) << "no depth range gives 0";
    Vector3 centre;
    float radius = 0.0f;
    // The box is x0, x1, y0, y1, z0, z1. The centre is the box's centre, and the radius is half
    // the diagonal: sqrt(2² + 0 + 3²) = sqrt(13).
    boundingSphereOfBox(BoxRanges { 0, 4, 50, 50, -6, 0 }, centre, radius);
    EXPECT_EQ(centre, Vector3(2, 50, -3));
    EXPECT_FLOAT_EQ(radius, std::sqrt(13.0f));
}

TEST_F(LandscapePatchTest, AUniformPatchWeldsTo400VerticesAnd1536Indices)
{
    // patches[9] is column 1, row 1 of the 8 x 8 patches, covering cells 16 to 31 each way. 16 x
    // 16 cells give 512 triangles and 1536 indices, and welding leaves 400 distinct vertices.
    const LandscapePatch& patch = land.patches[9];
    EXPECT_EQ(patch.col, 1);
    EXPECT_EQ(patch.row, 1);
    ASSERT_TRUE(patch.mesh);
    ASSERT_EQ(patch.mesh->subsetCount, 1u);
    const GeometryBinding& geometry = patch.mesh->subsets[0].geometry;
    EXPECT_EQ(geometry.vertexCount, 400);
    EXPECT_EQ(geometry.primitiveCount, 512);
    EXPECT_EQ(geometry.indexBlock->count, 1536);
    EXPECT_EQ(patch.mesh->materials[0].drawQueue, 2);
    ASSERT_NE(patch.instance, nullptr);
    EXPECT_TRUE(patch.instance->isInserted());
    EXPECT_EQ(patch.instance->getModel().get(), patch.mesh.get());
    // The model is registered under a generated name containing CreatedResource.
    EXPECT_NE(patch.mesh->getName().find("CreatedResource"), std::string::npos);

    // Welding keeps one vertex per key and maps every corner to it.
    std::array<LandscapePackedVertex, kPatchVertices> vertices;
    BoxRanges box;
    Vector3 centre;
    float radius = 0.0f;
    LandscapePatch scratch;
    // fillVertices writes four corners for each of the 16 x 16 cells and returns the patch's box
    // and bounding sphere.
    scratch.fillVertices(*land.cellMap, 1, 1, vertices, box, centre, radius);
    const auto original = vertices;
    std::array<uint16_t, kPatchVertices> remap {};
    ASSERT_EQ(weldVertices(vertices.data(), remap.data()), 400);
    for (size_t i = 0; i < original.size(); ++i) {
        // Only the first 8 bytes, the grid key, are compared, because one welded vertex stands for
        // every corner with that key.
        EXPECT_EQ(std::memcmp(vertices[remap[i]].grid, original[i].grid, 8), 0) << i;
    }
    // Columns 16 to 32 of the 2-unit grid give x 32 to 64, and row 16 gives z = -32.
    EXPECT_FLOAT_EQ(box.x0, 32.0f);
    EXPECT_FLOAT_EQ(box.x1, 64.0f);
    EXPECT_FLOAT_EQ(box.z1, -32.0f);
    // The corner (col, row) of cell (17, 18): tile coordinates 1, 2; the base layer in the low byte.
    const LandscapePackedVertex& v = original[static_cast<size_t>(4 * (16 * 2 + 1))];
    EXPECT_EQ(v.grid[0], 17);
    EXPECT_EQ(v.grid[1], 18);
    EXPECT_EQ(v.grid[2], 1);
    EXPECT_EQ(v.grid[3], 2);
    EXPECT_EQ(v.weights, 0x000000FFu);
    EXPECT_EQ(v.textureIds[0], 2);
    EXPECT_EQ(v.normal[0], 0);
    EXPECT_FLOAT_EQ(v.height, 100.0f);
}

TEST_F(LandscapePatchTest, NormalsPackToPlusMinus32000AndPaintedPatchesKeepSeams)
{
    // Both nonzero components of (-1, 0, 1) have magnitude 1 and pack to -32000 and 32000. The
    // cell map is refreshed first, and corner 0 of cell (3, 3) carries the vertex.
    land.grid->normals[land.grid->indexOf(3, 3)] = Vector3(-1.0f, 0.0f, 1.0f);
    land.cellMap->updateFromGrid(1, 3, *land.grid, 3, 1);
    std::array<LandscapePackedVertex, kPatchVertices> vertices;
    BoxRanges box;
    Vector3 centre;
    float radius = 0.0f;
    land.patches[0].fillVertices(*land.cellMap, 0, 0, vertices, box, centre, radius);
    const LandscapePackedVertex& corner = vertices[static_cast<size_t>(4 * (16 * 3 + 3))];
    EXPECT_EQ(corner.normal[0], -32000);
    EXPECT_EQ(corner.normal[1], 32000);

    // Painting near (8, 8) gives neighbouring cells different ids, so corners on their borders no
    // longer share keys.
    land.paintTexture(8, 8, 3, 2.0f, 0);
    land.patches[0].fillVertices(*land.cellMap, 0, 0, vertices, box, centre, radius);
    std::array<uint16_t, kPatchVertices> remap {};
    EXPECT_GT(weldVertices(vertices.data(), remap.data()), 400) << "other ids keep their own vertices";
}

TEST_F(LandscapePatchTest, UnderwaterCellsGetOneQuadRepeatingEveryEightCells)
{
    // One cell under water: only its corner (34, 35) is lowered below 50.
    land.grid->vertexAt(34, 35).y = 40.0f;
    // Refreshes the cells round the lowered vertex from the grid, and the rebuild then reads them.
    land.cellMap->updateFromGrid(2, 34, *land.grid, 33, 2);
    LandscapePatch& patch = land.patches[2 + 2 * 8];
    land.rebuildPatches();
    // Vertex (34, 35) is a corner of the cells in columns 33 and 34 and rows 34 and 35, so the
    // quad spans x 66 to 70 and z down to -72, at the water height 50.
    ASSERT_EQ(patch.water.cells.size(), 4u) << "the four cells round the lowered corner";
    ASSERT_TRUE(patch.water.mesh);
    const Scene::Model& water = *patch.water.mesh;
    EXPECT_EQ(water.materials[0].drawQueue, 11);
    EXPECT_EQ(water.subsets[0].geometry.primitiveCount, 2);
    EXPECT_EQ(water.subsets[0].geometry.vertexCount, 4);
    EXPECT_FLOAT_EQ(water.box.x0, 66.0f);
    EXPECT_FLOAT_EQ(water.box.x1, 70.0f);
    EXPECT_FLOAT_EQ(water.box.z0, -72.0f);
    EXPECT_FLOAT_EQ(water.box.y0, 50.0f);
    // Each quad vertex is six floats: index 4 is the first vertex's u, 6 + 5 the second's v and 12
    // + 4 the third's u. A step of 0.125 per cell repeats every eight cells, so two cells give
    // 0.25.
    auto* quad = static_cast<const float*>(lockVertexBlock(0, water.subsets[0].geometry.streams[0]));
    ASSERT_NE(quad, nullptr);
    EXPECT_FLOAT_EQ(quad[4], 0.0f);
    EXPECT_FLOAT_EQ(quad[6 + 5], 2 * 0.125f) << "v of the second vertex: two rows";
    EXPECT_FLOAT_EQ(quad[12 + 4], 2 * 0.125f);
    unlockVertexBlock(water.subsets[0].geometry.streams[0]);
    // patches[0] covers cells 0 to 15, far from the lowered vertex, and has no water.
    EXPECT_TRUE(land.patches[0].water.cells.empty());
    EXPECT_FALSE(land.patches[0].water.mesh);
}

TEST_F(LandscapePatchTest, AWaterQuadWithoutAVertexBlockRegistersNoMesh)
{
    land.grid->vertexAt(34, 35).y = 40.0f;
    land.cellMap->updateFromGrid(2, 34, *land.grid, 33, 2);
    LandscapePatch& patch = land.patches[2 + 2 * 8];
    land.rebuildPatches();
    ASSERT_TRUE(patch.water.mesh);
    const SharedPtr<Scene::Model> built = patch.water.mesh;
    // Every vertex block taken: the water's quad gets none.
    std::vector<VertexBlock*> taken;
    while (VertexBlock* block = allocVertexBlock(4, builtinVertexFormat(0))) {
        taken.push_back(block);
    }
    const size_t registered = MeshContainer::getInstance()->getCount();
    Scene::ModelMaterial material;
    patch.water.build(material, land.quadIndices, world.scene.get());
    EXPECT_EQ(MeshContainer::getInstance()->getCount(), registered);
    EXPECT_EQ(patch.water.mesh, built) << "the water built before stays";
    // The blocks are given back so later tests can allocate again.
    for (VertexBlock* block : taken) {
        releaseVertexBlock(block);
    }
}

TEST_F(LandscapePatchTest, TheMaterialCarriesItsSettingsAndTheTwoShaderVectors)
{
    const Scene::ModelMaterial& material = land.material;
    EXPECT_EQ(material.name, "Landscape material");
    std::map<int32_t, int32_t> settings;
    for (int32_t i = 0; i < material.optionSettingCount; ++i) {
        settings[material.optionSettings[i].option] = material.optionSettings[i].value;
    }
    EXPECT_EQ(settings[18], 2);
    EXPECT_EQ(settings[22], 1);
    // The first two values are the cell size 2, the second with z negated as in world coordinates.
    const float* scale = globalEffectParam(ParamLandScale)->floats();
    EXPECT_FLOAT_EQ(scale[0], 2.0f);
    EXPECT_FLOAT_EQ(scale[1], -2.0f);
    EXPECT_FLOAT_EQ(scale[2], 4.0f) << "1024 / 256 tiles a row";
    EXPECT_FLOAT_EQ(scale[3], 4.0f);
    const float* texScale = globalEffectParam(ParamLandTexScale)->floats();
    EXPECT_FLOAT_EQ(texScale[0], (1.0f - 40.0f / 256.0f) * 0.25f);
    EXPECT_FLOAT_EQ(texScale[3], 20.0f / 256.0f);
    ASSERT_NE(material.collection, nullptr) << "Data/Shader/landscape.qfx";
    // The atlas of the loaded texture set sits in the fourth diffuse layer slot.
    const EffectParamValue* atlas = material.value(ParamDiffLayer0 + 3);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->texture(), land.textureSet->atlas.get());

    // The shared quads: 4k, 4k + 1, 4k + 2, 4k, 4k + 2, 4k + 3.
    auto* indices = static_cast<const uint16_t*>(lockIndexBlock(land.quadIndices));
    ASSERT_NE(indices, nullptr);
    // Quad 255 begins at 4 * 255 = 1020.
    EXPECT_EQ(std::vector<uint16_t>(indices + 6 * 255, indices + 6 * 256),
        (std::vector<uint16_t> { 1020, 1021, 1022, 1020, 1022, 1023 }));
    unlockIndexBlock(land.quadIndices);
}

} // namespace

namespace {

// The weld's sort key of a vertex as a tuple: column, row, u, v, then the
// four ids as one signed little-endian number.
std::tuple<int16_t, int16_t, int16_t, int16_t, int32_t> weldKey(const LandscapePackedVertex& v)
{
    int32_t ids = 0;
    // Copying puts textureIds[3] in the top byte on a little-endian machine, so an id above 127
    // there makes the number negative.
    std::memcpy(&ids, v.textureIds, sizeof ids);
    return { v.grid[0], v.grid[1], v.grid[2], v.grid[3], ids };
}

// Sorted distinct keys, each kept by its first vertex, every corner mapped to its key.
void expectWelded(const std::array<LandscapePackedVertex, kPatchVertices>& original, const char* what)
{
    auto vertices = original;
    std::array<uint16_t, kPatchVertices> remap {};
    const int32_t count = weldVertices(vertices.data(), remap.data());
    std::set<std::tuple<int16_t, int16_t, int16_t, int16_t, int32_t>> keys;
    for (const LandscapePackedVertex& v : original) {
        keys.insert(weldKey(v));
    }
    // The weld must leave exactly as many vertices as there are distinct keys among all the
    // corners.
    ASSERT_EQ(count, static_cast<int32_t>(keys.size())) << what;
    // Keys must strictly rise along the output, so no key appears twice.
    for (int32_t k = 1; k < count; ++k) {
        EXPECT_LT(weldKey(vertices[static_cast<size_t>(k - 1)]), weldKey(vertices[static_cast<size_t>(k)]))
            << what << " " << k;
    }
    // seen marks output slots already met in input order. The first input corner mapped to a slot
    // must equal it byte for byte.
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (size_t i = 0; i < original.size(); ++i) {
        ASSERT_LT(remap[i], count) << what;
        EXPECT_EQ(weldKey(vertices[remap[i]]), weldKey(original[i])) << what << " " << i;
        if (!seen[remap[i]]) {
            seen[remap[i]] = true;
            EXPECT_EQ(std::memcmp(&vertices[remap[i]], &original[i], sizeof original[i]), 0)
                << what << ": the first vertex of a key is kept, " << i;
        }
    }
}

} // namespace

TEST_F(LandscapePatchTest, WeldingSortsByKeyAndKeepsTheFirstVertexOfEach)
{
    // Two paints give the patch at column 1, row 1 several texture ids, so it has several keys at
    // one grid position.
    land.paintTexture(20, 20, 3, 2.0f, 0);
    land.paintTexture(24, 18, 5, 3.0f, 0);
    std::array<LandscapePackedVertex, kPatchVertices> vertices;
    BoxRanges box;
    Vector3 centre;
    float radius = 0.0f;
    land.patches[1 + 1 * 8].fillVertices(*land.cellMap, 1, 1, vertices, box, centre, radius);
    expectWelded(vertices, "painted patch");
    // Ids of the high bit compare as a signed number.
    vertices[7].textureIds[3] = 200;
    expectWelded(vertices, "an id past 127");
    // Corners spread wider than one patch take the general sort.
    vertices[100].grid[0] = -700;
    vertices[900].grid[1] = 3000;
    expectWelded(vertices, "spread corners");
}

TEST_F(LandscapePatchTest, AnEditRenewsThePatchInItsOwnModel)
{
    LandscapePatch& patch = land.patches[1 + 1 * 8];
    const Scene::Model* model = patch.mesh.get();
    const std::string name = patch.mesh->getName();
    // Painting rebuilds this patch. The checks below show that the rebuild rewrites the registered
    // model in place rather than making a new one.
    land.paintTexture(20, 20, 3, 2.0f, 0);
    EXPECT_EQ(patch.mesh.get(), model) << "the same registered model";
    EXPECT_EQ(patch.mesh->getName(), name);
    EXPECT_TRUE(patch.mesh->isLoaded());
    EXPECT_GT(patch.mesh->subsets[0].geometry.vertexCount, 400) << "its new, painted vertices";
    // The mesh container still finds the model under its old name.
    EXPECT_EQ(MeshContainer::getInstance()->findByName(name).get(), model);
    EXPECT_EQ(patch.instance->getModel().get(), model);
    EXPECT_TRUE(patch.instance->isInserted());
    EXPECT_EQ(patch.mesh->materials[0].drawQueue, 2);
}
