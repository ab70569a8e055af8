// The decal manager on the null back end: decals cut from a test terrain,
// their lifetime, and the batches of the shared vertex buffer they are
// drawn from.
#include "render/decals/CDecalManager.h"

#include "platform/d3d9/D3D9Backend.h"
#include "render/camera/CGameCamera.h"
#include "render/decals/CDecal.h"
#include "render/fx/EffectManager.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"

#include "support/SceneTestSupport.h"
#include "support/TerrainTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace testing_support;

namespace {

// Lays count vertices in a small patch at centre's height: x steps 0, 1, 2 with i % 3 and z
// alternates 0, -1 with i % 2, so vertex 0 sits at centre, vertex 1 at (+1, -1) and vertex 2 at
// (+2, 0). Each consecutive triple is a triangle of area 1 within a few units of centre, so a
// whole decal lies on one side of the frustum.
DecalVertexList verticesAround(const Vector3& centre, size_t count)
{
    DecalVertexList list(count);
    for (size_t i = 0; i < count; ++i) {
        DecalVertex& v = list[i];
        v.position[0] = centre.x + static_cast<float>(i % 3);
        v.position[1] = centre.y;
        v.position[2] = centre.z - static_cast<float>(i % 2);
        v.normal[1] = 1.0f;
        v.colour = 0xFFFFFFFF;
    }
    return list;
}

// Sums half the cross-product length of each whole triple, so a trailing one or two vertices add
// nothing and an empty list gives 0.
float areaOf(const DecalVertexList& list)
{
    float sum = 0.0f;
    for (size_t i = 0; i + 2 < list.size(); i += 3) {
        sum += 0.5f
            * Vector3::cross(
                positionOf(list[i + 1]) - positionOf(list[i]), positionOf(list[i + 2]) - positionOf(list[i]))
                  .length();
    }
    return sum;
}

// Each test gets a scene with one camera looking from (32, 60, 0) down at (32, 0, -32) over a 33
// by 33 test terrain, and a decal manager registered in layer 3. The fixture never deletes
// manager: TearDown resets the scene, and the first test shows that doing so clears
// CDecalManager::getInstance().
class DecalManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(device.device(), nullptr);
        control = d3d9::control(device.device());
        // Both textures go into the container before any decal names them; a name absent from it
        // is covered by the empty-handle test.
        for (const char* name : { "Crater.tga", "Scorch.tga" }) {
            CTextureContainer::getInstance()->CreateTexture(
                name, 8, 8, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
        }
        scene = std::make_unique<CSceneManager>(device.device());
        CGameCamera* camera = scene->createCamera("test");
        camera->setAspect(1.6f);
        camera->setFov(1.0f);
        camera->setNearFar(1.0f, 1000.0f);
        camera->setLookAt(Vector3(32, 60, 0), Vector3(32, 0, -32), Vector3(0, 1, 0));
        manager = new CDecalManager(scene.get());
        scene->addRenderable(3, manager);
        effect = manager->getEffect();
        ASSERT_NE(effect, nullptr);
        // Draws recorded while setting up are dropped, so drawnTriangles() sees only what each
        // test draws.
        control->clearDraws();
    }

    void TearDown() override { scene.reset(); }

    // Primitive counts of the draws from the buffer since the last clear.
    std::vector<UINT> drawnTriangles() const
    {
        std::vector<UINT> counts;
        for (const d3d9::DrawRecord& draw : control->draws()) {
            if (draw.call == d3d9::Call::DrawPrimitive) {
                counts.push_back(draw.primitiveCount);
            }
        }
        return counts;
    }

    GameFolder folder;
    SceneDevice device;
    TestTerrain terrain { 33, 33, 2.0f };
    d3d9::DeviceControl* control = nullptr;
    std::unique_ptr<CSceneManager> scene;
    CDecalManager* manager = nullptr;
    Effect* effect = nullptr;
};

} // namespace

