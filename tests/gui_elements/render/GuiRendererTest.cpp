/*
 * Checks GuiRenderer::drawRenderQueue against a null D3D9 device, whose control records each draw
 * and counts device calls. The fixture registers two 4x4 textures and the materials that use them,
 * and each test then fills a queue of GuiRenderOp quads and draws it. The renderer sorts the queue
 * by z-order, merges neighbouring ops of one material into one triangle-list draw, and sets
 * material states only when the material changes. Text lines go to a drawer callback between
 * draws, and the totals come back as GuiDrawStats.
 */
#include "gui_elements/render/GuiRenderer.h"

#include "foundation/text/StringUtils.h"
#include "foundation/vfs/VFSManager.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/state/CStateMgr.h"
#include "render/texture/CTexture.h"

#include "support/GuiTestSupport.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

using namespace gui_elements;
using testing_support::GuiToolkitScope;

namespace {

// The toolkit and a texture container over a null device, with the
// materials A and B (textured) and Flat (no unit, grey).
class GuiRendererTest : public ::testing::Test, protected testing_support::NullRenderDevice {
protected:
    GuiRendererTest()
        : NullRenderDevice(1000, 500, D3DFMT_UNKNOWN)
    {
    }
    void SetUp() override
    {
        // The null device must exist before textures and materials are built on it.
        ASSERT_NE(device, nullptr);
        // The shared device and window pointers are set here. TearDown clears them after the
        // textures are released.
        renderDevice = device;
        renderWindow = window;
        textures = std::make_unique<CTextureContainer>();
        for (const char* name : { "a.tga", "b.tga" }) {
            SharedPtr<CTexture> texture
                = textures->CreateTexture(name, 4, 4, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
            // Loaded with no data; the draws later compare their texture against these.
            texture->load(nullptr, 0);
        }
        for (const char* name : { "A", "B" }) {
            Material* m = GuiToolkitScope::materials()->create(name);
            m->getFirstPass()->createTextureUnit()->setTextureName(
                std::string(name) == "A" ? "a.tga" : "b.tga");
        }
        Material* flat = GuiToolkitScope::materials()->create("Flat");
        flat->getFirstPass()->setDiffuse(Color(0.5f, 0.5f, 0.5f, 1.0f));
        // A pass colour of zero alpha with no texture, which draws no quad.
        Material* invisible = GuiToolkitScope::materials()->create("Invisible");
        invisible->getFirstPass()->setDiffuse(Color(0.0f, 0.0f, 0.0f, 0.0f));
        // The control records draws and counts device calls.
        control = d3d9::control(device);
    }
    void TearDown() override
    {
        textures.reset();
        renderDevice = nullptr;
        renderWindow = nullptr;
    }
    // One quad operation per material name, z-orders in queue order unless given.
    void queueQuads(const std::vector<std::string>& materials, std::vector<uint32_t> zOrders = {})
    {
        for (size_t i = 0; i < materials.size(); ++i) {
            auto op = std::make_unique<GuiRenderOp>();
            op->materialName = materials[i];
            // z-orders default to the queue index, so without them the queue is already in order.
            op->zOrder = i < zOrders.size() ? zOrders[i] : static_cast<uint32_t>(i);
            // Four vertices make one quad. Vertex 0's x holds the op's index, so ops can be told
            // apart after sorting.
            op->vertices.resize(4);
            op->vertices[0].x = static_cast<float>(i);
            // The queue holds raw pointers, and ops owns the objects.
            queue.push_back(op.get());
            ops.push_back(std::move(op));
        }
    }
    GuiDrawStats draw(const GuiTextLineDrawer& text = {})
    {
        // Recorded draws and call counts are cleared so the checks see only this draw.
        control->clearDraws();
        control->resetCallCounts();
        return renderer.drawRenderQueue(device, queue, text);
    }

    GuiToolkitScope gui;
    std::unique_ptr<CTextureContainer> textures;
    d3d9::DeviceControl* control = nullptr;
    GuiRenderer renderer;
    std::vector<std::unique_ptr<GuiRenderOp>> ops;
    GuiRenderQueue queue;
};

} // namespace

TEST_F(GuiRendererTest, RunsOfOneMaterialBecomeOneDrawInZOrder)
{
    // The runs A A, B B B and A give three draws.
    queueQuads({ "A", "A", "B", "B", "B", "A" }, { 0, 1, 2, 3, 4, 5 });
    const GuiDrawStats stats = draw();
    EXPECT_EQ(stats.drawCalls, 3u);
    EXPECT_EQ(stats.quads, 6u);
    // Each quad is two triangles, so 6 quads make 12.
    EXPECT_EQ(stats.triangles, 12u);
    ASSERT_EQ(control->draws().size(), 3u);
    EXPECT_EQ(control->callCount(d3d9::Call::DrawPrimitiveUP), 3u);
    const std::vector<d3d9::DrawRecord>& draws = control->draws();
    EXPECT_EQ(draws[0].type, D3DPT_TRIANGLELIST);
    // Draw sizes follow the runs: 2, 3 and 1 quads give 4, 6 and 2 triangles.
    EXPECT_EQ(draws[0].primitiveCount, 4u);
    EXPECT_EQ(draws[1].primitiveCount, 6u);
    EXPECT_EQ(draws[2].primitiveCount, 2u);
    // Vertices are pre-transformed, with a diffuse colour and one texture coordinate set.
    EXPECT_EQ(draws[0].fvf, static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    EXPECT_EQ(draws[0].texture0, textures->GetTexture("a.tga", D3DFMT_UNKNOWN)->getTexture());
    EXPECT_EQ(draws[1].texture0, textures->GetTexture("b.tga", D3DFMT_UNKNOWN)->getTexture());
    EXPECT_EQ(draws[2].texture0, draws[0].texture0);
}

TEST_F(GuiRendererTest, TheQueueIsSortedByZOrderAndKeepsTiesInOrder)
{
    // Z-orders 30, 10, 20 and 10 sort stably to the ops at indices 1, 3, 2 and 0.
    queueQuads({ "B", "A", "A", "B" }, { 30, 10, 20, 10 });
    draw();
    // The queue is sorted in place, so its order can be read after the draw.
    EXPECT_EQ(queue[0]->vertices[0].x, 1.0f);
    EXPECT_EQ(queue[1]->vertices[0].x, 3.0f);
    EXPECT_EQ(queue[2]->vertices[0].x, 2.0f);
    EXPECT_EQ(queue[3]->vertices[0].x, 0.0f);
    // After sorting, the materials alternate, so no two neighbours merge.
    EXPECT_EQ(control->draws().size(), 4u) << "A, B, A, B";
}

TEST_F(GuiRendererTest, MaterialStatesAreSetOnlyWhenTheMaterialChanges)
{
    queueQuads({ "A", "A", "A", "A" });
    draw();
    // The texture stage calls made for one material drawn once.
    const uint64_t oneMaterial = control->callCount(d3d9::Call::SetTextureStageState);
    ops.clear();
    queue.clear();
    queueQuads({ "A", "B" });
    draw();
    // A then B changes the material once more, which doubles the count. The repeats of A added
    // none.
    EXPECT_EQ(control->callCount(d3d9::Call::SetTextureStageState), 2 * oneMaterial);

    DWORD value = 0;
    device->GetRenderState(D3DRS_ZENABLE, &value);
    // After a draw, depth testing is off, alpha blending is on, and magnification uses point
    // filtering.
    EXPECT_EQ(value, 0u);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, 1u);
    device->GetSamplerState(0, D3DSAMP_MAGFILTER, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_POINT));
    device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    // A textured material leaves colour op 4 on stage 0, unlike the SELECTARG1 that the untextured
    // case below leaves.
    EXPECT_EQ(value, 4u);
}

