// The hypertext panel drawn by the GL back end under a virtual display: the
// game's sample report (two fonts, two colours, a picture and links) in a
// panel too small for it, so that its scroll bar shows, and a tooltip shown
// after the mouse rested over the panel. Made from the game's own overlay
// templates, fonts, materials and pictures, and read back from the frame.
// With KELMO_SCREENSHOT_DIR naming a folder, the frame is also written there.
#include "gui_elements/fonts/FontManager.h"
#include "gui_elements/hypertext/HyperTextGuiElement.h"
#include "gui_elements/render/GuiRenderer.h"
#include "gui_elements/widgets/CTooltipGuiElement.h"
#include "gui_elements/widgets/ScrollBarGuiElement.h"

#include "foundation/vfs/VFSManager.h"

#include "support/GuiGLTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace gui_elements;
using testing_support::GuiToolkitScope;
using testing_support::nearColour;

// Mesa's software rasteriser keeps worker threads alive until the process
// ends, which the leak checker cannot stop at exit; this program runs
// without it (the address checks stay on).
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t kBackground = 0x202020;
constexpr uint32_t kInk = 0x261A0D; // "FF261A0D" of the sample
constexpr uint32_t kLinkInk = 0x1F3F8F; // "FF1F3F8F"
constexpr uint32_t kRoundelRed = 0xC81E24; // tools/make_gui_pictures.py
constexpr uint32_t kPaper = 0xDECEA8; // the panel paper of tools/make_gui_pictures.py
constexpr uint32_t kBrass = 0x9C7A3D; // the middle of its brass band
// The panel's place: 40, 40, 360 x 180 pixels.
constexpr int kLeft = 40;
constexpr int kTop = 40;
constexpr int kPanelWidth = 360;
constexpr int kPanelHeight = 180;

std::string readSample()
{
    std::ifstream in(KELMO_DATA_DIR "/Gui/HyperText/front_report.xml", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class HyperTextGL : public testing_support::GuiGLTest {
protected:
    static void SetUpTestSuite() { openWindow("hypertext", kWidth, kHeight); }
    static void TearDownTestSuite() { closeWindow(); }
    void SetUp() override
    {
        GuiGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        startGameGui();
        ASSERT_TRUE(GuiToolkitScope::overlays()->loadScriptFile("scrolling.overlay"));
        drawsCursor = true;
    }
    // One frame as the game draws it: the overlays, then the cursor layer.
    void repaint() { GuiGLTest::repaint(kBackground, "hypertext"); }
    VFS::VFSManager vfs;
    testing_support::ManualGuiClock clock;
};

} // namespace

TEST_F(HyperTextGL, AReportWithTwoFontsAPictureAScrollBarAndATooltip)
{
    OverlayManager* overlays = GuiToolkitScope::overlays();
    GuiManager* elements = GuiToolkitScope::elements();
    overlays->createCursorOverlay();
    auto* tip = static_cast<CTooltipGuiElement*>(
        elements->createElementFromTemplate("MainToolTipTemplate", "", "ToolTip", false));
    ASSERT_NE(tip, nullptr);
    tip->hide();
    overlays->setToolTip(tip, tip);

    Overlay* overlay = GuiToolkitScope::overlay("Report");
    auto* text = static_cast<HyperTextGuiElement*>(
        elements->createElementFromTemplate("HyperTextTemplate", "", "Report/Text", false));
    ASSERT_NE(text, nullptr);
    text->setPosition(kLeft, kTop);
    text->setDimensions(kPanelWidth, kPanelHeight);
    text->setToolTip(u"Daily report of the front");
    overlay->add2D(text);
    text->setScrollBarTemplate("VScrollBar");
    const std::string sample = readSample();
    ASSERT_TRUE(text->loadXml(sample.data(), sample.size(), "front_report.xml"));
    text->updateLayout(true);

    ScrollBarGuiElement* bar = text->getScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible()) << "the report is taller than its panel";
    EXPECT_GT(text->contentHeight, static_cast<float>(kPanelHeight));

    // The mouse rests over the panel for the delay; the tooltip comes up.
    clock.set(5000);
    overlays->_queueOverlaysForRendering(kWidth, kHeight);
    const float mouseX = 120.0f;
    const float mouseY = 190.0f;
    MouseEvent move = testing_support::mouseEvent(ME_MOVED, mouseX / kWidth, mouseY / kHeight, -1);
    move.x2 = 1.0f;
    overlays->processEvent(&move);
    clock.advance(3100);
    repaint();
    ASSERT_EQ(tip->getShown(), tip);
    repaint();

    // The bar at the right edge of the panel: arrows and thumb over the track.
    const int barLeft = kLeft + kPanelWidth - 16;
    EXPECT_GT(count(0x1E1C12, barLeft, kTop, barLeft + 16, kTop + 16, 16), 8) << "the up arrow's head";
    EXPECT_GT(count(0x8A8452, barLeft, kTop + 16, barLeft + 16, kTop + 60, 30), 40) << "the thumb";
    // Ink of both fonts' runs and of the links, and the roundel's red.
    EXPECT_GT(count(kInk, kLeft, kTop, barLeft, kTop + kPanelHeight, 30), 300);
    EXPECT_GT(count(kLinkInk, kLeft, kTop, barLeft, kTop + kPanelHeight, 30), 30);
    EXPECT_GT(count(kRoundelRed, kLeft, kTop, kLeft + 40, kTop + kPanelHeight, 30), 40);
    // The tooltip, 32 pixels right of and below the mouse: paper in a brass
    // frame, the text inside the frame with its first letter whole.
    const int tipX = static_cast<int>(mouseX) + 32;
    const int tipY = static_cast<int>(mouseY) + 32;
    const int tipRight = tipX + static_cast<int>(tip->getWidth());
    const int tipBottom = tipY + static_cast<int>(tip->getHeight());
    EXPECT_GT(count(kPaper, tipX, tipY, tipRight, tipBottom, 30), 300) << "the tooltip's paper";
    EXPECT_GE(count(kBrass, tipX, tipY + 2, tipX + 2, tipBottom - 2, 50), 2 * (tipBottom - tipY - 4))
        << "the frame's left band";
    EXPECT_GT(count(kInk, tipX, tipY, tipRight, tipBottom, 40), 20) << "the tooltip's text";
    int firstInk = tipRight;
    for (int x = tipX; x < tipRight && firstInk == tipRight; ++x) {
        if (count(kInk, x, tipY, x + 1, tipBottom, 60) > 0) {
            firstInk = x;
        }
    }
    EXPECT_GE(firstInk, tipX + 2 + static_cast<int>(CTooltipGuiElement::kTextMargin))
        << "a letter under the frame";
    EXPECT_LE(firstInk, tipX + 10) << "the first letter is missing";
    EXPECT_GE(tip->getWidth(), tip->getTextPart()->getWidth() + 8.0f)
        << "the text part lies inside the frame";
    // Nothing is drawn below the panel but the tooltip.
    EXPECT_EQ(count(kLinkInk, 0, kTop + kPanelHeight + 2, kWidth, kHeight, 20), 0);
}