TEST_F(DecalManager, IsTheOneSimpleRenderObjectDrawnThroughItsEffect)
{
    EXPECT_EQ(CDecalManager::getInstance(), manager);
    EXPECT_EQ(manager->getKind(), RenderObjectSimple);
    EXPECT_TRUE(manager->getAuxFlag());
    EXPECT_FALSE(manager->castsShadow);
    EXPECT_EQ(effect->getName(), "DecalRenderObject");
    EXPECT_NE(manager->getVertexBuffer(), nullptr);
    Matrix4 world;
    // Set first so the identity check shows getWorldMatrix overwrites the whole matrix.
    world.m[0][3] = 5.0f;
    manager->getWorldMatrix(world);
    EXPECT_EQ(world, Matrix4::identity());
    // Destroying the scene ends the manager as well, and the instance pointer with it.
    scene.reset();
    EXPECT_EQ(CDecalManager::getInstance(), nullptr);
}

TEST_F(DecalManager, ALargeDecalDrawsInBatchesOf2910Vertices)
{
    // 6000 vertices split as 2910 + 2910 + 180, one draw each: 970, 970 and 60 triangles.
    ASSERT_NE(manager->createDecal(verticesAround(Vector3(32, 0, -32), 6000), "Crater.tga", 0, 0), nullptr);
    EXPECT_TRUE(manager->DrawWithFX(effect));
    EXPECT_EQ(drawnTriangles(), (std::vector<UINT> { 970, 970, 60 }));
    // Any draw of 90 vertices or more sends the next lock back to the start.
    EXPECT_EQ(manager->getWritePosition(), 0u);
}

TEST_F(DecalManager, ShortDrawsFollowEachOtherUntilTheBufferIsFull)
{
    struct Case {
        size_t vertices;
        uint32_t writePosition;
    };
    // A batch still fits after 89 vertices, not after 90.
    const Case cases[] = { { 60, 60 }, { 60, 0 }, { 90, 0 }, { 30, 30 }, { 30, 60 }, { 29, 89 }, { 1, 0 } };
    // clear() empties the decals but not the write position, which carries over between passes: 0
    // + 60 = 60; 60 + 60 passes 89, so 0; a draw of 90 gives 0; then 30, 60 and 89; and 89 + 1 =
    // 90 gives 0.
    for (const Case& c : cases) {
        manager->clear();
        manager->createDecal(verticesAround(Vector3(32, 0, -32), c.vertices), "Crater.tga", 0, 0);
        manager->DrawWithFX(effect);
        EXPECT_EQ(manager->getWritePosition(), c.writePosition) << c.vertices;
    }
}

TEST_F(DecalManager, DecalsOfOneTextureDrawTogetherInListOrder)
{
    // The two crater decals (30 + 9 vertices, 13 triangles) share one draw although the scorch
    // decal lies between them in the list; the scorch decal draws 2 triangles.
    CDecal* first = manager->createDecal(verticesAround(Vector3(30, 0, -30), 30), "Crater.tga", 0, 0);
    manager->createDecal(verticesAround(Vector3(32, 0, -32), 6), "Scorch.tga", 0, 0);
    CDecal* third = manager->createDecal(verticesAround(Vector3(34, 0, -34), 9), "Crater.tga", 0, 0);
    ASSERT_EQ(first->texture.get(), third->texture.get());
    manager->DrawWithFX(effect);
    const std::vector<UINT> drawn = drawnTriangles();
    ASSERT_EQ(drawn.size(), 2u);
    // The order of the two texture groups follows a comparison of texture pointers, so the test
    // works it out the same way instead of assuming it.
    const bool craterFirst = first->texture.get() < manager->getDecal(1)->texture.get();
    EXPECT_EQ(drawn[craterFirst ? 0 : 1], 13u);
    EXPECT_EQ(drawn[craterFirst ? 1 : 0], 2u);
}

