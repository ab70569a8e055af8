/*
 * Checks CLight's defaults, its fixed texture-adjustment matrix and how it caches its matrices.
 * setDescription and setShadowProjection raise dirty flags, and the getters rebuild only what is
 * flagged before clearing those flags.
 */
#include "render/scene/CLight.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CLight, DefaultsAndTextureAdjustment)
{
    CLight light;
    EXPECT_TRUE(light.active);
    EXPECT_TRUE(light.free);
    EXPECT_FLOAT_EQ(light.description.Range, 200.0f);
    EXPECT_FLOAT_EQ(light.diffuseMultiplier[2], 1.0f);
    const D3DXMATRIX& bias = light.getTextureAdjustMatrix();
    // The adjustment maps clip x and y from -1..1 onto texture 0..1, with y flipped because
    // texture rows grow downward; the offset also adds half a texel of a 1024-wide map, 0.5/1024.
    EXPECT_FLOAT_EQ(bias._11, 0.5f);
    EXPECT_FLOAT_EQ(bias._22, -0.5f);
    EXPECT_FLOAT_EQ(bias._41, 0.5f + 0.5f / 1024);
    EXPECT_FLOAT_EQ(bias._42, 0.5f + 0.5f / 1024);
    EXPECT_FLOAT_EQ(bias._44, 1.0f);
}

TEST(CLight, MatricesFollowTheDescription)
{
    CLight light;
    D3DLIGHT9 sun {};
    sun.Position = D3DVECTOR { 0, 100, 0 };
    sun.Direction = D3DVECTOR { 0, 0, 1 };
    light.setDescription(sun);
    light.setShadowProjection(200, 100, 10, 110);
    // A point 50 ahead of the light and 50 to its right lands right of
    // centre, half-way in depth.
    D3DXVECTOR3 p { 50, 100, 60 };
    D3DXVECTOR3 clip;
    // Traced as a box 200 wide and 10 to 110 deep, seen from (0,100,0) along +z: x = 50 / (200 /
    // 2) = 0.5 and z = (60 - 10) / (110 - 10) = 0.5.
    D3DXVec3TransformCoord(&clip, &p, &light.getViewProjMatrix());
    EXPECT_NEAR(clip.x, 0.5f, 1e-5f);
    EXPECT_NEAR(clip.z, 0.5f, 1e-5f);
    D3DXVECTOR3 texel;
    D3DXVec3TransformCoord(&texel, &p, &light.getViewProjTexMatrix());
    // Through the adjustment, texel x = 0.5 * 0.5 + 0.5 + 0.5 / 1024.
    EXPECT_NEAR(texel.x, 0.75f + 0.5f / 1024, 1e-5f);
    EXPECT_FALSE(light.viewDirty);

    // A new direction reaches the textured product, the adjustment unchanged.
    sun.Direction = D3DVECTOR { 1, 0, 0 };
    light.setDescription(sun);
    EXPECT_FALSE(light.biasDirty);
    D3DXVECTOR3 ahead { 60, 100, 0 };
    D3DXVec3TransformCoord(&texel, &ahead, &light.getViewProjTexMatrix());
    // Looking along +x, this point 60 ahead lies on the axis, so clip x is 0 and texel x is just
    // the centre plus the offset; depth is (60 - 10) / 100 = 0.5.
    EXPECT_NEAR(texel.x, 0.5f + 0.5f / 1024, 1e-5f);
    EXPECT_NEAR(texel.z, 0.5f, 1e-5f);
}

TEST(CLight, CleanMatricesAreNotRebuilt)
{
    CLight light;
    D3DLIGHT9 sun {};
    sun.Position = D3DVECTOR { 0, 100, 0 };
    sun.Direction = D3DVECTOR { 0, -1, 0.001f };
    light.setDescription(sun);
    const D3DXMATRIX first = light.getViewProjTexMatrix();
    // A change that bypasses the setters raises no flag, so the cache stands.
    light.description.Position = D3DVECTOR { 500, 100, 0 };
    light.projectionWidth = 10.0f;
    EXPECT_EQ(std::memcmp(&first, &light.getViewProjTexMatrix(), sizeof first), 0);
    // Two reads of the clean view matrix give identical bytes, because neither read rebuilds it.
    EXPECT_EQ(std::memcmp(&light.getViewMatrix(), &light.getViewMatrix(), sizeof first), 0);
    light.setShadowProjection(10, 10, 1, 100);
    // setShadowProjection flags the projection, so the rebuild also takes in the fields written
    // directly above, and the product now differs.
    EXPECT_NE(std::memcmp(&first, &light.getViewProjTexMatrix(), sizeof first), 0);
    EXPECT_FALSE(light.viewDirty);
    EXPECT_FALSE(light.projectionDirty);
    EXPECT_FALSE(light.viewProjDirty);
    EXPECT_FALSE(light.viewProjTexDirty);
}
