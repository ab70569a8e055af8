// Models from binary mesh files and LM containers: names, subsets split by
// material, materials and their queues, bones, loading back what the writer
// wrote, and refusing bad files without keeping anything of them.
#include "render/model/Model.h"

#include "foundation/files/ByteOrder.h"
#include "foundation/log/Log.h"
#include "render/effects/EffectCollection.h"
#include "render/mesh/Mesh.h"
#include "render/model/TaggedContainer.h"
#include "render/texture/CTexture.h"

#include "support/MeshFileWriter.h"
#include "support/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace testing_support;

namespace {

// Each test gets a ModelScene whose mesh container and file system back Scene::Model::getModel.
// Files written through scene.writeFile and scene.writeModel can be loaded by name right away.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(scene.device->device(), nullptr); }

    SharedPtr<Scene::Model> get(const std::string& name)
    {
        // Loads or finds the model by name in the scene's mesh container; a second get of the same
        // name returns the same object.
        return Scene::Model::getModel(scene.meshes.get(), name);
    }

    ModelScene scene;
};

const float kModelOrigin[3] = { 0, 0, 0 };

std::vector<uint16_t> indicesOf(const GeometryBinding& geometry)
{
    // Copies primitiveCount triangles of three 16-bit indices, starting at startIndex within the
    // index block. If the lock fails, the result stays all zero.
    std::vector<uint16_t> out(static_cast<size_t>(geometry.primitiveCount) * 3);
    if (void* data = lockIndexBlock(geometry.indexBlock)) {
        std::memcpy(out.data(), static_cast<const uint16_t*>(data) + geometry.startIndex, out.size() * 2);
        unlockIndexBlock(geometry.indexBlock);
    }
    return out;
}

std::vector<uint8_t> verticesOf(const GeometryBinding& geometry)
{
    // Bytes per vertex of the first stream's format, so the copy covers vertexCount whole vertices
    // from the start of the block.
    const int32_t stride = vertexFormatStride(geometry.streams[0]->buffer->format);
    std::vector<uint8_t> out(static_cast<size_t>(geometry.vertexCount * stride));
    if (void* data = lockVertexBlock(0, geometry.streams[0])) {
        std::memcpy(out.data(), data, out.size());
        unlockVertexBlock(geometry.streams[0]);
    }
    return out;
}

// A model of two materials whose three triangles carry the attributes 1, 0, 1.
MeshFile threeTriangles()
{
    // Vertex i lies at (i, 2i, 1 + i) with normal +z and colour 0xFF000000 + i, so vertex 4 is (4,
    // 8, 5). The box, minimum then maximum, bounds exactly these vertices.
    MeshFile mesh;
    mesh.materials.resize(2);
    mesh.materials[0].name = "wood";
    mesh.materials[0].texture = "wood.dds";
    mesh.materials[1].name = "iron";
    for (int i = 0; i < 5; ++i) {
        mesh.vertices.push_back({ { float(i), 2.0f * i, 1.0f + i }, { 0, 0, 1 }, 0xFF000000u + i, 0, 0 });
    }
    // Triangles (0,1,2), (1,2,3) and (2,3,4), with materials 1, 0 and 1.
    mesh.indices = { 0, 1, 2, 1, 2, 3, 2, 3, 4 };
    mesh.attributes = { 1, 0, 1 };
    mesh.hasBox = true;
    const float box[6] = { 0, 0, 1, 4, 8, 5 };
    std::copy(box, box + 6, mesh.box);
    return mesh;
}

} // namespace

TEST_F(ModelTest, NamesPickTheForm)
{
    scene.writeFile("hut.bin", meshFileBytes(threeTriangles()));
    scene.writeModel("hut.lm", boxModelFile(1, kModelOrigin, 0xFF808080u));
    // Asked for as .obj, the model is read from hut.bin and takes that name; its two materials in
    // use give two subsets.
    SharedPtr<Scene::Model> mesh = get("hut.obj");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getName(), "hut.bin");
    EXPECT_EQ(mesh->subsetCount, 2u);
    SharedPtr<Scene::Model> container = get("hut.lm");
    ASSERT_TRUE(container);
    EXPECT_EQ(container->getName(), "hut.lm");
    // The box container has one subset.
    EXPECT_EQ(container->subsetCount, 1u);
    // Names match without regard to case, and the .bin name finds the model loaded through .obj.
    EXPECT_EQ(get("HUT.LM").get(), container.get());
    EXPECT_EQ(get("hut.bin").get(), mesh.get());
}