TEST_F(DecalManager, DecalsOutsideTheFrustumAreNotDrawn)
{
    // z = 400 lies behind a camera at z = 0 looking toward -z, so this decal is culled, yet
    // DrawWithFX still reports success.
    manager->createDecal(verticesAround(Vector3(32, 0, 400), 30), "Crater.tga", 0, 0);
    EXPECT_TRUE(manager->DrawWithFX(effect));
    EXPECT_TRUE(drawnTriangles().empty());
    manager->createDecal(verticesAround(Vector3(32, 0, -32), 3), "Crater.tga", 0, 0);
    manager->DrawWithFX(effect);
    // Only the new decal's triangle is drawn; the far one stays culled.
    EXPECT_EQ(drawnTriangles(), (std::vector<UINT> { 1 }));
}

TEST_F(DecalManager, RenderSetsTheMaterialAndDrawsNothingWhileDisabled)
{
    manager->setMaterialDiffuse(D3DXVECTOR4 { 0.5f, 0.25f, 0.125f, 1.0f });
    manager->setMaterialAmbient(D3DXVECTOR4 { 0.1f, 0.2f, 0.3f, 0.4f });
    manager->createDecal(verticesAround(Vector3(32, 0, -32), 3), "Crater.tga", 0, 0);
    manager->enabled = false;
    // The material reaches the effect even while the manager is disabled, as the readback shows,
    // but nothing is drawn and DrawWithFX returns false.
    manager->Render(effect);
    EXPECT_TRUE(drawnTriangles().empty());
    D3DXVECTOR4 diffuse {};
    D3DXVECTOR4 ambient {};
    effect->getD3DEffect()->GetVector(effect->handle(SemanticMatDiffuse), &diffuse);
    effect->getD3DEffect()->GetVector(effect->handle(SemanticMatAmbient), &ambient);
    const std::vector<float> both { diffuse.x, diffuse.y, diffuse.z, diffuse.w, ambient.x, ambient.y,
        ambient.z, ambient.w };
    EXPECT_EQ(both, (std::vector<float> { 0.5f, 0.25f, 0.125f, 1.0f, 0.1f, 0.2f, 0.3f, 0.4f }));
    EXPECT_FALSE(manager->DrawWithFX(effect));
    manager->enabled = true;
    manager->Render(effect);
    EXPECT_EQ(drawnTriangles(), (std::vector<UINT> { 1 }));
}

TEST_F(DecalManager, TheSceneDrawsItsDecalsInItsLayer)
{
    manager->createDecal(verticesAround(Vector3(32, 0, -32), 300), "Crater.tga", 0, 0);
    // Drawn by the scene's own pass rather than DrawWithFX: 300 vertices fit one batch, giving a
    // single draw of 100 triangles.
    scene->beginRender(true);
    scene->renderScene();
    scene->endRender();
    EXPECT_EQ(drawnTriangles(), (std::vector<UINT> { 100 }));
}

TEST_F(DecalManager, DeviceLossReleasesTheBufferAndResetMakesItAgain)
{
    manager->createDecal(verticesAround(Vector3(32, 0, -32), 60), "Crater.tga", 0, 0);
    manager->DrawWithFX(effect);
    // Taken before the loss so the check below shows that the null reset and the two successful
    // resets create the buffer once between them.
    const uint64_t created = control->callCount(d3d9::Call::CreateVertexBuffer);
    EXPECT_EQ(manager->onLostDevice(), S_OK);
    EXPECT_EQ(manager->getVertexBuffer(), nullptr);
    EXPECT_FALSE(manager->DrawWithFX(effect));
    EXPECT_EQ(manager->onResetDevice(nullptr), E_FAIL);
    EXPECT_EQ(manager->onResetDevice(device.device()), S_OK);
    EXPECT_EQ(manager->onResetDevice(device.device()), S_OK);
    EXPECT_NE(manager->getVertexBuffer(), nullptr);
    EXPECT_EQ(control->callCount(d3d9::Call::CreateVertexBuffer), created + 1);
    // Loss and reset keep both the decals and the write position; the 60 vertices then draw again
    // as 20 triangles.
    EXPECT_EQ(manager->getWritePosition(), 60u);
    EXPECT_EQ(manager->getDecalCount(), 1u);
    control->clearDraws();
    EXPECT_TRUE(manager->DrawWithFX(effect));
    EXPECT_EQ(drawnTriangles(), (std::vector<UINT> { 20 }));
}

