// Model instances in the scene's frame on the null back end: the opaque
// queue is drawn into the frame's copy "fsRT0" and into the frame, the
// shadow-casting queues into the shadow map from the sun's fitted camera,
// and instances out of view nowhere.
#include "platform/d3d9/D3D9Backend.h"
#include "render/camera/CGameCamera.h"
#include "render/model/ModelInst.h"
#include "render/octree/LOctree.h"
#include "render/scene/CSceneManager.h"
#include "render/texture/CTexture.h"

#include "support/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace testing_support;

namespace {

const float kOrigin[3] = { 0, 0, 0 };
const BoxRanges kMap { 0, 1024, 0, 256, 0, 1024 };

IDirect3DSurface9* surfaceOf(const char* name)
{
    SharedPtr<CTexture> texture = CTextureContainer::getInstance()->GetTexture(name, D3DFMT_UNKNOWN);
    IDirect3DSurface9* surface = nullptr;
    if (texture && texture->getTexture2D() != nullptr) {
        texture->getTexture2D()->GetSurfaceLevel(0, &surface);
        surface->Release();
    }
    return surface;
}

class SceneModelFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(models.device->device(), nullptr);
        models.writeModel("block.lm", boxModelFile(2, kOrigin, 0xFFFFFFFFu));
        control = d3d9::control(models.device->device());
        scene = std::make_unique<CSceneManager>(models.device->device());
        CGameCamera* camera = scene->createCamera("test");
        camera->setAspect(1.0f);
        camera->setFov(0.8f);
        camera->setNearFar(1.0f, 600.0f);
        camera->setLookAt(Vector3(420, 60, 380), Vector3(420, 0, 420), Vector3(0, 1, 0));
        D3DLIGHT9 sun {};
        sun.Type = D3DLIGHT_DIRECTIONAL;
        sun.Direction = D3DVECTOR { 0.0f, -0.8f, 0.6f };
        sun.Position = D3DVECTOR { 420.0f, 300.0f, 200.0f };
        scene->addLight(sun);
        scene->shadowsEnabled = true;
        octree = scene->createOctree(kMap);
        ASSERT_NE(octree, nullptr);
    }

    void TearDown() override
    {
        for (const auto& instance : instances) {
            octree->remove(instance.get());
        }
        instances.clear();
        scene.reset();
    }

    Scene::ModelInst& place(const Vector3& at, int32_t queue)
    {
        instances.push_back(std::make_unique<Scene::ModelInst>());
        Scene::ModelInst& instance = *instances.back();
        EXPECT_TRUE(instance.setModel("block.lm"));
        instance.queueOverride = queue;
        instance.renderPosition = at;
        instance.updateWorldMatrix();
        octree->insert(&instance);
        return instance;
    }

    // Indexed draws of the last frame by the target they went into.
    std::map<IDirect3DSurface9*, int> indexedDrawsByTarget() const
    {
        std::map<IDirect3DSurface9*, int> counts;
        for (const d3d9::DrawRecord& draw : control->draws()) {
            if (draw.call == d3d9::Call::DrawIndexedPrimitive) {
                ++counts[draw.renderTarget0];
            }
        }
        return counts;
    }

    ModelScene models;
    d3d9::DeviceControl* control = nullptr;
    std::unique_ptr<CSceneManager> scene;
    Scene::LOctree* octree = nullptr;
    std::vector<std::unique_ptr<Scene::ModelInst>> instances;
};

} // namespace

TEST_F(SceneModelFrame, QueuesAreDrawnIntoTheirTargets)
{
    place(Vector3(420, 2, 420), 1); // opaque, in view
    place(Vector3(425, 2, 425), 7); // casts a shadow, in view
    place(Vector3(900, 2, 60), 1); // far out of view
    scene->beginRender(true);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(models.device->device()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    back->Release();
    control->clearDraws();
    scene->renderScene();
    scene->endRender();

    std::map<IDirect3DSurface9*, int> draws = indexedDrawsByTarget();
    EXPECT_EQ(draws[surfaceOf("fsRT0")], 1);
    EXPECT_EQ(draws[back], 1);
    EXPECT_EQ(draws[surfaceOf("ShadowMapRT")], 1);

    // Without shadows the shadow map is cleared and nothing is drawn into it.
    scene->shadowsEnabled = false;
    scene->beginRender(true);
    control->clearDraws();
    scene->renderScene();
    scene->endRender();
    draws = indexedDrawsByTarget();
    EXPECT_EQ(draws[surfaceOf("ShadowMapRT")], 0);
    EXPECT_EQ(draws[back], 1);
}
