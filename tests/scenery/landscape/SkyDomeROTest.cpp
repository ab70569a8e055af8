/*
 * Tests the sky dome render object inside a LandscapeWorld. When it is switched on, the dome holds
 * an inner model that does not draw on its own. Render_cam draws that model 500 units below the
 * camera. Afterwards the camera's near and far planes, its projection and the device's projection
 * transform are all back as they were. With the show-skydome cvar off, the dome builds no inner
 * model and issues no draws. Each test clears the device's draw log just before Render_cam, so
 * only the dome's own draws are counted.
 */
#include "scenery/landscape/SkyDomeRO.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/objects/CObjFileRenderObject.h"

#include "scenery/landscape/LandscapeTestSupport.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

TEST(SkyDomeRO, DrawsUnderTheCameraWithItsOwnPlanesAndPutsThemBack)
{
    LandscapeWorld world;
    auto* dome = new SkyDomeRO(world.scene.get());
    world.scene->addRenderable(SkyDomeRO::kLayer, dome);
    EXPECT_EQ(dome->getKind(), RenderObjectSky);
    CObjFileRenderObject* inner = dome->getInner();
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(inner->getDrawFlag()) << "only the dome draws it";
    // The streamed text names the model file the dome is expected to have loaded.
    ASSERT_TRUE(inner->getCurrentMesh()) << "Data\\Misc\\SkyDome\\SkyDome.bin";

    // These planes differ from the dome's, so the later checks can tell whether the dome restored
    // them.
    world.camera->setNearFar(2.0f, 300.0f);
    world.camera->setLookAt(Vector3(10, 20, -30), Vector3(10, 0, -60), Vector3(0, 1, 0));
    const Matrix4 projection = world.camera->getProjection();
    IDirect3DDevice9* device = world.device->device();
    d3d9::DeviceControl* control = d3d9::control(device);
    // Cleared here so that draws made while setting up the scene are not counted.
    control->clearDraws();
    dome->Render_cam(world.camera);
    EXPECT_FALSE(control->draws().empty());
    // The camera eye is at (10, 20, -30), so the inner model sits at (10, -480, -30): it follows
    // the eye in x and z and drops 500 in y.
    EXPECT_EQ(inner->getPosition(), Vector3(10, 20 - 500, -30));
    EXPECT_FLOAT_EQ(world.camera->getNear(), 2.0f);
    EXPECT_FLOAT_EQ(world.camera->getFar(), 300.0f);
    // The projection taken before rendering must match afterwards, on the camera and on the
    // device.
    EXPECT_EQ(world.camera->getProjection(), projection);
    D3DXMATRIX transform {};
    device->GetTransform(D3DTS_PROJECTION, &transform);
    EXPECT_FLOAT_EQ(transform._11, projection.m[0][0]);
    EXPECT_FLOAT_EQ(transform._33, projection.m[2][2]) << "the scene's far plane again";
}

TEST(SkyDomeRO, SwitchedOffItHasNoModelAndDrawsNothing)
{
    LandscapeWorld world;
    SavedCVar show(cv_w_bgShowSkydome);
    // Set before the dome is constructed, and the test then expects no inner model, so the switch
    // takes effect at construction.
    cv_w_bgShowSkydome->setFromString("false");
    auto* dome = new SkyDomeRO(world.scene.get());
    world.scene->addRenderable(SkyDomeRO::kLayer, dome);
    EXPECT_EQ(dome->getInner(), nullptr);
    d3d9::DeviceControl* control = d3d9::control(world.device->device());
    control->clearDraws();
    dome->Render_cam(world.camera);
    // Without an inner model, Render_cam leaves the cleared draw log empty.
    EXPECT_TRUE(control->draws().empty());
}

} // namespace
