// Quads that draw themselves: a sprite seen by its corners only, a sprite
// without a texture, a rectangle of negative width, and the sky fog's
// vertices, scrolling and additive alpha.
#include "scenery/objects/CBillBoardRenderObject.h"

#include "render/drawqueue/RenderStats.h"

#include "scenery/objects/ObjectTestHelpers.h"

#include <gtest/gtest.h>

using testing_support::ObjectScene;

TEST(CBillBoardRenderObject, ASpriteIsSeenOnlyWhenACornerIs)
{
    ObjectScene objects;
    // A sprite 4 wide and 2 high: corners 0 to 1 span the width and corners 0 to 2 span the
    // height.
    CSpriteBillBoardRenderObject sprite(objects.scene.get(), "sign.dds", 4, 2);
    sprite.setPosition(Vector3(0, 10, -50));
    EXPECT_TRUE(sprite.isVisible(objects.camera));
    EXPECT_NEAR((sprite.getCorners()[1] - sprite.getCorners()[0]).length(), 4.0f, 1e-4f);
    EXPECT_NEAR((sprite.getCorners()[0] - sprite.getCorners()[2]).length(), 2.0f, 1e-4f);
    // With no camera the sprite is reported as not visible.
    EXPECT_FALSE(sprite.isVisible(nullptr));

    // Wider than the view at close range: every corner lies outside.
    CSpriteBillBoardRenderObject wide(objects.scene.get(), "sign.dds", 4000, 4000);
    // Its centre lies in front of the camera, yet it counts as unseen, because visibility here
    // depends only on whether some corner is in view.
    wide.setPosition(Vector3(0, 10, -5));
    EXPECT_FALSE(wide.isVisible(objects.camera));
}

TEST(CBillBoardRenderObject, ASpriteWithoutTextureDrawsNothingAndRestoresTheFormat)
{
    ObjectScene objects;
    CSpriteBillBoardRenderObject sprite(objects.scene.get(), "no_such_sign.dds", 4, 2);
    sprite.setPosition(Vector3(0, 10, -50));
    IDirect3DDevice9* device = objects.device.device();
    // A known vertex format is set first, so the check after rendering shows that it was put back.
    device->SetFVF(D3DFVF_XYZ);
    // fromMemory is read before and after Render_cam; an unchanged count means no draw from memory
    // happened.
    const int32_t before = sceneDrawCounters().fromMemory;
    sprite.Render_cam(objects.camera);
    EXPECT_EQ(sceneDrawCounters().fromMemory, before);
    DWORD format = 0;
    device->GetFVF(&format);
    EXPECT_EQ(format, D3DFVF_XYZ);
}

TEST(CSimpleRenderObject, ANegativeSizeIsNeverVisible)
{
    ObjectScene objects;
    CSimpleRenderObject flat(objects.scene.get(), "brush.dds", 10, 6);
    flat.setPosition(Vector3(0, 0, -40));
    EXPECT_TRUE(flat.isVisible(objects.camera));
    // A 10 by 6 rectangle at (0, 0, -40) has corners at x ±5 and z -40 ±3: corner 0 is (-5, 0,
    // -37) and corner 3 is (5, 0, -43).
    EXPECT_EQ(flat.getDrawCorners()[0], Vector3(-5, 0, -37));
    EXPECT_EQ(flat.getDrawCorners()[3], Vector3(5, 0, -43));
    // With a negative width the rectangle is never visible, even at the same place.
    flat.width = -1;
    EXPECT_FALSE(flat.isVisible(objects.camera));
}

TEST(SkyFog, TheLayerBuildsTheRectangleAndAddsAlphaWhenAsked)
{
    ObjectScene objects;
    SkyFogLayer layer;
    layer.x0 = -100;
    layer.z0 = -200;
    layer.x1 = 100;
    layer.z1 = -400;
    layer.y = 60;
    layer.repeatU = 3;
    layer.repeatV = 2;
    layer.scrollU = 0.01f;
    layer.additiveAlpha = true;
    layer.depthTest = false;
    SkyFog fog(objects.scene.get());
    // The alpha operation is modulate until setup reads additiveAlpha.
    EXPECT_EQ(fog.getAlphaOperation(), D3DTOP_MODULATE);
    // setup returns the layer it was given and links the layer back to this fog.
    EXPECT_EQ(fog.setup(&layer), &layer);
    EXPECT_EQ(layer.fog, &fog);
    EXPECT_EQ(fog.getAlphaOperation(), D3DTOP_ADD);
    EXPECT_EQ(fog.getDepthTest(), 0);
    const auto& v = fog.getVertices();
    // v[1] lies on the x1 edge and carries the full repeat counts as texture coordinates. v[5]
    // lies on the z1 edge. The shared x and z values between v[3] and v[0], and between v[4] and
    // v[2], fit two triangles over the same four corners.
    EXPECT_EQ(v[1].x, 100.0f);
    EXPECT_EQ(v[1].u0, 3.0f);
    EXPECT_EQ(v[1].v0, 2.0f);
    EXPECT_EQ(v[5].z, -400.0f);
    EXPECT_EQ(v[0].colour, 0x7FFFFFFFu);
    EXPECT_EQ(v[3].x, v[0].x);
    EXPECT_EQ(v[4].z, v[2].z);
    // Without its textures it neither scrolls nor draws.
    fog.Render_cam(objects.camera);
    EXPECT_EQ(fog.getVertices()[1].u0, 3.0f);
}
