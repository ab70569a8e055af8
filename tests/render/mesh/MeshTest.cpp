/*
 * Tests loading static meshes through a mesh container over a virtual file system mounted on a
 * temporary folder. Each test writes bytes from the test mesh writer, plain or wrapped by
 * compressedBlock, or DDS textures into the folder, rescans it, and asks for a model name that
 * resolves to the binary file beside it. The test then reads the loaded mesh back from its D3DX
 * vertex, index and attribute buffers and compares it with what was written, after scaling and z
 * mirroring. Bad or cut files must be refused with a log line naming the file.
 */
#include "render/mesh/Mesh.h"

#include "foundation/files/MappedFile.h"
#include "foundation/log/Log.h"
#include "foundation/vfs/VFSManager.h"
#include "platform/d3d9/D3DX9.h"
#include "render/camera/CBoundingSphere.h"
#include "render/mesh/MeshContainer.h"
#include "render/texture/CTexture.h"

#include "support/MeshFileWriter.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <set>

using namespace testing_support;

namespace {

class MeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(device.device(), nullptr);
        // Mounting the temporary folder lets the container find files written there by their bare
        // names.
        ASSERT_TRUE(vfs.mount(dir.path().string(), "filesystem"));
    }

    void write(const std::string& name, const std::string& bytes)
    {
        writeFileBytes(dir.path() / name, bytes);
        // The rescan after each write is what lets the next load see the new file; writeTexture
        // rescans the same way.
        vfs.rescanArchive(dir.path().string());
    }

    // A 4 x 4 texture file of the colour, written as DDS.
    void writeTexture(const std::string& name, D3DCOLOR colour)
    {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(
            device.device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3D_OK);
        D3DLOCKED_RECT locked {};
        texture->LockRect(0, &locked, nullptr, 0);
        // Writes the colour into all 16 texels of the single 4 x 4 level before the texture is
        // saved.
        for (int i = 0; i < 16; ++i) {
            static_cast<uint32_t*>(locked.pBits)[i] = colour;
        }
        texture->UnlockRect(0);
        ASSERT_EQ(D3DXSaveTextureToFileA((dir.path() / name).string().c_str(), D3DXIFF_DDS, texture, nullptr),
            D3D_OK);
        texture->Release();
        vfs.rescanArchive(dir.path().string());
    }

    // One triangle: (1, 2, 3), (0, 0, 0), (1, 0, 0), normals (0, 0, 1).
    static MeshFile triangle()
    {
        MeshFile mesh;
        mesh.materials.push_back(MeshFileMaterial());
        // Each vertex gets its own colour so that vertexOfColour can pick it out again after
        // loading.
        mesh.vertices = { { { 1, 2, 3 }, { 0, 0, 1 }, 0xFFFF0000u, 0, 0 },
            { { 0, 0, 0 }, { 0, 0, 1 }, 0xFF00FF00u, 1, 0 },
            { { 1, 0, 0 }, { 0, 0, 1 }, 0xFF0000FFu, 0, 1 } };
        mesh.indices = { 0, 1, 2 };
        mesh.attributes = { 0 };
        return mesh;
    }

    GameFolder folder;
    SceneDevice device;
    TempDir dir;
    VFS::VFSManager vfs;
    MeshContainer meshes;
};

// The vertex of the mesh whose colour is `colour`.
MeshVertex vertexOfColour(Mesh& mesh, uint32_t colour)
{
    void* data = nullptr;
    MeshVertex found {};
    // Keeps the last vertex with a matching colour; if none matches or the lock fails, the result
    // is all zeros.
    if (SUCCEEDED(mesh.getD3DMesh()->LockVertexBuffer(D3DLOCK_READONLY, &data))) {
        for (DWORD i = 0; i < mesh.getD3DMesh()->GetNumVertices(); ++i) {
            const MeshVertex& v = static_cast<const MeshVertex*>(data)[i];
            if (v.colour == colour) {
                found = v;
            }
        }
        mesh.getD3DMesh()->UnlockVertexBuffer();
    }
    return found;
}

} // namespace