TEST_F(ModelTest, MeshFileSubsetsFollowTheAttributes)
{
    scene.writeFile("hut.bin", meshFileBytes(threeTriangles()));
    SharedPtr<Scene::Model> model = get("hut.obj");
    ASSERT_TRUE(model);
    ASSERT_EQ(model->materialCount, 2u);
    // Subsets from a mesh file have no name of their own.
    EXPECT_EQ(model->subsets[0].name, "unknown");
    EXPECT_EQ(model->subsets[0].materialIndex, 0);
    EXPECT_EQ(model->subsets[1].materialIndex, 1);
    // Subsets follow material order, each keeping its triangles in file order. Material 0 has only
    // triangle 1; material 1 has triangles 0 and 2. The indices are unchanged because both subsets
    // share one vertex stream.
    EXPECT_EQ(indicesOf(model->subsets[0].geometry), (std::vector<uint16_t> { 1, 2, 3 }));
    EXPECT_EQ(indicesOf(model->subsets[1].geometry), (std::vector<uint16_t> { 0, 1, 2, 2, 3, 4 }));
    EXPECT_EQ(model->subsets[0].geometry.streams[0], model->subsets[1].geometry.streams[0]);
    EXPECT_EQ(model->materials[0].name, "wood");
    ASSERT_NE(model->materials[0].collection, nullptr);
    // Mesh-file materials use the model collection and kind 0, and so go to queue 7.
    EXPECT_EQ(model->materials[0].collection->name, "model");
    EXPECT_EQ(model->materials[0].kind, 0);
    EXPECT_EQ(model->materials[0].drawQueue, 7);

    // z turned left-handed in the vertices and, to bound them, in the box.
    const std::vector<uint8_t> bytes = verticesOf(model->subsets[0].geometry);
    MeshVertex last {};
    // Vertex 4, written at z 5 with normal z 1.
    std::memcpy(&last, bytes.data() + 4 * sizeof(MeshVertex), sizeof last);
    EXPECT_EQ(last.position[2], -5.0f);
    EXPECT_EQ(last.normal[2], -1.0f);
    // The z range 1 to 5 mirrors to -5 to -1, so the old maximum becomes the minimum.
    EXPECT_EQ(model->box.z0, -5.0f);
    EXPECT_EQ(model->box.z1, -1.0f);
    EXPECT_EQ(model->box.y1, 8.0f);
}

