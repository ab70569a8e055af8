// The GL back end under a virtual display: a static mesh and a skinned mesh
// half-way through a movement, drawn through the "Default" effect by the
// scene, and read back from the frame.
#include "foundation/vfs/VFSManager.h"
#include "render/RenderMath.h"
#include "render/camera/CGameCamera.h"
#include "render/mesh/MeshContainer.h"
#include "render/scene/CSceneManager.h"

#include "support/MeshFileWriter.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

// Mesa's software rasteriser keeps worker threads alive until the process
// ends, which the leak checker cannot stop at exit; this program alone runs
// without it (the address checks stay on).
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr UINT kSize = 256;
constexpr uint32_t kCrate = 0xCC3333;

uint32_t pixelAt(CSceneManager& scene, IDirect3DDevice9* device, const Vector3& point)
{
    const Vector3 screen = scene.worldToScreen(point);
    return backBufferPixel(device, static_cast<int>(screen.x), static_cast<int>(screen.y));
}

} // namespace

TEST(MeshGL, MeshAndSkinnedMeshDrawThroughDefault)
{
    VirtualDisplay xvfb;
    if (!useGLBackendOn(xvfb)) {
        GTEST_SKIP() << "Xvfb could not be started; the GL back end needs a display";
    }
    GLRenderDevice gl("meshes", kSize, kSize);
    ASSERT_NE(gl.device, nullptr);
    GameFolder folder;
    const float crateCentre[3] = { 1.5f, 0.5f, 0.0f };
    folder.write("Models/crate.bin", meshFileBytes(boxMesh(0.5f, crateCentre, 0xFF000000u | kCrate)));
    folder.write("Models/figure.skin", skinnedMeshFileBytes(twoBoneMesh(0.5f, 1.0f)));
    {
        SceneDevice device(gl.direct3D, gl.device, gl.window);
        VFS::VFSManager vfs;
        ASSERT_TRUE(vfs.mount((folder.path() / "Models").string(), "filesystem"));
        MeshContainer meshes;
        SharedPtr<Mesh> crate = meshes.getMesh("crate.obj", 1.0f);
        SharedPtr<SkinnedMesh> figure = meshes.getSkinnedMesh("figure.skin", 1.0f);
        ASSERT_TRUE(crate && figure);

        CSceneManager scene(gl.device);
        CGameCamera* camera = scene.createCamera("meshes");
        camera->setAspect(1.0f);
        camera->setFov(1.0471976f);
        camera->setNearFar(1.0f, 50.0f);
        camera->setLookAt(Vector3(0, 1, -6), Vector3(0, 1, 0), Vector3(0, 1, 0));
        // A sun shining into the screen: faces towards the camera show their
        // colour exactly (ambient and diffuse halves).
        D3DLIGHT9 sun {};
        sun.Type = D3DLIGHT_DIRECTIONAL;
        sun.Direction = D3DVECTOR { 0, 0, 1 };
        sun.Diffuse = D3DCOLORVALUE { 0.5f, 0.5f, 0.5f, 1 };
        sun.Ambient = D3DCOLORVALUE { 0.5f, 0.5f, 0.5f, 1 };
        scene.addLight(sun);
        scene.sceneMaterial.Diffuse = D3DCOLORVALUE { 1, 1, 1, 1 };
        scene.sceneMaterial.Ambient = D3DCOLORVALUE { 1, 1, 1, 1 };

        // The file is mirrored at load: its box now lies at z 0, still at x 1.5.
        auto* crateObject = new MeshObject(&scene, crate, Vector3(0, 0, 0));
        scene.addRenderable(2, crateObject);
        // Half-way through raising the head: a quarter turn about the neck at y 1.
        auto* figureObject = new SkinnedObject(&scene, figure);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        D3DXMATRIX turn;
        D3DXMATRIX neck;
        D3DXMATRIX frame;
        D3DXMatrixRotationZ(&turn, 1.5707964f);
        D3DXMatrixTranslation(&neck, 0, 1, 0);
        D3DXMatrixMultiply(&frame, &turn, &neck);
        const D3DXMATRIX inverseBind = toD3DMatrix(figure->getBones()[1].inverseBind);
        D3DXMATRIX head;
        D3DXMatrixMultiply(&head, &inverseBind, &frame);
        figureObject->palette = { identity, head };
        scene.addRenderable(3, figureObject);

        scene.beginRender(true);
        scene.renderScene();
        scene.endRender();
        saveScreenshot(gl.device, "meshes");
        EXPECT_EQ(crateObject->drawn, 1);
        EXPECT_EQ(figureObject->drawn, 1);

        EXPECT_PRED3(nearColour, pixelAt(scene, gl.device, Vector3(1.5f, 0.5f, -0.5f)), kCrate, 12);
        // The lower box stays, the head lies turned to the left of the neck,
        // and where it stood in the bind pose there is nothing.
        EXPECT_PRED3(nearColour, pixelAt(scene, gl.device, Vector3(0.25f, 0.25f, -0.5f)), 0xFFFFFFu, 12);
        EXPECT_PRED3(nearColour, pixelAt(scene, gl.device, Vector3(-0.75f, 1.25f, -0.5f)), 0xFFFFFFu, 12);
        EXPECT_EQ(pixelAt(scene, gl.device, Vector3(0.0f, 1.75f, -0.5f)), 0u);
        EXPECT_EQ(pixelAt(scene, gl.device, Vector3(-1.5f, 0.5f, -0.5f)), 0u);
    }
}
