/*
 * Tests loading skinned meshes, which have bones with bind poses and vertices with bone indices
 * and weights, through a mesh container over a temporary folder. Most tests write a two-bone mesh
 * from the test writer with one change applied, load it by its file name, and read the vertex
 * buffer, bone table and named bones back. Bad or cut files must be refused with a log line naming
 * the file. The last test draws a static mesh and a skinned mesh through a scene on the null back
 * end.
 */
#include "render/mesh/SkinnedMesh.h"

#include "foundation/log/Log.h"
#include "foundation/vfs/VFSManager.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/camera/CGameCamera.h"
#include "render/mesh/MeshContainer.h"
#include "render/scene/CSceneManager.h"

#include "support/MeshFileWriter.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace testing_support;

namespace {

class SkinnedMeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(device.device(), nullptr);
        ASSERT_TRUE(vfs.mount(dir.path().string(), "filesystem"));
    }

    // Writes, rescans and loads at scale 1; the mesh is requested by the file's own name.
    SharedPtr<SkinnedMesh> load(const std::string& name, const std::string& bytes)
    {
        writeFileBytes(dir.path() / name, bytes);
        vfs.rescanArchive(dir.path().string());
        return meshes.getSkinnedMesh(name, 1.0f);
    }

    static SkinnedMeshFile changed(const std::function<void(SkinnedMeshFile&)>& change)
    {
        // Each variant starts from the same good two-bone mesh and applies one change to it.
        SkinnedMeshFile mesh = twoBoneMesh(0.5f, 1.0f);
        change(mesh);
        return mesh;
    }

    // The drawn vertex at the file position (within a hair).
    static SkinnedVertex vertexAt(SkinnedMesh& mesh, float x, float y, float z)
    {
        SkinnedVertex found {};
        void* data = nullptr;
        mesh.getD3DMesh()->LockVertexBuffer(D3DLOCK_READONLY, &data);
        for (DWORD i = 0; i < mesh.getD3DMesh()->GetNumVertices(); ++i) {
            const SkinnedVertex& v = static_cast<const SkinnedVertex*>(data)[i];
            // Matches all three coordinates within 1e-5 and keeps the last match; if none matches,
            // the vertex is all zeros.
            if (std::fabs(v.position[0] - x) < 1e-5f && std::fabs(v.position[1] - y) < 1e-5f
                && std::fabs(v.position[2] - z) < 1e-5f) {
                found = v;
            }
        }
        mesh.getD3DMesh()->UnlockVertexBuffer();
        return found;
    }

    GameFolder folder;
    SceneDevice device;
    TempDir dir;
    VFS::VFSManager vfs;
    MeshContainer meshes;
};

} // namespace

TEST_F(SkinnedMeshTest, LoadsBonesVerticesAndTheNamedBones)
{
    SharedPtr<SkinnedMesh> mesh = load("soldier.skin", skinnedMeshFileBytes(twoBoneMesh(0.5f, 1.0f)));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->getName(), "soldier.skin");
    ASSERT_NE(mesh->getD3DMesh(), nullptr);
    EXPECT_EQ(mesh->getFaceCount(), 24u);
    EXPECT_EQ(mesh->getD3DMesh()->GetNumBytesPerVertex(), 52u);
    ASSERT_EQ(mesh->getBoneCount(), 2u);
    EXPECT_EQ(mesh->getBoneIndex("Geom_Root"), 0);
    EXPECT_EQ(mesh->getBoneIndex("Geom_Head"), 1);
    EXPECT_EQ(mesh->getBoneIndex("Geom_Tail"), -1);
    // The named bones list Geom_Head's index first, then Geom_Root's.
    EXPECT_EQ(mesh->getNamedBones(), (std::vector<int32_t> { 1, 0 }));
    // The inverse of a bind pose one unit up moves one unit down.
    EXPECT_FLOAT_EQ(mesh->getBones()[1].inverseBind.m[3][1], -1.0f);
    // No mirroring: the upper box keeps its coordinates and its bone.
    const SkinnedVertex top = vertexAt(*mesh, -0.5f, 2.0f, -0.5f);
    EXPECT_EQ(top.indices[0], 1);
    EXPECT_FLOAT_EQ(top.weights[0], 1.0f);
}

TEST_F(SkinnedMeshTest, ConvertsIndicesAndNormals)
{
    SharedPtr<SkinnedMesh> mesh = load("odd.skin", skinnedMeshFileBytes(changed([](SkinnedMeshFile& m) {
        for (SkinnedFileVertex& v : m.vertices) {
            if (v.bones[0] == 1.0f) {
                // Fractional bone indices are cut down, not rounded: 1.9 becomes 1 and 3.9 becomes
                // 3.
                v.bones[0] = 1.9f;
                v.bones[1] = 3.9f;
            }
            // Doubled normals check that the load scales them back to unit length.
            v.normal[0] *= 2.0f;
            v.normal[1] *= 2.0f;
            v.normal[2] *= 2.0f;
        }
        m.bones.push_back(m.bones[0]); // a second "Geom_Root"
        // With two copies of bone 0 appended there are four bones, so index 3 is valid, and a
        // lookup of Geom_Root gives the last of its three matches, 3.
        m.bones.push_back(m.bones[0]);
    })));
    ASSERT_TRUE(mesh);
    const SkinnedVertex top = vertexAt(*mesh, -0.5f, 2.0f, -0.5f);
    EXPECT_EQ(top.indices[0], 1);
    EXPECT_EQ(top.indices[1], 3);
    const float length = std::sqrt(
        top.normal[0] * top.normal[0] + top.normal[1] * top.normal[1] + top.normal[2] * top.normal[2]);
    EXPECT_NEAR(length, 1.0f, 1e-6f);
    EXPECT_EQ(mesh->getBoneIndex("Geom_Root"), 3);
}

