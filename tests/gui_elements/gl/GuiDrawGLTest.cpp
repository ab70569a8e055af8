// The GUI drawn by the GL back end under a virtual display: the test
// overlays of tests/fixtures/gui over textures the test makes, read back
// where the metrics put the panels.
#include "gui_elements/render/GuiRenderer.h"

#include "platform/d3d9/D3D9Backend.h"

#include "support/GuiGLTest.h"

#include <gtest/gtest.h>

#include <memory>

using namespace gui_elements;
using testing_support::GuiToolkitScope;
using testing_support::nearColour;

// Mesa's software rasteriser keeps worker threads alive until the process
// ends, which the leak checker cannot stop at exit; this program alone runs
// without it (the address checks stay on).
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 500;
constexpr uint32_t kRed = 0xE02020;
constexpr uint32_t kGreen = 0x20C040;
constexpr uint32_t kBlue = 0x2040E0;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kClear = 0x000000;

// Texels of a made texture: `columns` colours side by side, opaque.
void fillTexture(CTextureContainer& textures, const std::string& name, std::vector<uint32_t> columns)
{
    const int size = static_cast<int>(columns.size()) * 2;
    SharedPtr<CTexture> texture
        = textures.CreateTexture(name, size, 2, 1, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED);
    texture->load(nullptr, 0);
    IDirect3DTexture9* surface = texture->getTexture2D();
    ASSERT_NE(surface, nullptr);
    D3DLOCKED_RECT locked {};
    ASSERT_EQ(surface->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < size; ++x) {
            row[x] = 0xFF000000u | columns[static_cast<size_t>(x / 2)];
        }
    }
    surface->UnlockRect(0);
}

class GuiDrawGL : public testing_support::GuiGLTest {
protected:
    static void SetUpTestSuite() { openWindow("gui", kWidth, kHeight); }
    static void TearDownTestSuite() { closeWindow(); }
    void SetUp() override
    {
        GuiGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        fillTexture(*textures, "red.tga", { kRed });
        fillTexture(*textures, "green.tga", { kGreen });
        fillTexture(*textures, "bluewhite.tga", { kBlue, kWhite });
        GuiToolkitScope::materials()->initialise();
        drawsText = false;
    }
    // One repaint of the queued overlays, as the engine facade does it.
    GuiDrawStats repaint() { return GuiGLTest::repaint(kClear, "gui_draw"); }

    GuiToolkitScope toolkit { kWidth, kHeight, KELMO_FIXTURES_DIR "/gui" };
};

} // namespace

TEST_F(GuiDrawGL, TestOverlaysShowTheirPanelsWhereTheMetricsPutThem)
{
    OverlayManager* overlays = GuiToolkitScope::overlays();
    overlays->loadScripts(".overlay");
    overlays->getOverlay("MainScreen")->show();
    overlays->getOverlay("Background")->show();
    const GuiDrawStats stats = repaint();
    EXPECT_EQ(stats.quads, 5u);

    const struct {
        int x;
        int y;
        uint32_t colour;
        const char* where;
    } probes[] = {
        { 50, 25, kBlue, "the background, left half of its texture" },
        { 950, 480, kBlue, "the background's far corner" },
        { 102, 52, kRed, "Main's top-left corner" },
        { 498, 248, kRed, "Main's bottom-right corner" },
        { 502, 150, kBlue, "just right of Main" },
        { 130, 80, kGreen, "Main/Inner" },
        { 218, 118, kGreen, "Main/Inner's far corner" },
        { 222, 122, kRed, "just outside Main/Inner" },
        { 603, 303, kRed, "the dialog's frame" },
        { 700, 350, kGreen, "the dialog's back panel from the template" },
        { 795, 395, kRed, "the dialog's frame, far corner" },
        { 805, 405, kBlue, "outside the dialog" },
    };
    for (const auto& p : probes) {
        EXPECT_TRUE(nearColour(pixel(p.x, p.y), p.colour)) << p.where << ": " << std::hex << pixel(p.x, p.y);
    }

    // A hidden overlay leaves the background visible.
    overlays->getOverlay("MainScreen")->hide();
    repaint();
    EXPECT_TRUE(nearColour(pixel(300, 150), kBlue)) << std::hex << pixel(300, 150);
}

TEST_F(GuiDrawGL, ABatchOfPanelsIsOneDrawAndKeepsTheDrawOrder)
{
    Overlay* overlay = GuiToolkitScope::overlay("Grid");
    // A red backdrop, a 10 x 10 grid of green cells over it, one red cell on top.
    PanelGuiElement* back = GuiToolkitScope::panel("Back", 0.0f, 0.0f, 1.0f, 1.0f);
    back->setMaterialName("RedPanel");
    overlay->add2D(back);
    for (int i = 0; i < 100; ++i) {
        PanelGuiElement* cell
            = GuiToolkitScope::panel("Cell" + std::to_string(i), 0.1f * static_cast<float>(i % 10) + 0.02f,
                0.1f * static_cast<float>(i / 10) + 0.02f, 0.06f, 0.06f);
        cell->setMaterialName("GreenPanel");
        overlay->add2D(cell);
    }
    PanelGuiElement* top = GuiToolkitScope::panel("Top", 0.0f, 0.0f, 0.1f, 0.1f);
    top->setMaterialName("RedPanel");
    overlay->add2D(top);

    d3d9::DeviceControl* control = d3d9::control(device);
    control->resetCallCounts();
    const GuiDrawStats stats = repaint();
    EXPECT_EQ(stats.quads, 102u);
    EXPECT_EQ(stats.drawCalls, 3u) << "backdrop, all cells, the top cell";
    EXPECT_EQ(control->callCount(d3d9::Call::DrawPrimitiveUP), 3u);

    EXPECT_TRUE(nearColour(pixel(550, 275), kGreen)) << std::hex << pixel(550, 275);
    EXPECT_TRUE(nearColour(pixel(950, 475), kGreen)) << std::hex << pixel(950, 475);
    EXPECT_TRUE(nearColour(pixel(505, 255), kRed)) << "between the cells";
    EXPECT_TRUE(nearColour(pixel(50, 25), kRed)) << "the last cell is drawn over its green neighbour";
}
