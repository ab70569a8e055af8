// Model-file objects on the null back end: the file and distance lists,
// the level of detail drawn at each distance, per-part placement, the
// highlight's pulse, and what is bound when drawn through an effect.
#include "foundation/math/Matrix4.h"
#include "foundation/math/Quaternion.h"
#include "foundation/vfs/VFSManager.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/camera/CGameCamera.h"
#include "render/fx/EffectManager.h"
#include "render/mesh/MeshContainer.h"
#include "render/objects/CObjFileRenderObject.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"

#include "support/MeshFileWriter.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

using testing_support::MeshFile;
using testing_support::MeshFileMaterial;

// A box of three parts (levels near) and a slab of one part (far), both
// textured with "part.bmp"; there is no file for a third level.
MeshFile texturedBox()
{
    // Centred at (0, 1, 0), with every vertex colour 0xFFFFFFFF.
    const float centre[3] = { 0.0f, 1.0f, 0.0f };
    MeshFile mesh = testing_support::boxMesh(1.0f, centre, 0xFFFFFFFF);
    // Every material names "part.bmp", which SetUp creates in the texture container.
    for (MeshFileMaterial& material : mesh.materials) {
        material.texture = "part.bmp";
    }
    return mesh;
}

MeshFile texturedSlab()
{
    MeshFile mesh = texturedBox();
    // With one material and every face pointing to it, the whole box is one part, so the far level
    // draws in a single call.
    mesh.materials.resize(1);
    mesh.attributes.assign(mesh.attributes.size(), 0);
    return mesh;
}

class ObjFileObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(device.device(), nullptr);
        control = d3d9::control(device.device());
        // The texture exists in memory before any model loads, so the materials' "part.bmp" finds
        // it.
        CTextureContainer::getInstance()->CreateTexture(
            "part.bmp", 4, 4, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
        folder.write("Models/near.bin", testing_support::meshFileBytes(texturedBox()));
        folder.write("Models/far.bin", testing_support::meshFileBytes(texturedSlab()));
        vfs.mount((folder.path() / "Models").string(), "filesystem");
        vfs.mount(KELMO_DATA_DIR "/Textures", "filesystem");
        scene = std::make_unique<CSceneManager>(device.device());
        // Near 1 and far 1000, so every tested distance up to 500 is in range.
        camera = scene->createCamera("test");
        camera->setNearFar(1.0f, 1000.0f);
    }

    // Releases the scene before any fixture member is destroyed.
    void TearDown() override { scene.reset(); }

    // Counts only the indexed draws, one for each model part drawn.
    int indexedDraws() const
    {
        int count = 0;
        for (const d3d9::DrawRecord& draw : control->draws()) {
            count += draw.call == d3d9::Call::DrawIndexedPrimitive ? 1 : 0;
        }
        return count;
    }

    testing_support::GameFolder folder;
    testing_support::SceneDevice device;
    VFS::VFSManager vfs;
    MeshContainer meshes;
    d3d9::DeviceControl* control = nullptr;
    std::unique_ptr<CSceneManager> scene;
    CGameCamera* camera = nullptr;
};

// Compares only the translation row of a world matrix.
void expectPlace(const Matrix4& m, const Vector3& place)
{
    EXPECT_NEAR(m.m[3][0], place.x, 1e-4f);
    EXPECT_NEAR(m.m[3][1], place.y, 1e-4f);
    EXPECT_NEAR(m.m[3][2], place.z, 1e-4f);
}

} // namespace

TEST_F(ObjFileObject, FilesAndDistancesAreReadFromTheirTexts)
{
    // Each file gets the path prefix, the distances "100 50" are sorted ascending, and the fifth
    // argument 1 turns castsShadow on.
    CObjFileRenderObject object(scene.get(), "a.obj b.obj c.obj", "Data\\", "100 50", 1, 1.0f);
    EXPECT_EQ(
        object.getModelFiles(), (std::vector<std::string> { "Data\\a.obj", "Data\\b.obj", "Data\\c.obj" }));
    EXPECT_EQ(object.getLodDistances(), (std::vector<float> { 50.0f, 100.0f }));
    EXPECT_TRUE(object.castsShadow);
    EXPECT_EQ(object.getLodIndex(), 0u);
    // A new object starts with its highlight off.
    EXPECT_EQ(object.getHighlightLevel(), CObjFileRenderObject::kHighlightOff);

    // Empty texts and doubled spaces make no empty file or distance.
    CObjFileRenderObject none(scene.get(), "", "Data\\", "", 0, 1.0f);
    EXPECT_TRUE(none.getModelFiles().empty());
    EXPECT_TRUE(none.getLodDistances().empty());
    EXPECT_FALSE(none.castsShadow);
    EXPECT_FALSE(none.getCurrentMesh());
    // Here too the distances come out sorted: " 20  10" gives 10 and 20.
    CObjFileRenderObject spaced(scene.get(), "near.obj  far.obj ", "", " 20  10", 0, 1.0f);
    EXPECT_EQ(spaced.getModelFiles(), (std::vector<std::string> { "near.obj", "far.obj" }));
    EXPECT_EQ(spaced.getLodDistances(), (std::vector<float> { 10.0f, 20.0f }));
}