TEST_F(DecalManager, RemovingADecalMovesTheLastIntoItsPlace)
{
    std::vector<int32_t> numbers;
    for (int i = 0; i < 4; ++i) {
        numbers.push_back(
            manager->createDecal(verticesAround(Vector3(32, 0, -32), 3), "", 0, 0)->getUnikalNumber());
    }
    EXPECT_FALSE(manager->removeDecal(numbers.back() + 100));
    // Removing index 1 moves the last decal into its slot, so the list reads 0, 3, 2 instead of
    // shifting 2 and 3 down.
    EXPECT_TRUE(manager->removeDecal(numbers[1]));
    ASSERT_EQ(manager->getDecalCount(), 3u);
    EXPECT_EQ(manager->getDecal(0)->getUnikalNumber(), numbers[0]);
    EXPECT_EQ(manager->getDecal(1)->getUnikalNumber(), numbers[3]);
    EXPECT_EQ(manager->getDecal(2)->getUnikalNumber(), numbers[2]);
    EXPECT_EQ(manager->findDecal(numbers[1]), nullptr);
    manager->clear();
    EXPECT_EQ(manager->getDecalCount(), 0u);
}

TEST_F(DecalManager, UpdateDeletesExpiredDecalsAndExaminesTheOneMovedIn)
{
    // Fade-out times: the first and last expire after 1 s, the middle never.
    const float fades[] = { 1.0f, 0.0f, 1.0f };
    for (float fade : fades) {
        manager->createDecal(verticesAround(Vector3(32, 0, -32), 3), "Crater.tga", fade, 0);
    }
    const int32_t keeper = manager->getDecal(1)->getUnikalNumber();
    manager->update(0.5f);
    EXPECT_EQ(manager->getDecalCount(), 3u);
    // 0.5 + 0.6 s passes the 1 s fade-out. Removing slot 0 moves the expired last decal into it,
    // and the test expects that one removed in the same update too, leaving only the keeper.
    manager->update(0.6f);
    ASSERT_EQ(manager->getDecalCount(), 1u);
    EXPECT_EQ(manager->getDecal(0)->getUnikalNumber(), keeper);
}

TEST_F(DecalManager, EmptyVerticesMakeNoDecalAndAMissingTextureAnEmptyHandle)
{
    // An empty vertex list yields nullptr and adds no decal.
    EXPECT_EQ(manager->createDecal({}, "Crater.tga", 0, 0), nullptr);
    EXPECT_EQ(manager->getDecalCount(), 0u);
    // An unknown texture name still makes a decal, which draws its one triangle.
    CDecal* decal = manager->createDecal(verticesAround(Vector3(32, 0, -32), 3), "NoSuchFile.tga", 0, 0);
    ASSERT_NE(decal, nullptr);
    manager->DrawWithFX(effect);
    EXPECT_EQ(drawnTriangles().size(), 1u);
}

TEST_F(DecalManager, AddDecalCutsARectangleOutOfTheTerrain)
{
    // Width 6 along x (the side opposite the orientation), height 4 along z.
    const Vector3 centre(31, 0, -31);
    // After the texture name come two zero fades, a cell radius of 4 and 0.25, which every
    // vertex's y of 0.25 reflects.
    CDecal* decal
        = manager->addDecal(centre, Vector3(0, -1, 0), Vector3(-1, 0, 0), 6, 4, "Crater.tga", 0, 0, 4, 0.25f);
    ASSERT_NE(decal, nullptr);
    // Area 6 × 4 = 24: the terrain under the rectangle is cut exactly to it.
    EXPECT_NEAR(areaOf(decal->vertices), 24.0f, 1e-3f);
    for (const DecalVertex& v : decal->vertices) {
        // u runs 0 to 1 across the 6-unit width: with centre.x 31, u = 0 at x = 28 and u = 1 at x
        // = 34.
        EXPECT_NEAR(v.position[0], centre.x + (v.u - 0.5f) * 6.0f, 1e-4f);
        EXPECT_GE(v.u, -1e-4f);
        EXPECT_LE(v.u, 1.0f + 1e-4f);
        EXPECT_GE(v.v, -1e-4f);
        EXPECT_LE(v.v, 1.0f + 1e-4f);
        EXPECT_FLOAT_EQ(v.position[1], 0.25f);
        EXPECT_FLOAT_EQ(v.normal[1], 1.0f);
        EXPECT_EQ(v.colour, 0xFFFFFFFFu);
    }
    EXPECT_EQ(manager->getDecalCount(), 1u);
}