TEST_F(ModelTest, ContainersLoadBackExactly)
{
    // Three subsets and three materials of half-size 2. Below, material 1 becomes kind 1, material
    // 2 gets parameters and render states, and subset 1 gets two bones.
    Scene::ModelFile file = boxModelFile(2, kModelOrigin, 0xFF336699u, 3);
    file.materials[1].kind = 1;
    file.materials[1].collection = "model";
    file.materials[2].parameters.push_back({ 26, "", { 0.5f, 0.25f, 1, 1 } });
    file.materials[2].parameters.push_back({ 13, "missing.tga", {} });
    file.materials[2].parameters.push_back({ 40, "reflection.dds", {} }); // not a model slot
    file.materials[2].renderStates.push_back({ 11, 1 });
    file.materials[2].renderStates.push_back({ 9, 0 }); // the later value stands
    file.subsets[1].bones = { { "Geom_Root", { 1, 2, 3 }, { 0, 0, 0, 1 } },
        { "Geom_Head", { 0, 4, 0 }, { 0, 0.70710677f, 0, 0.70710677f } } };
    file.boxMinimum = { -2, -3, -4 };
    scene.writeModel("crate.lm", file);

    SharedPtr<Scene::Model> model = get("crate.lm");
    ASSERT_TRUE(model);
    ASSERT_EQ(model->subsetCount, 3u);
    ASSERT_EQ(model->materialCount, 3u);
    // Every subset must come back as written: name, material, bone count, and the vertex and index
    // bytes.
    for (uint32_t s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        const Scene::ModelSubset& subset = model->subsets[s];
        EXPECT_EQ(subset.name, file.subsets[s].name);
        EXPECT_EQ(subset.materialIndex, file.subsets[s].materialIndex);
        // No blend weights and a three-float position give the plain mode, -1.
        EXPECT_EQ(subset.skinningMode, -1);
        EXPECT_EQ(subset.boneCount, file.subsets[s].bones.size());
        EXPECT_EQ(verticesOf(subset.geometry), file.subsets[s].vertices);
        EXPECT_EQ(indicesOf(subset.geometry), file.subsets[s].indices);
    }
    EXPECT_EQ(model->materials[0].drawQueue, 7);
    // Kind 1 sends material 1 to queue 12, while kind 0 keeps material 0 on queue 7.
    EXPECT_EQ(model->materials[1].drawQueue, 12);
    EXPECT_EQ(model->materials[1].kind, 1);
    const Scene::ModelMaterial& third = model->materials[2];
    EXPECT_EQ(third.name, "paint2");
    // Parameters are looked up by slot number, and the four floats come back in the order written.
    const EffectParamValue* matProp = third.value(26);
    ASSERT_NE(matProp, nullptr);
    EXPECT_EQ(matProp->floats()[1], 0.25f);
    // The slot is kept even though its texture could not be loaded.
    EXPECT_EQ(third.value(13)->texture(), nullptr); // the file is missing
    // The two render states become two option settings ordered by option, so 9 comes first though
    // it was written second.
    ASSERT_EQ(third.optionSettingCount, 2);
    EXPECT_EQ(third.optionSettings[0].option, 9);
    EXPECT_EQ(third.optionSettings[0].value, 0);
    EXPECT_EQ(third.optionSettings[1].option, 11);
    EXPECT_EQ(model->box.x0, -2.0f);
    EXPECT_EQ(model->box.z0, -4.0f);
    EXPECT_EQ(model->box.z1, 2.0f);

    // Only subset 1 has bones, so the model's two bones are that subset's, in file order.
    ASSERT_EQ(model->totalBoneCount, 2u);
    EXPECT_EQ(model->boneNames, (std::vector<std::string> { "Geom_Root", "Geom_Head" }));
    // Bind position (1, 2, 3) without rotation: the inverse moves back, z mirrored.
    const Matrix4& root = model->inverseBindMatrices[0];
    // Translation sits in the last column here, unlike the shader world matrix: (-1, -2, 3) undoes
    // the mirrored bind position (1, 2, -3).
    EXPECT_FLOAT_EQ(root.m[0][3], -1.0f);
    EXPECT_FLOAT_EQ(root.m[1][3], -2.0f);
    EXPECT_FLOAT_EQ(root.m[2][3], 3.0f);
    EXPECT_FLOAT_EQ(root.m[3][3], 1.0f);
    // A quarter turn about y, mirrored in z, turns the other way.
    const Matrix4& head = model->inverseBindMatrices[1];
    EXPECT_NEAR(head.m[0][2], 1.0f, 1e-6f);
    EXPECT_NEAR(head.m[2][0], -1.0f, 1e-6f);
    // -4 undoes the head's bind height of 4.
    EXPECT_NEAR(head.m[1][3], -4.0f, 1e-6f);
}

TEST_F(ModelTest, SkinningModeComesFromTheFormat)
{
    // Three subsets from one box: the original, one whose position is widened to four floats, and
    // one with a colour blend-weight element and a bone.
    Scene::ModelFile file = boxModelFile(1, kModelOrigin, 0xFFFFFFFFu);
    Scene::ModelFileSubset rigid = file.subsets[0];
    rigid.format.elements[0].type = D3DDECLTYPE_FLOAT4;
    rigid.vertices.clear();
    // Each 36-byte vertex becomes 40 bytes; four zero bytes after the 12 position bytes complete
    // the FLOAT4.
    for (uint32_t v = 0; v < rigid.vertexCount; ++v) {
        const uint8_t* at = file.subsets[0].vertices.data() + v * 36;
        rigid.vertices.insert(rigid.vertices.end(), at, at + 12);
        rigid.vertices.insert(rigid.vertices.end(), 4, 0);
        rigid.vertices.insert(rigid.vertices.end(), at + 12, at + 36);
    }
    Scene::ModelFileSubset skinned = file.subsets[0];
    // elementCount++ appends the blend weight after the existing elements, so each vertex gains
    // four bytes at its end.
    skinned.format.elements[skinned.format.elementCount++]
        = { VertexUsageBlendWeight, D3DDECLTYPE_D3DCOLOR, 0 };
    skinned.vertices.clear();
    for (uint32_t v = 0; v < skinned.vertexCount; ++v) {
        const uint8_t* at = file.subsets[0].vertices.data() + v * 36;
        // The four 0xFF bytes that follow are that D3DCOLOR weight, placed after all 36 original
        // bytes.
        skinned.vertices.insert(skinned.vertices.end(), at, at + 36);
        skinned.vertices.insert(skinned.vertices.end(), 4, 0xFF);
    }
    skinned.bones = { Scene::ModelFileBone { "a" } };
    file.subsets.push_back(rigid);
    file.subsets.push_back(skinned);
    scene.writeModel("modes.lm", file);
    SharedPtr<Scene::Model> model = get("modes.lm");
    ASSERT_TRUE(model);
    // The modes are -1 for the plain format, 0 for a four-float position and 1 for blend weights.
    EXPECT_EQ(model->subsets[0].skinningMode, -1);
    EXPECT_EQ(model->subsets[1].skinningMode, 0);
    EXPECT_EQ(model->subsets[2].skinningMode, 1);
}