TEST_F(MeshTest, NamesTheBinaryFileBesideTheModel)
{
    write("tank.bin", meshFileBytes(triangle()));
    write("hut.mbin", meshFileBytes(triangle()));
    // Asking for tank.obj loads tank.bin, and the mesh takes the binary file's name; hut.mesh is
    // expected to find hut.mbin the same way.
    SharedPtr<Mesh> tank = meshes.getMesh("tank.obj", 1.0f);
    ASSERT_TRUE(tank);
    EXPECT_EQ(tank->getName(), "tank.bin");
    EXPECT_TRUE(meshes.getMesh("hut.mesh", 1.0f));
    EXPECT_FALSE(meshes.getMesh("", 1.0f));
    QCC::LogCapture log;
    // An empty name fails without a log check; a two-character name fails with exactly one log
    // line.
    EXPECT_FALSE(meshes.getMesh("ab", 1.0f));
    EXPECT_EQ(log.count(), 1u);
    // A missing file leaves nothing registered.
    const size_t count = meshes.getCount();
    // The count does not change after this failed load, so no entry is kept for the missing file.
    EXPECT_FALSE(meshes.getMesh("nothing.obj", 1.0f));
    EXPECT_EQ(meshes.getCount(), count);
}

TEST_F(MeshTest, ScalesAndMirrorsAtLoadWithTheFirstScale)
{
    write("tri.bin", meshFileBytes(triangle()));
    // Scale 2 doubles every coordinate and flips the sign of z: the red vertex (1, 2, 3) becomes
    // (2, 4, -6), and its normal (0, 0, 1) becomes (0, 0, -1).
    SharedPtr<Mesh> mesh = meshes.getMesh("tri.obj", 2.0f);
    ASSERT_TRUE(mesh);
    ASSERT_NE(mesh->getD3DMesh(), nullptr);
    EXPECT_EQ(mesh->getFaceCount(), 1u);
    const MeshVertex v = vertexOfColour(*mesh, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(v.position[0], 2.0f);
    EXPECT_FLOAT_EQ(v.position[1], 4.0f);
    EXPECT_FLOAT_EQ(v.position[2], -6.0f);
    EXPECT_FLOAT_EQ(v.normal[2], -1.0f);
    // A second request with the same name returns the cached mesh, and the later scale 5 is
    // ignored, so the scale stays 2.
    EXPECT_EQ(meshes.getMesh("tri.obj", 5.0f), mesh);
    EXPECT_FLOAT_EQ(mesh->getScale(), 2.0f);
    // The sphere of all vertices: centre at their mean.
    EXPECT_NEAR(mesh->getBoundingSphere().centre.x, 4.0f / 3.0f, 1e-5f);
    // Worked: the scaled x values 2, 0, 2 average 4/3, and the z values -6, 0, 0 average -2.
    EXPECT_NEAR(mesh->getBoundingSphere().centre.z, -2.0f, 1e-5f);
    // A mesh built directly with scale zero gets 0.125 instead.
    Mesh defaultScale(device.device(), "x.bin", 0.0f);
    EXPECT_FLOAT_EQ(defaultScale.getScale(), 0.125f);
}

TEST_F(MeshTest, CompressedBlockLoadsAsTheRawBytes)
{
    // boxMesh with size 1 at the origin spans -1..1 on each axis, as the subset test shows; the
    // same bytes are stored once plain and once compressed.
    const MeshFile box = boxMesh(1.0f, std::array<float, 3> { 0, 0, 0 }.data(), 0xFFFFFFFFu);
    write("raw.bin", meshFileBytes(box));
    write("packed.bin", compressedBlock(meshFileBytes(box)));
    SharedPtr<Mesh> raw = meshes.getMesh("raw.obj", 1.0f);
    SharedPtr<Mesh> packed = meshes.getMesh("packed.obj", 1.0f);
    ASSERT_TRUE(raw && packed);
    EXPECT_EQ(raw->getFaceCount(), packed->getFaceCount());
    EXPECT_EQ(raw->getD3DMesh()->GetNumVertices(), packed->getD3DMesh()->GetNumVertices());
    EXPECT_EQ(raw->getSubsetBoxes().size(), 3u);
    EXPECT_EQ(packed->getSubsetBoxes().size(), 3u);
}

// Building a mesh takes long: the file is let go first, so that another
// reader (another game, a tool) is not kept out meanwhile.
TEST_F(MeshTest, TheFileIsLetGoBeforeTheMeshIsParsed)
{
    const MeshFile box = boxMesh(1.0f, std::array<float, 3> { 0, 0, 0 }.data(), 0xFFFFFFFFu);
    write("raw.bin", meshFileBytes(box));
    write("packed.bin", compressedBlock(meshFileBytes(box)));
    for (const char* name : { "raw.bin", "packed.bin" }) {
        SCOPED_TRACE(name);
        bool openedMeanwhile = false;
        // The callback runs during parsing and opens the same file a second time for reading; the
        // test counts success there as the file having been let go.
        const bool parsed = parseResourceFile(name, [&](TextTokenizer&) {
            MappedFile other;
            openedMeanwhile = other.open(0, (dir.path() / name).string(), MappedFile::modeRead);
            return true;
        });
        EXPECT_TRUE(parsed);
        EXPECT_TRUE(openedMeanwhile);
    }
}

TEST_F(MeshTest, StoredBoxNeedsMoreThanOneByte)
{
    MeshFile mesh = triangle();
    // One extra byte after the data must not be read as a stored box, so the maximum stays (0, 0,
    // 0).
    write("one.bin", meshFileBytes(mesh) + "x");
    mesh.hasBox = true;
    const float box[6] = { -1, -2, -3, 1, 2, 3 };
    std::copy(std::begin(box), std::end(box), mesh.box);
    write("box.bin", meshFileBytes(mesh));
    SharedPtr<Mesh> one = meshes.getMesh("one.obj", 1.0f);
    // The stored box is scaled with the vertices: at scale 2, (-1, -2, -3) and (1, 2, 3) become
    // (-2, -4, -6) and (2, 4, 6).
    SharedPtr<Mesh> boxed = meshes.getMesh("box.obj", 2.0f);
    ASSERT_TRUE(one && boxed);
    EXPECT_EQ(one->getBoxMaximum(), Vector3(0, 0, 0));
    EXPECT_EQ(boxed->getBoxMinimum(), Vector3(-2, -4, -6));
    EXPECT_EQ(boxed->getBoxMaximum(), Vector3(2, 4, 6));
}

TEST_F(MeshTest, SubsetsAreSortedWithTheirBoxes)
{
    const float centre[3] = { 0, 0, 0 };
    MeshFile mesh = boxMesh(1.0f, centre, 0xFF808080u);
    write("crate.bin", meshFileBytes(mesh));
    SharedPtr<Mesh> crate = meshes.getMesh("crate.obj", 1.0f);
    ASSERT_TRUE(crate);
    DWORD ranges = 0;
    // Passing a null table only reports how many ranges there are; the second call fills the
    // table.
    crate->getD3DMesh()->GetAttributeTable(nullptr, &ranges);
    ASSERT_EQ(ranges, 3u);
    std::vector<D3DXATTRIBUTERANGE> table(ranges);
    crate->getD3DMesh()->GetAttributeTable(table.data(), &ranges);
    for (DWORD i = 0; i < ranges; ++i) {
        EXPECT_EQ(table[i].AttribId, i);
        EXPECT_EQ(table[i].FaceCount, 4u);
        EXPECT_EQ(table[i].VertexCount, 8u); // compacted: the two sides of the subset
    }
    // Subset 1 is the pair of sides facing x: the box spans x -1..1 there.
    Vector3 low;
    Vector3 high;
    ASSERT_TRUE(crate->getSubsetBounds(1, low, high));
    EXPECT_EQ(low, Vector3(-1, -1, -1));
    EXPECT_EQ(high, Vector3(1, 1, 1));
    // There is no subset 3, so getSubsetBounds returns false.
    EXPECT_FALSE(crate->getSubsetBounds(3, low, high));
    // Every corner of the box lies sqrt(1 + 1 + 1) from its centre, which gives the radius.
    EXPECT_NEAR(crate->getBoundingSphere().radius, std::sqrt(3.0f), 1e-5f);
}

TEST_F(MeshTest, TexturesFallBackToDdsFiles)
{
    // No file exists for the .tga names in the materials, only these DDS files; the underscore one
    // is the second texture.
    writeTexture("wall.dds", 0xFF112233u);
    writeTexture("_wall.dds", 0xFF445566u);
    MeshFile mesh = triangle();
    mesh.materials[0].texture = "wall.tga";
    mesh.materials[0].hasSecondTexture = true;
    MeshFileMaterial folderMaterial;
    folderMaterial.texture = "tex\\wall.tga";
    MeshFileMaterial plain;
    mesh.materials.push_back(folderMaterial);
    mesh.materials.push_back(plain);
    write("walls.bin", meshFileBytes(mesh));
    SharedPtr<Mesh> walls = meshes.getMesh("walls.obj", 1.0f);
    ASSERT_TRUE(walls);
    const std::vector<MeshMaterial>& materials = walls->getMaterials();
    ASSERT_EQ(materials.size(), 3u);
    ASSERT_TRUE(materials[0].texture.isSet());
    // The texture that gets loaded is wall.dds, while the handle keeps the name written in the
    // file.
    EXPECT_EQ(materials[0].texture.get()->getName(), "wall.dds");
    EXPECT_EQ(materials[0].texture.getName(), "wall.tga");
    ASSERT_TRUE(materials[0].secondTexture.isSet());
    EXPECT_EQ(materials[0].secondTexture.get()->getName(), "_wall.dds");
    EXPECT_EQ(materials[0].hasSecondTexture, 1);
    // The folder in tex\wall.tga is dropped, and the same wall.dds is found.
    EXPECT_EQ(materials[1].texture.get()->getName(), "wall.dds");
    // The file's character decides the flag last.
    EXPECT_EQ(materials[1].hasSecondTexture, 0);
    EXPECT_FALSE(materials[2].texture.isSet());
    EXPECT_EQ(materials[2].integer, -1);
}

TEST_F(MeshTest, NoMaterialsIsAnEmptyMesh)
{
    // A single zero byte loads as a mesh with no D3DX mesh, so drawing part 0 fails.
    write("empty.bin", std::string(1, '\0'));
    SharedPtr<Mesh> empty = meshes.getMesh("empty.obj", 1.0f);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getD3DMesh(), nullptr);
    EXPECT_EQ(empty->getFaceCount(), 0u);
    EXPECT_EQ(empty->drawPart(0), E_FAIL);
}