TEST_F(SkinnedMeshTest, OtherVersionsAreEmpty)
{
    SharedPtr<SkinnedMesh> old
        = load("old.skin", skinnedMeshFileBytes(changed([](SkinnedMeshFile& m) { m.version = 9; })));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->getD3DMesh(), nullptr);
    EXPECT_EQ(old->getBoneCount(), 0u);
    EXPECT_TRUE(old->getNamedBones().empty());
    EXPECT_TRUE(old->getMaterials().empty());
}

TEST_F(SkinnedMeshTest, BadFilesAreRefusedWithALogLine)
{
    struct Case {
        const char* name;
        SkinnedMeshFile mesh;
        const char* reason;
    };
    const Case cases[] = {
        { "singular bind pose", changed([](SkinnedMeshFile& m) { m.bones[1].bind[5] = 0.0f; }),
            "cannot be inverted" },
        { "bone index not a number", changed([](SkinnedMeshFile& m) { m.vertices[3].bones[2] = NAN; }),
            "no index" },
        { "bone index too large", changed([](SkinnedMeshFile& m) { m.vertices[3].bones[0] = 300.0f; }),
            "no index" },
        { "index past the vertices", changed([](SkinnedMeshFile& m) { m.indices[5] = 48; }),
            "names vertex 48" },
        { "attribute past the materials", changed([](SkinnedMeshFile& m) { m.attributes[2] = 4; }),
            "uses material 4" },
        { "bones past the data", changed([](SkinnedMeshFile& m) {
             m.bones.clear();
             m.vertices.clear();
             m.indices.clear();
             m.attributes.clear();
         }),
            "do not fit" },
    };
    for (const Case& c : cases) {
        // Files are named bad0.skin, bad1.skin and so on by case index.
        const std::string file = "bad" + std::to_string(&c - cases) + ".skin";
        std::string bytes = skinnedMeshFileBytes(c.mesh);
        if (c.mesh.bones.empty()) {
            // The bone count claims a million bones.
            bytes = bytes.substr(0, bytes.size() - 16) + std::string("\x00\x00\x10\x00", 4)
                + std::string(12, '\0');
        }
        QCC::LogCapture log;
        EXPECT_FALSE(load(file, bytes)) << c.name;
        EXPECT_TRUE(log.contains(file)) << c.name;
        EXPECT_TRUE(log.contains(c.reason)) << c.name << ": " << (log.count() ? log.records()[0].text : "");
    }
    const std::string good = skinnedMeshFileBytes(twoBoneMesh(0.5f, 1.0f));
    for (size_t cut = 0; cut < good.size(); ++cut) {
        // Every prefix of the good file is refused; clearing drops the cached mesh so the next cut
        // is read again.
        EXPECT_FALSE(load("cut.skin", good.substr(0, cut))) << cut;
        meshes.clear();
    }
}

TEST_F(SkinnedMeshTest, MeshesDrawThroughDefaultOnTheNullBackEnd)
{
    const float centre[3] = { 0, 0, 0 };
    // This file is written without a rescan; loading figure.skin below rescans the folder, which
    // makes crate.bin visible as well.
    writeFileBytes(dir.path() / "crate.bin", meshFileBytes(boxMesh(0.5f, centre, 0xFFFFFFFFu)));
    SharedPtr<SkinnedMesh> figure = load("figure.skin", skinnedMeshFileBytes(twoBoneMesh(0.5f, 1.0f)));
    SharedPtr<Mesh> crate = meshes.getMesh("crate.obj", 1.0f);
    ASSERT_TRUE(crate && figure);
    CSceneManager scene(device.device());
    scene.createCamera("null")->setNearFar(1.0f, 10.0f);
    auto* crateObject = new MeshObject(&scene, crate, Vector3(0, 0, 5));
    auto* figureObject = new SkinnedObject(&scene, figure);
    // The palette holds one matrix for each of the figure's two bones, both set to identity.
    figureObject->palette.assign(2, D3DXMATRIX {});
    D3DXMatrixIdentity(&figureObject->palette[0]);
    D3DXMatrixIdentity(&figureObject->palette[1]);
    scene.addRenderable(2, crateObject);
    scene.addRenderable(3, figureObject);
    d3d9::DeviceControl* control = d3d9::control(device.device());
    scene.beginRender(true);
    // Clearing after beginRender leaves only the draws made by renderScene and endRender.
    control->clearDraws();
    scene.renderScene();
    scene.endRender();
    // Three subsets of four faces, then the figure's one subset of 24 (the
    // frame's post-processing quad follows them).
    std::vector<d3d9::DrawRecord> meshDraws;
    for (const d3d9::DrawRecord& draw : control->draws()) {
        // Keeping only indexed draws leaves the four mesh draws; the quad is not among them.
        if (draw.call == d3d9::Call::DrawIndexedPrimitive) {
            meshDraws.push_back(draw);
        }
    }
    ASSERT_EQ(meshDraws.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(meshDraws[i].primitiveCount, 4u);
        EXPECT_EQ(meshDraws[i].fvf, kMeshVertexFVF);
    }
    EXPECT_EQ(meshDraws[3].primitiveCount, 24u);
    // The static mesh draws with its FVF, and the skinned one with a vertex declaration.
    EXPECT_NE(meshDraws[3].declaration, nullptr);
}