TEST_F(GuiRendererTest, TextLinesFollowTheirQuadsAndBreakTheRun)
{
    queueQuads({ "A", "A", "A" });
    queue[1]->lines = { u"first", u"second" };
    queue[1]->positions = { { 10.0f, 20.0f }, { 10.0f, 40.0f } };
    queue[1]->colours = { Color(1, 0, 0, 1), Color(0, 1, 0, 1) };
    queue[1]->fontName = "Verdana10";
    std::vector<std::string> journal;
    const GuiDrawStats stats
        = draw([&](const std::string& font, float x, float y, const WString& text, uint32_t argb) {
              journal.push_back(font + " " + std::to_string(static_cast<int>(x)) + ","
                  + std::to_string(static_cast<int>(y)) + " " + wideToString(text) + " "
                  + std::to_string(argb) + " after " + std::to_string(control->draws().size()));
          });
    // Red at full alpha packs to 0xFFFF0000 = 4294901760 and green to 0xFF00FF00 = 4278255360.
    // Both lines follow one draw, which covers quads 0 and 1.
    EXPECT_EQ(journal,
        (std::vector<std::string> {
            "Verdana10 10,20 first 4294901760 after 1", "Verdana10 10,40 second 4278255360 after 1" }));
    // The text after quad 1 splits the run, so quad 2 needs a second draw.
    EXPECT_EQ(stats.drawCalls, 2u);
    EXPECT_EQ(stats.textLines, 2u);
    DWORD cull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    // Culling is left at clockwise after the draw.
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CW));
}