TEST_F(MeshTest, BadFilesAreRefusedWithALogLine)
{
    const std::string good = meshFileBytes(triangle());
    // patched applies one change to a copy and serialises it, so each bad case differs from the
    // good file in one place.
    auto patched = [](MeshFile mesh, const std::function<void(MeshFile&)>& change) {
        change(mesh);
        return meshFileBytes(mesh);
    };
    std::string hugeBlock = compressedBlock(good);
    // Overwrites bytes 4 to 7 of the compressed block, its stated size according to the case name,
    // with a huge value.
    hugeBlock[4] = '\xff';
    hugeBlock[5] = '\xff';
    hugeBlock[6] = '\xff';
    hugeBlock[7] = '\x7f';
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    MeshFile bare = triangle();
    bare.vertices.clear();
    bare.indices.clear();
    bare.attributes.clear();
    std::string pastTheData = meshFileBytes(bare);
    // Removes the last 12 bytes of a vertexless mesh and appends a four-byte count far larger than
    // the data that remains.
    pastTheData = pastTheData.substr(0, pastTheData.size() - 12) + std::string("\xff\xff\xff\x0f", 4);
    const Case cases[] = {
        { "empty", "", "empty" },
        { "vertex count past the data", pastTheData, "do not fit" },
        { "index past the vertices", patched(triangle(), [](MeshFile& m) { m.indices[1] = 3; }),
            "names vertex 3" },
        { "attribute past the materials", patched(triangle(), [](MeshFile& m) { m.attributes[0] = 1; }),
            "uses material 1" },
        { "attribute count", patched(triangle(), [](MeshFile& m) { m.attributes.push_back(0); }),
            "2 face attributes" },
        { "no triangles", patched(triangle(), [](MeshFile& m) { m.indices.pop_back(); }),
            "make no triangles" },
        { "huge stated size", hugeBlock, "" },
    };
    for (const Case& c : cases) {
        // Each case has its own file, named from its index: bad_0.bin is requested as bad_0.obj.
        const std::string file = std::string("bad_") + std::to_string(&c - cases) + ".bin";
        write(file, c.bytes);
        // The capture is created for each case, so each check sees only that load's log lines.
        QCC::LogCapture log;
        EXPECT_FALSE(meshes.getMesh(file.substr(0, file.size() - 3) + "obj", 1.0f)) << c.name;
        EXPECT_TRUE(log.contains(file)) << c.name;
        EXPECT_TRUE(log.contains(c.reason)) << c.name << ": " << (log.count() ? log.records()[0].text : "");
    }
    // Every cut of a good file short of its attributes is refused, never read past.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // Every prefix of the good file, from empty to one byte short, must be refused.
        write("cut.bin", good.substr(0, cut));
        EXPECT_FALSE(meshes.getMesh("cut.obj", 1.0f)) << cut;
        // Meshes are cached by name, so the container is cleared to make each cut load afresh.
        meshes.clear();
    }
}