TEST_F(ObjFileObject, EachDistanceDrawsItsLevel)
{
    // Three files for levels 0 to 2; gone.obj has no file, so level 2 draws nothing.
    CObjFileRenderObject object(scene.get(), "near.obj far.obj gone.obj", "", "50 100", 1, 1.0f);
    object.setPosition(Vector3(0, 0, 0));
    struct Case {
        float distance;
        uint32_t level;
        int draws;
    };
    // Each case gives range, level and indexed draws. 10 is under 50, level 0 with three parts. 70
    // and also 50 give level 1 with one part. 500 passes both distances, level 2.
    const Case cases[] = { { 10, 0, 3 }, { 70, 1, 1 }, { 500, 2, 0 }, { 50, 1, 1 } };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.distance);
        camera->setLookAt(Vector3(0, 0, -test.distance), Vector3(0, 0, 0), Vector3(0, 1, 0));
        control->clearDraws();
        // Reset for each case, so the count holds one render's triangles: the box's 12, in three
        // parts or in the slab's one.
        scene->trianglesThisFrame = 0;
        object.Render_cam(camera);
        EXPECT_EQ(object.getLodIndex(), test.level);
        EXPECT_EQ(indexedDraws(), test.draws);
        EXPECT_EQ(scene->trianglesThisFrame, test.draws > 0 ? 12 : 0);
    }
    // Without a camera nothing is drawn.
    control->clearDraws();
    object.Render_cam(nullptr);
    EXPECT_EQ(indexedDraws(), 0);
}

TEST_F(ObjFileObject, PartsArePlacedByTheirPrefixes)
{
    CObjFileRenderObject object(scene.get(), "near.obj", "", "", 0, 1.0f);
    object.setPosition(Vector3(10, 0, 0));
    // A quarter turn about y: x goes to -z.
    object.setOrientation(Quaternion::fromAxisAngle(Vector3(0, 1, 0), std::acos(0.0f)));
    // Offsets and turn switches are matched as name prefixes, regardless of case. "Turret" and
    // "tur" both match "TURRET_01", "hull" matches "Hull" and "flag" matches "flagpole".
    object.partOffsets["Turret"] = Vector3(1, 0, 0);
    object.partTurns["tur"] = Vector3(1, 1, 1);
    object.partOffsets["hull"] = Vector3(0, 2, 0);
    object.partOffsets["flag"] = Vector3(3, 0, 0);
    object.partTurns["flag"] = Vector3(0, 0, 0);

    const Matrix4 whole = object.getPartWorldMatrix("");
    expectPlace(whole, Vector3(10, 0, 0));
    // The turret's turn switch is not zero, so its offset (1, 0, 0) turns with the object to (0,
    // 0, -1) before the position (10, 0, 0) is added.
    expectPlace(object.getPartWorldMatrix("TURRET_01"), Vector3(10, 0, -1)); // turns with the object
    expectPlace(object.getPartWorldMatrix("Hull"), Vector3(10, 2, 0)); // shifted only
    expectPlace(object.getPartWorldMatrix("flagpole"), Vector3(13, 0, 0)); // a zero switch: shifted only
    // No prefix matches "wheel", so it sits at the object's position.
    expectPlace(object.getPartWorldMatrix("wheel"), Vector3(10, 0, 0));
    // Every part turns as the whole model does; the last one asked is kept.
    const Matrix4 wheel = object.getPartWorldMatrix("wheel");
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(wheel.m[row][column], whole.m[row][column], 1e-6f);
        }
    }
    EXPECT_NEAR(whole.m[0][2], -1.0f, 1e-5f);
    // secondMatrix keeps the matrix of the last part asked for, here the wheel.
    EXPECT_EQ(object.secondMatrix.m[3][0], wheel.m[3][0]);

    object.setScale(Vector3(2, 2, 2));
    // The scale is multiplied into the turned axes: x now maps to -2 on z.
    EXPECT_NEAR(object.getPartWorldMatrix("").m[0][2], -2.0f, 1e-5f);
}