TEST_F(ModelTest, TypesAndVersionsOtherThanLMZeroOrOneDoNotLoad)
{
    // Versions 0 and 1 load and version 2 does not; the capture takes the log of the failing load.
    for (uint32_t version : { 0u, 1u, 2u }) {
        SCOPED_TRACE(version);
        Scene::ModelFile file = boxModelFile(1, kModelOrigin, 0xFFFFFFFFu);
        file.version = version;
        const std::string name = "v" + std::to_string(version) + ".lm";
        scene.writeModel(name, file);
        QCC::LogCapture log;
        EXPECT_EQ(static_cast<bool>(get(name)), version < 2);
    }
    TaggedContainer other;
    // A container of another type, TR, is written directly, so the file system is rescanned to see
    // it. Each step returns 0 on success.
    ASSERT_EQ(other.openForWriting(scene.pathOf("tree.lm"), "TR", 1), 0);
    ASSERT_EQ(other.addTag(3), 0);
    ASSERT_EQ(other.close(), 0);
    scene.vfs.rescanArchive(scene.models.path().string());
    QCC::LogCapture log;
    EXPECT_FALSE(get("tree.lm"));
    // The refusal quotes the type it found.
    EXPECT_TRUE(log.contains("\"TR\""));
}

TEST_F(ModelTest, AFailedLoadKeepsTheNameFree)
{
    scene.writeModel("first.lm", boxModelFile(1, kModelOrigin, 0xFFFFFFFFu));
    ASSERT_TRUE(get("first.lm"));
    {
        QCC::LogCapture log;
        // A name with no file behind it fails with two log lines.
        EXPECT_FALSE(get("later.lm"));
        EXPECT_TRUE(log.contains("Cannot read file: later.lm"));
        EXPECT_TRUE(log.contains("later.lm': cannot be loaded"));
    }
    // Nothing is left under the failed name; the container still holds first.lm alone.
    EXPECT_FALSE(scene.meshes->findByName("later.lm"));
    EXPECT_EQ(scene.meshes->getCount(), 1u);
    // Once the file exists the same name loads.
    scene.writeModel("later.lm", boxModelFile(3, kModelOrigin, 0xFFFFFFFFu));
    SharedPtr<Scene::Model> later = get("later.lm");
    ASSERT_TRUE(later);
    // Half-size 3 shows that the new file was loaded, not anything from the failed attempt.
    EXPECT_EQ(later->box.x1, 3.0f);
}

TEST_F(ModelTest, AMeshOfTheSameNameIsNoModel)
{
    scene.writeFile("tank.bin", meshFileBytes(threeTriangles()));
    // A plain mesh takes the name first, so asking for it as a model finds an entry of another
    // type.
    ASSERT_TRUE(scene.meshes->getMesh("tank.obj", 1.0f));
    QCC::LogCapture log;
    EXPECT_FALSE(get("tank.obj"));
    EXPECT_TRUE(log.contains("another kind"));
}

