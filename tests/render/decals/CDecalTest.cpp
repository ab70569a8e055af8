// Decals: their sphere, and the fades that rewrite the alpha of their
// vertex colours in steps of at least 5.
#include "render/decals/CDecal.h"

#include "render/texture/CTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

MeshVertex corner(float x, float z, uint32_t colour)
{
    MeshVertex v {};
    v.position[0] = x;
    v.position[1] = 0.1f;
    v.position[2] = z;
    v.normal[1] = 1.0f;
    v.colour = colour;
    return v;
}

// Four corners of a 4 by 2 rectangle at y 0.1, so the sphere's centre is (0, 0.1, 0) and its
// radius half the diagonal, 0.5 × √(16 + 4).
std::vector<MeshVertex> patch(uint32_t colour = 0xFF402010u)
{
    return { corner(-2, -1, colour), corner(2, -1, colour), corner(2, 1, colour), corner(-2, 1, colour) };
}

uint32_t alphaOf(const CDecal& decal)
{
    // The alpha is the top byte of the first vertex's colour.
    return decal.vertices.front().colour >> 24;
}

} // namespace

TEST(CDecal, SphereAroundTheVertices)
{
    CDecal decal(0, 0, patch(), SharedPtr<CTexture>());
    EXPECT_EQ(decal.centre, Vector3(0, 0.1f, 0));
    EXPECT_FLOAT_EQ(decal.radius, 0.5f * std::sqrt(16.0f + 4.0f));
    // Without vertices the centre is the origin, and update still returns true.
    CDecal empty(0, 0, {}, SharedPtr<CTexture>());
    EXPECT_EQ(empty.centre, Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(empty.radius, 0.5f * std::sqrt(3.0f) * 200000.0f);
    EXPECT_TRUE(empty.update(0.5f));
}

TEST(CDecal, NumberedAndHoldingItsTexture)
{
    // Each decal holds a reference to the texture: two decals make the count 3, and it drops back
    // to 1 when both leave the scope.
    SharedPtr<CTexture> texture(new CTexture("scorch.tga", D3DFMT_UNKNOWN));
    {
        CDecal first(1, 0, patch(), texture);
        CDecal second(1, 0, patch(), texture);
        EXPECT_EQ(second.getUnikalNumber(), first.getUnikalNumber() + 1);
        EXPECT_EQ(texture.useCount(), 3);
    }
    EXPECT_EQ(texture.useCount(), 1);
}

TEST(CDecal, WithoutFadesItNeverChanges)
{
    CDecal decal(0, 0, patch(), SharedPtr<CTexture>());
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(decal.update(0.1f));
    }
    EXPECT_EQ(decal.vertices.front().colour, 0xFF402010u);
}

TEST(CDecal, FadesInFromTransparentInStepsOfFive)
{
    // A fade-in of 2 s gives 255 / 2 × 0.01 = 1.275 per update; after the first update writes
    // alpha 1, three more updates (3.825) fall short of a step, and the fourth (5.1) adds 5.
    CDecal decal(0, 2, patch(), SharedPtr<CTexture>());
    EXPECT_FLOAT_EQ(decal.alphaStep, -255.0f);
    ASSERT_TRUE(decal.update(0.01f));
    EXPECT_EQ(alphaOf(decal), 1u);
    const uint32_t expected[] = { 6, 11, 16 };
    for (uint32_t alpha : expected) {
        for (int i = 0; i < 3; ++i) {
            decal.update(0.01f);
            EXPECT_NE(alphaOf(decal), alpha);
        }
        decal.update(0.01f);
        EXPECT_EQ(alphaOf(decal), alpha);
    }
}

TEST(CDecal, FadesOutAndExpires)
{
    CDecal decal(1, 0, patch(), SharedPtr<CTexture>());
    // 255 - 25.5 per update, truncated at every write: 229.5, 203.5, 177.5.
    const uint32_t expected[] = { 229, 203, 177 };
    for (uint32_t alpha : expected) {
        ASSERT_TRUE(decal.update(0.1f));
        EXPECT_EQ(alphaOf(decal), alpha);
    }
    int updates = 3;
    while (decal.update(0.1f)) {
        ++updates;
        ASSERT_LT(updates, 20);
    }
    // The remaining second runs out on the tenth or the eleventh update.
    EXPECT_GE(updates + 1, 10);
    EXPECT_LE(updates + 1, 11);
}

TEST(CDecal, EveryVertexTakesTheFirstVertexsColour)
{
    std::vector<MeshVertex> vertices = patch(0xFF102030u);
    vertices[2].colour = 0x80FFFFFFu;
    CDecal decal(1, 0, vertices, SharedPtr<CTexture>());
    // One update of 0.1 s takes the alpha from 255 to 229 (0xE5), and the first vertex's RGB
    // spreads to every vertex, replacing vertex 2's own colour.
    decal.update(0.1f);
    for (const MeshVertex& v : decal.vertices) {
        EXPECT_EQ(v.colour, 0xE5102030u);
    }
    // With fading off the change is collected but never written.
    CDecal still(1, 0, patch(), SharedPtr<CTexture>());
    still.fading = false;
    still.update(0.1f);
    EXPECT_EQ(alphaOf(still), 255u);
    // alphaStep keeps the -25.5 gathered while fading is off.
    EXPECT_FLOAT_EQ(still.alphaStep, -25.5f);
}