TEST_F(ObjFileObject, HighlightPulsesBetweenItsBounds)
{
    CObjFileRenderObject object(scene.get(), "near.obj", "", "", 0, 1.0f);
    object.setHighlight(true);
    // 0xA5A5 is 42405, the first value the pulse returns.
    EXPECT_EQ(object.getHighlightLevel(), 0xA5A5);
    // Each stepHighlight returns the current level in the low 16 bits of a 0xFFFF0000 factor and
    // then moves it by 2056: up to 54741, down to 40349, then up again.
    const uint16_t expected[] = { 42405, 44461, 46517, 48573, 50629, 52685, 54741, 52685, 50629, 48573, 46517,
        44461, 42405, 40349, 42405, 44461 };
    for (uint16_t level : expected) {
        const D3DCOLOR factor = object.stepHighlight();
        EXPECT_EQ(factor, 0xFFFF0000u | level);
    }
    object.setHighlight(false);
    EXPECT_EQ(object.getHighlightLevel(), CObjFileRenderObject::kHighlightOff);
    // Turning the highlight off resets both the level and the step.
    EXPECT_EQ(object.getHighlightStep(), CObjFileRenderObject::kHighlightStep);

    // While on, each drawn part takes a step.
    object.setHighlight(true);
    camera->setLookAt(Vector3(0, 0, -10), Vector3(0, 0, 0), Vector3(0, 1, 0));
    object.Render_cam(camera);
    // Three parts were drawn, so three steps of 2056 were taken.
    EXPECT_EQ(object.getHighlightLevel(), 0xA5A5 + 3 * 2056);
    DWORD factor = 0;
    device.device()->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
    // The device keeps the factor of the last part drawn, returned before the third step: two
    // steps past 0xA5A5.
    EXPECT_EQ(factor, 0xFFFF0000u | (0xA5A5 + 2 * 2056));
}

TEST_F(ObjFileObject, OptionNamedValuesAndTheFirstPartsTexture)
{
    CObjFileRenderObject object(scene.get(), "near.obj", "", "", 0, 1.0f);
    object.setOption(true);
    EXPECT_TRUE(object.getOption());
    int32_t value = 7;
    object.setNamedValue("ammo", &value);
    object.setNamedValue("ghost", nullptr);
    // The named value shows as 7, and the null pointer adds no entry.
    EXPECT_EQ(object.getNamedValues(), (std::map<std::string, int32_t> { { "ammo", 7 } }));

    CTextureContainer::getInstance()->CreateTexture("camo.bmp", 4, 4, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    // Only the first part's texture changes; its second texture takes the same name with a leading
    // underscore.
    object.setTextureName("camo.bmp", D3DFMT_A8R8G8B8, 1);
    const std::vector<MeshMaterial>& parts = object.getCurrentMesh()->getMaterials();
    EXPECT_EQ(parts[0].texture.getName(), "camo.bmp");
    EXPECT_EQ(parts[0].secondTexture.getName(), "_camo.bmp");
    EXPECT_EQ(parts[1].texture.getName(), "part.bmp");
}

TEST_F(ObjFileObject, DrawnThroughAnEffectItsPartsGetBlackWithoutASecondTexture)
{
    // With 1 as the fifth argument, this object has an effect to draw through.
    CObjFileRenderObject object(scene.get(), "near.obj", "", "", 1, 1.0f);
    Effect* effect = object.getEffect();
    ASSERT_NE(effect, nullptr);
    // A second texture is asked for, but the box's parts have none, so the black texture is bound
    // in its place.
    object.secondTexture = true;
    control->clearDraws();
    object.Render(effect);
    EXPECT_EQ(indexedDraws(), 3);
    ID3DXEffect* d3d = effect->getD3DEffect();
    IDirect3DBaseTexture9* specular = nullptr;
    // GetTexture adds a reference, which the test releases at the end.
    ASSERT_EQ(d3d->GetTexture(effect->handle(SemanticSpecularTexture), &specular), D3D_OK);
    SharedPtr<CTexture> black = CTextureContainer::getInstance()->GetTexture("Black.dds", D3DFMT_UNKNOWN);
    ASSERT_TRUE(black);
    EXPECT_EQ(specular, black->getTexture());
    if (specular != nullptr) {
        specular->Release();
    }
}