TEST_F(GuiRendererTest, UnknownOrEmptyMaterialsDrawOnlyText)
{
    // The four materials are an empty name, an unknown name, a fully transparent untextured pass
    // and a grey untextured pass, each with one text line.
    queueQuads({ "", "Nowhere", "Invisible", "Flat" });
    for (GuiRenderOp* op : queue) {
        op->lines = { u"x" };
        op->positions = { { 0, 0 } };
        op->colours = { Color() };
    }
    int lines = 0;
    const GuiDrawStats stats
        = draw([&](const std::string&, float, float, const WString&, uint32_t) { ++lines; });
    // Text is handed on for every op, whatever its material.
    EXPECT_EQ(lines, 4);
    ASSERT_EQ(stats.drawCalls, 1u) << "a pass colour of 0 and no texture draws nothing";
    // Only Flat draws a quad, without a texture, and its stage 0 selects the first argument alone.
    EXPECT_EQ(control->draws()[0].texture0, nullptr);
    DWORD value = 0;
    device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_SELECTARG1));
}

TEST_F(GuiRendererTest, AnimationFramesPickTheirTextures)
{
    Material* anim = GuiToolkitScope::materials()->create("Anim");
    std::vector<std::string> frames { "a.tga", "b.tga" };
    // Two frames, a.tga then b.tga.
    anim->getFirstPass()->createTextureUnit()->setAnimatedTextureNames(frames, 2, 50.0f);
    queueQuads({ "Anim", "Anim", "Anim" });
    // Frame 1 picks b.tga, and frame 7 lies past the two frames.
    queue[1]->frame = 1;
    queue[2]->frame = 7;
    draw();
    // Ops of one material but different frames are drawn one at a time.
    ASSERT_EQ(control->draws().size(), 3u);
    EXPECT_EQ(control->draws()[1].texture0, textures->GetTexture("b.tga", D3DFMT_UNKNOWN)->getTexture());
    EXPECT_EQ(control->draws()[2].texture0, control->draws()[0].texture0)
        << "a frame beyond the unit shows the first";
}

TEST_F(GuiRendererTest, StatesGoThroughTheCacheThatServesTheDevice)
{
    // Resetting the cache marks the device as being at its defaults.
    CStateMgr::resetCache(device);
    ASSERT_TRUE(CStateMgr::defaultsApplied());
    queueQuads({ "A" });
    draw();
    // The renderer's state changes go through the cache, which notices that the device has left
    // its defaults.
    EXPECT_FALSE(CStateMgr::defaultsApplied()) << "the cache knows the device left its defaults";
    CStateMgr::detach();
}

TEST_F(GuiRendererTest, ManyQuadsAreSplitIntoBoundedDraws)
{
    auto op = std::make_unique<GuiRenderOp>();
    op->materialName = "A";
    // kMaxQuadsPerDraw + 10 whole quads, plus 3 spare vertices.
    op->vertices.resize(4 * (GuiRenderer::kMaxQuadsPerDraw + 10) + 3);
    queue.push_back(op.get());
    ops.push_back(std::move(op));
    const GuiDrawStats stats = draw();
    // One draw of kMaxQuadsPerDraw quads and one of the remaining 10.
    EXPECT_EQ(stats.drawCalls, 2u);
    EXPECT_EQ(stats.quads, GuiRenderer::kMaxQuadsPerDraw + 10) << "a partial quad is dropped";
}

TEST_F(GuiRendererTest, TheGamesLightingTextureLoads)
{
    VFS::VFSManager vfs;
    // Mounts the data directory's Gui folder so the texture is read through the VFS.
    ASSERT_TRUE(vfs.mount(KELMO_DATA_DIR "/Gui", "filesystem"));
    SharedPtr<CTexture> glow = textures->GetTexture("lighting_glow.tga", D3DFMT_UNKNOWN);
    ASSERT_TRUE(glow);
    // The file loads as a device texture 32 pixels wide.
    EXPECT_EQ(glow->getWidth(), 32);
    EXPECT_NE(glow->getTexture(), nullptr);
}