TEST_F(ModelTest, BadMeshFilesAreRefused)
{
    struct Case {
        const char* what;
        std::function<void(MeshFile&)> change;
    };
    // Each case breaks one thing in the valid three-triangle mesh; every case must fail and log
    // the file name.
    const Case cases[] = {
        { "no materials", [](MeshFile& m) { m.materials.clear(); } },
        { "17 materials", [](MeshFile& m) { m.materials.resize(17); } },
        { "attribute past the materials", [](MeshFile& m) { m.attributes[2] = 2; } },
        { "index past the vertices", [](MeshFile& m) { m.indices[4] = 9; } },
        { "20001 indices of one material",
            [](MeshFile& m) {
                // 20001 + 3 = 20004 zero indices, a multiple of three: 6668 triangles, all of
                // material 0.
                m.indices.assign(20001 + 3, 0);
                m.attributes.assign(m.indices.size() / 3, 0);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshFile mesh = threeTriangles();
        c.change(mesh);
        scene.writeFile("bad.bin", meshFileBytes(mesh));
        QCC::LogCapture log;
        EXPECT_FALSE(get("bad.obj"));
        EXPECT_TRUE(log.contains("bad.bin"));
    }
    const std::string good = meshFileBytes(threeTriangles());
    // Any cut before the optional box fails; the pools are left as they were.
    const int32_t blocks = freeVertexBlocks();
    // Tries lengths 0, 7, 14 and so on, stopping more than 24 bytes before the end. The ASSERT
    // stops at the first cut that loads and prints its length.
    for (size_t length = 0; length + 24 < good.size(); length += 7) {
        scene.writeFile("cut.bin", good.substr(0, length));
        QCC::LogCapture log;
        ASSERT_FALSE(get("cut.obj")) << length;
    }
    EXPECT_EQ(freeVertexBlocks(), blocks);
}

TEST_F(ModelTest, TruncatedAndForgedContainersAreRefused)
{
    Scene::ModelFile file = boxModelFile(1, kModelOrigin, 0xFFFFFFFFu, 3);
    // Only subset 2 gets a bone, so the bone fields lie past two plain subsets in the geometry
    // tag.
    file.subsets[2].bones = { { "bone", { 1, 1, 1 }, { 0, 0, 0, 1 } } };
    std::vector<uint8_t> header;
    std::vector<uint8_t> geometry;
    std::vector<uint8_t> materials;
    // The three tags the writer would produce, kept as bytes so each forgery edits a copy.
    ASSERT_TRUE(Scene::modelContainerTags(file, header, geometry, materials));
    // Writes the three tags as given.
    auto write
        = [&](const std::vector<uint8_t>& h, const std::vector<uint8_t>& g, const std::vector<uint8_t>& m) {
              TaggedContainer out;
              ASSERT_EQ(out.openForWriting(scene.pathOf("forged.lm"), "LM", 1), 0);
              // Geometry goes in tag 1, materials in tag 2 and the header in tag 3, each as one
              // append of its bytes.
              for (auto [id, bytes] : { std::pair { 1u, &g }, std::pair { 2u, &m }, std::pair { 3u, &h } }) {
                  ASSERT_EQ(out.addTag(id), 0);
                  ASSERT_EQ(out.append(static_cast<uint32_t>(bytes->size()), id, bytes->data()), 0);
              }
              ASSERT_EQ(out.close(), 0);
              // Rescanned so the next get sees the rewritten file.
              scene.vfs.rescanArchive(scene.models.path().string());
          };
    // The first two subsets: 8 vertices and 4 triangles each, no bones.
    const size_t subsetSize = 246 + 8 * 36 + 4 * 6;
    struct Forgery {
        const char* what;
        std::function<void(std::vector<uint8_t>&, std::vector<uint8_t>&, std::vector<uint8_t>&)> change;
    };
    const Forgery forgeries[] = {
        { "17 subsets", [](auto& h, auto&, auto&) { writeU32LE(h.data(), 17); } },
        { "17 materials", [](auto& h, auto&, auto&) { writeU32LE(h.data() + 4, 17); } },
        { "short header", [](auto& h, auto&, auto&) { h.resize(20); } },
        { "one material record short", [](auto&, auto&, auto& m) { m.pop_back(); } },
        { "17 parameters", [](auto&, auto&, auto& m) { writeU32LE(m.data() + 68, 17); } },
        { "9 render states", [](auto&, auto&, auto& m) { writeU32LE(m.data() + 776, 9); } },
        { "material index past the materials", [](auto&, auto& g, auto&) { writeU16LE(g.data() + 32, 3); } },
        { "negative material index", [](auto&, auto& g, auto&) { writeU16LE(g.data() + 32, 0xFFFF); } },
        { "more triangles than the tag holds",
            [](auto&, auto& g, auto&) { writeU32LE(g.data() + 34, 1000); } },
        { "more vertices than the tag holds",
            [](auto&, auto& g, auto&) { writeU32LE(g.data() + 38, 100000); } },
        { "17 format elements", [](auto&, auto& g, auto&) { writeU32LE(g.data() + 46, 17); } },
        { "unknown element type", [](auto&, auto& g, auto&) { writeU32LE(g.data() + 50 + 4, 99); } },
        { "index past the vertices",
            [subsetSize](auto&, auto& g, auto&) { writeU16LE(g.data() + subsetSize - 2, 500); } },
        { "2000 bones",
            [subsetSize](auto&, auto& g, auto&) { writeU32LE(g.data() + 2 * subsetSize + 242, 2000); } },
        { "bone name past the tag",
            [subsetSize](auto&, auto& g, auto&) { writeU32LE(g.data() + 2 * subsetSize + 246, 1u << 30); } },
        { "geometry cut short", [](auto&, auto& g, auto&) { g.pop_back(); } },
    };
    // Pool counts before the forgeries; every refused load must give back its vertex and index
    // blocks.
    const int32_t vertexBlocks = freeVertexBlocks();
    const int32_t indexBlocks = freeIndexBlocks();
    for (const Forgery& f : forgeries) {
        SCOPED_TRACE(f.what);
        // Fresh copies for each forgery, so only one field is wrong at a time.
        std::vector<uint8_t> h = header;
        std::vector<uint8_t> g = geometry;
        std::vector<uint8_t> m = materials;
        f.change(h, g, m);
        write(h, g, m);
        QCC::LogCapture log;
        EXPECT_FALSE(get("forged.lm"));
        EXPECT_TRUE(log.contains("forged.lm"));
    }
    EXPECT_EQ(freeVertexBlocks(), vertexBlocks);
    EXPECT_EQ(freeIndexBlocks(), indexBlocks);
    // The untouched tags still load, so each failure above comes from its change alone.
    write(header, geometry, materials);
    EXPECT_TRUE(get("forged.lm"));
}

TEST_F(ModelTest, UnloadReturnsEverythingAndLoadRebuildsIt)
{
    scene.writeModel("crate.lm", boxModelFile(1, kModelOrigin, 0xFFFFFFFFu, 3));
    const int32_t blocks = freeVertexBlocks();
    SharedPtr<Scene::Model> model = get("crate.lm");
    ASSERT_TRUE(model);
    // Three subsets take three vertex blocks, one each.
    EXPECT_EQ(freeVertexBlocks(), blocks - 3);
    model->unload();
    EXPECT_FALSE(model->isLoaded());
    EXPECT_EQ(model->subsetCount, 0u);
    // Unloading also resets the box to its empty value.
    EXPECT_EQ(model->box.x0, Scene::Model::kEmptyBoxMinimum);
    EXPECT_EQ(freeVertexBlocks(), blocks);
    // load(nullptr, 0) brings the three subsets back.
    model->load(nullptr, 0);
    EXPECT_EQ(model->subsetCount, 3u);
}

TEST_F(ModelTest, TheGamesModelsLoad)
{
    // Mounts the game's Models folder from KELMO_DATA_DIR.
    ASSERT_TRUE(scene.vfs.mount(KELMO_DATA_DIR "/Models", "filesystem"));
    for (const char* name : { "crate.lm", "fieldgun.lm", "house.lm" }) {
        SCOPED_TRACE(name);
        QCC::LogCapture log;
        SharedPtr<Scene::Model> model = get(name);
        ASSERT_TRUE(model);
        EXPECT_GT(model->subsetCount, 0u);
        EXPECT_LT(model->box.x0, model->box.x1);
        // A clean load logs nothing; on failure, the first record is printed.
        EXPECT_EQ(log.count(), 0u) << (log.count() > 0 ? log.records()[0].text : "");
        for (uint32_t m = 0; m < model->materialCount; ++m) {
            // Every material of these models carries slot 13, and its texture resolves.
            ASSERT_NE(model->materials[m].value(13), nullptr);
            EXPECT_NE(model->materials[m].value(13)->texture(), nullptr) << model->materials[m].name;
        }
    }
}
