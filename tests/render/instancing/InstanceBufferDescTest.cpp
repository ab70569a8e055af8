/*
 * Checks InstanceBufferDesc's defaults and copy behaviour: a new description has one element slot
 * marked unused, so it has no declaration. Copies share the texture and meshes by reference count.
 * CountedTexture counts live objects in a file-scope integer, so the test can see when the last
 * holder releases them.
 */
#include "render/instancing/InstanceBufferDesc.h"

#include "render/texture/CTexture.h"

#include <gtest/gtest.h>

namespace {

int liveTextures = 0;

struct CountedTexture : CTexture {
    CountedTexture()
        : CTexture("t.dds", D3DFMT_UNKNOWN)
    {
        ++liveTextures;
    }
    ~CountedTexture() override { --liveTextures; }
};

} // namespace

TEST(InstanceBufferDesc, StartsEmptyWithoutADeclaration)
{
    InstanceBufferDesc desc;
    EXPECT_TRUE(desc.name.empty());
    EXPECT_TRUE(desc.meshes.empty());
    EXPECT_FALSE(desc.texture);
    EXPECT_EQ(desc.instancesPerDraw, 1);
    EXPECT_EQ(desc.matricesPerInstance, 1);
    EXPECT_EQ(desc.elementCount, 1);
    EXPECT_EQ(desc.elements[0].Type, D3DDECLTYPE_UNUSED);
    EXPECT_FALSE(desc.hasDeclaration());
    // The element array holds 65 entries of 8 bytes each.
    EXPECT_EQ(sizeof(desc.elements), 65u * 8u);
}

TEST(InstanceBufferDesc, CopiesShareTheTextureAndMeshes)
{
    {
        auto desc = std::make_unique<InstanceBufferDesc>();
        desc->name = "tanks";
        desc->texture = SharedPtr<CTexture>(new CountedTexture());
        desc->meshes.push_back(SharedPtr<Resource>(new CountedTexture()));
        desc->elements[0] = D3DVERTEXELEMENT9 { 0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0 };
        desc->elements[1] = D3DDECL_END;
        desc->elementCount = 2;
        InstanceBufferDesc copy(*desc);
        EXPECT_EQ(copy.texture.useCount(), 2);
        EXPECT_EQ(copy.meshes[0].useCount(), 2);
        EXPECT_TRUE(copy.hasDeclaration());
        desc.reset();
        // Both objects survive the original's deletion because the copy still holds them.
        EXPECT_EQ(liveTextures, 2);
        EXPECT_EQ(copy.texture.useCount(), 1);
        EXPECT_EQ(copy.name, "tanks");
        InstanceBufferDesc assigned;
        assigned = copy;
        EXPECT_EQ(assigned.elementCount, 2);
    }
    // The last description holding them lets them go.
    EXPECT_EQ(liveTextures, 0);
}