TEST_F(MeshTest, WriterFilesLoadBackExactly)
{
    const float centre[3] = { 3, 2, 1 };
    // Material 1 has every field set, so the round trip through the compressed file checks each
    // one.
    MeshFile file = boxMesh(0.75f, centre, 0xFF102030u);
    MeshFileMaterial& m = file.materials[1];
    m.name = "Iron plate";
    m.twoSided = true;
    m.hasSecondTexture = true;
    m.thirdFlag = true;
    m.integer = 77;
    const float first[3] = { 0.5f, -1.25f, 8 };
    const float second[3] = { 1e-3f, 2, -3 };
    std::copy(std::begin(first), std::end(first), m.firstVector);
    std::copy(std::begin(second), std::end(second), m.secondVector);
    for (size_t i = 0; i < file.vertices.size(); ++i) {
        file.vertices[i].colour = 0xFF000000u | static_cast<uint32_t>(i); // tells the vertices apart
    }
    write("plate.bin", compressedBlock(meshFileBytes(file)));
    SharedPtr<Mesh> mesh = meshes.getMesh("plate.obj", 1.5f);
    ASSERT_TRUE(mesh);
    const MeshMaterial& loaded = mesh->getMaterials()[1];
    EXPECT_EQ(loaded.name, "Iron plate");
    EXPECT_EQ(loaded.twoSided, 1);
    EXPECT_EQ(loaded.hasSecondTexture, 1);
    EXPECT_EQ(loaded.thirdFlag, 1);
    EXPECT_EQ(loaded.integer, 77);
    EXPECT_EQ(loaded.firstVector, Vector3(0.5f, -1.25f, 8));
    EXPECT_EQ(loaded.secondVector, Vector3(1e-3f, 2, -3));
    EXPECT_EQ(mesh->getMaterials()[0].twoSided, 0);

    // Every vertex, scaled and mirrored, and every face over the same corners.
    ASSERT_EQ(mesh->getD3DMesh()->GetNumVertices(), file.vertices.size());
    for (size_t i = 0; i < file.vertices.size(); ++i) {
        const MeshFileVertex& in = file.vertices[i];
        const MeshVertex out = vertexOfColour(*mesh, in.colour);
        EXPECT_EQ(out.position[0], in.position[0] * 1.5f) << i;
        EXPECT_EQ(out.position[1], in.position[1] * 1.5f) << i;
        // The expected z is the scaled value with its sign flipped; normals are not scaled, and
        // only their z is flipped.
        EXPECT_EQ(out.position[2], -(in.position[2] * 1.5f)) << i;
        EXPECT_EQ(out.normal[0], in.normal[0]) << i;
        EXPECT_EQ(out.normal[2], -in.normal[2]) << i;
        EXPECT_EQ(out.u, in.u) << i;
        EXPECT_EQ(out.v, in.v) << i;
    }
    // Faces are compared as a multiset of corner colours, so the order of faces does not matter.
    std::multiset<std::array<uint32_t, 3>> expected;
    for (size_t f = 0; f < file.indices.size() / 3; ++f) {
        expected.insert({ file.vertices[file.indices[f * 3]].colour,
            file.vertices[file.indices[f * 3 + 1]].colour, file.vertices[file.indices[f * 3 + 2]].colour });
    }
    std::multiset<std::array<uint32_t, 3>> loadedFaces;
    void* vertices = nullptr;
    void* indices = nullptr;
    mesh->getD3DMesh()->LockVertexBuffer(D3DLOCK_READONLY, &vertices);
    mesh->getD3DMesh()->LockIndexBuffer(D3DLOCK_READONLY, &indices);
    for (DWORD f = 0; f < mesh->getFaceCount(); ++f) {
        std::array<uint32_t, 3> face;
        for (int k = 0; k < 3; ++k) {
            // The index buffer is read as 16-bit indices, and each index is mapped to its vertex's
            // colour.
            face[k]
                = static_cast<const MeshVertex*>(vertices)[static_cast<const uint16_t*>(indices)[f * 3 + k]]
                      .colour;
        }
        // The same triangle may start at another corner after optimisation.
        while (face[0] != std::min({ face[0], face[1], face[2] })) {
            std::rotate(face.begin(), face.begin() + 1, face.end());
        }
        loadedFaces.insert(face);
    }
    mesh->getD3DMesh()->UnlockIndexBuffer();
    mesh->getD3DMesh()->UnlockVertexBuffer();
    std::multiset<std::array<uint32_t, 3>> expectedRotated;
    for (std::array<uint32_t, 3> face : expected) {
        // The written faces are rotated into the same form before the two sets are compared.
        while (face[0] != std::min({ face[0], face[1], face[2] })) {
            std::rotate(face.begin(), face.begin() + 1, face.end());
        }
        expectedRotated.insert(face);
    }
    EXPECT_EQ(loadedFaces, expectedRotated);
}