TEST_F(DecalManager, AddDecalNeedsTerrainUnderIt)
{
    struct Case {
        const char* what;
        Vector3 centre;
        Vector3 direction;
        int32_t radius;
        bool made;
    };
    const Vector3 down(0, -1, 0);
    // A decal is made only when some terrain survives the cut: at (-3, 3) the 2 by 2 rectangle
    // spans x -4 to -2 and z 2 to 4, off the map, and an upward direction finds no terrain facing
    // it.
    const Case cases[] = {
        { "the corner cell alone", Vector3(1, 0, -1), down, 0, true },
        { "a range clamped to nothing", Vector3(-200, 0, 200), down, 2, false },
        { "a range clamped to the corner", Vector3(-0.5f, 0, 0.5f), down, 1, true },
        { "cells beside the rectangle only", Vector3(-3, 0, 3), down, 2, false },
        { "terrain facing away", Vector3(31, 0, -31), Vector3(0, 1, 0), 2, false },
    };
    for (const Case& c : cases) {
        CDecal* decal = manager->addDecal(
            c.centre, c.direction, Vector3(-1, 0, 0), 2, 2, "Crater.tga", 0, 0, c.radius, 0);
        EXPECT_EQ(decal != nullptr, c.made) << c.what;
    }
}

TEST_F(DecalManager, ProjectOutlineCutsTheTerrainToThePrism)
{
    DecalVertexList out;
    // An empty outline yields false.
    EXPECT_FALSE(manager->projectOutline({}, Vector3(0, -1, 0), out));
    const std::vector<Vector3> square { Vector3(30, 0, -30), Vector3(30, 0, -33), Vector3(33, 0, -33),
        Vector3(33, 0, -30) };
    ASSERT_TRUE(manager->projectOutline(square, Vector3(0, -1, 0), out));
    EXPECT_NEAR(areaOf(out), 9.0f, 1e-3f);
    for (const DecalVertex& v : out) {
        EXPECT_GE(v.position[0], 30.0f - 1e-4f);
        EXPECT_LE(v.position[0], 33.0f + 1e-4f);
        EXPECT_FLOAT_EQ(v.normal[1], 1.0f);
    }
    // projectOutline only fills out; it registers no decal with the manager.
    EXPECT_EQ(manager->getDecalCount(), 0u);
    // A repeated point adds no plane and nothing to the centre's sum, but
    // counts in its divisor: the centre moves to (25.2, -25.2), whose cells
    // (x 20 to 30) miss the square.
    std::vector<Vector3> repeated = square;
    repeated.insert(repeated.begin(), square.front());
    out.clear();
    ASSERT_TRUE(manager->projectOutline(repeated, Vector3(0, -1, 0), out));
    EXPECT_NEAR(areaOf(out), 0.0f, 1e-3f);
    // Terrain there, but nothing of it faces the projection: true, no triangles.
    out.clear();
    EXPECT_TRUE(manager->projectOutline(square, Vector3(0, 1, 0), out));
    EXPECT_TRUE(out.empty());
    // No terrain at all.
    const std::vector<Vector3> offMap { Vector3(-500, 0, 500), Vector3(-500, 0, 499), Vector3(-499, 0, 499) };
    // No map under the outline gives false, unlike the true with an empty list above.
    EXPECT_FALSE(manager->projectOutline(offMap, Vector3(0, -1, 0), out));
}