// The strategic map's mesh and border meshes in Data, read as the map reads them.
TEST_F(MeshTest, StrategicMapMeshesLoadFromTheData)
{
    // Mounts the real StrategicMap data folder and its Borders subfolder.
    const std::filesystem::path map = std::filesystem::path(KELMO_DATA_DIR) / "StrategicMap";
    ASSERT_TRUE(vfs.mount(map.string(), "filesystem"));
    ASSERT_TRUE(vfs.mount((map / "Borders").string(), "filesystem"));
    SharedPtr<Mesh> mesh = meshes.getMesh("EuropeMap.obj", 1.0f);
    ASSERT_TRUE(mesh);
    // The expected count is 192 × 144 × 2 = 55296 faces.
    EXPECT_EQ(mesh->getFaceCount(), 192u * 144u * 2u);
    ASSERT_EQ(mesh->getMaterials().size(), 1u);
    EXPECT_EQ(mesh->getMaterials()[0].texture.getName(), "EuropeMap.dds");
    Vector3 low;
    Vector3 high;
    ASSERT_TRUE(mesh->getSubsetBounds(0, low, high));
    // The map runs from x 0 east and from z 0 south, as the height map does.
    EXPECT_FLOAT_EQ(low.x, 0.0f);
    EXPECT_FLOAT_EQ(high.x, 8192.0f);
    EXPECT_FLOAT_EQ(low.z, -6144.0f);
    EXPECT_FLOAT_EQ(high.z, 0.0f);
    EXPECT_GT(high.y, 60.0f);
    EXPECT_LT(low.y, 0.0f);

    // Both sides and the shared line of one border; each lies on the map.
    for (const char* name : { "Paris0Lille.obj", "Lille0Paris.obj", "Lille1Paris.obj" }) {
        // Each border must lie well inside the map and at least 10 units up.
        SharedPtr<Mesh> border = meshes.getMesh(name, 1.0f);
        ASSERT_TRUE(border) << name;
        ASSERT_TRUE(border->getSubsetBounds(0, low, high)) << name;
        EXPECT_GT(low.x, 2000.0f) << name;
        EXPECT_LT(high.z, -2000.0f) << name;
        EXPECT_GE(low.y, 10.0f) << name;
    }

    for (const char* name : { "EuropeMap.dds", "Water/water01.dds", "Water/Trial_2.dds", "politic_mm.tga" }) {
        // D3DX reads only the image information, and the width must be at least 64.
        const std::string bytes = readFileBytes(map / name);
        D3DXIMAGE_INFO info {};
        ASSERT_EQ(
            D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info), D3D_OK)
            << name;
        EXPECT_GE(info.Width, 64u) << name;
    }
}
