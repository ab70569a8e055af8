// The running game's own text on screen, drawn by the GL back end under a
// virtual display: the real start-up with the game's data loads the fonts,
// the cheat-mode key puts its message up, and the frame shows its glyphs
// where the message lies, as wide as the font measures it; the console's key
// opens the console over the menu and the lines entered show in its dark
// band. With KELMO_SCREENSHOT_DIR naming a folder, the frames are also
// written there.
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/console/CConsole.h"
#include "app/debug/DebugText.h"
#include "app/messages/TMessage.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/files/WideLineFile.h"
#include "gui_elements/fonts/FontManager.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/widgets/CListBoxGuiElement.h"
#include "gui_elements/widgets/ProgressBarGuiElement.h"
#include "gui_elements/widgets/TextBoxGuiElement.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"

#include "support/ConsoleKeys.h"
#include "support/GLTestEnvironment.h"
#include "support/GameFolderSupport.h"
#include "support/GuiTestSupport.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Mesa's software rasteriser keeps worker threads alive until the process
// ends, which the leak checker cannot stop at exit; this program runs
// without it (the address checks stay on).
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

using testing_support::kConsoleKey;
using testing_support::kEnter;
using testing_support::releaseKey;

constexpr int32_t kKeyH = 35;

// The box of the near-white pixels of a region of the back buffer.
struct InkBox {
    int count = 0;
    int left = 0;
    int top = 0;
    int right = -1; // inclusive
    int bottom = -1;
};

// The mean colour of a region of the back buffer, as red, green, blue.
std::array<int, 3> meanColour(IDirect3DDevice9* device, int x0, int y0, int x1, int y1)
{
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = testing_support::readBackBuffer(device, width, height);
    std::array<long, 3> sum { 0, 0, 0 };
    long count = 0;
    for (int y = y0; y < std::min(y1, height); ++y) {
        for (int x = x0; x < std::min(x1, width); ++x) {
            const uint32_t p
                = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            sum[0] += (p >> 16) & 0xFF;
            sum[1] += (p >> 8) & 0xFF;
            sum[2] += p & 0xFF;
            ++count;
        }
    }
    if (count == 0) {
        return { 0, 0, 0 };
    }
    return { static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count),
        static_cast<int>(sum[2] / count) };
}

InkBox whiteInk(IDirect3DDevice9* device, int x0, int y0, int x1, int y1)
{
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = testing_support::readBackBuffer(device, width, height);
    InkBox box { 0, x1, y1, -1, -1 };
    for (int y = y0; y < std::min(y1, height); ++y) {
        for (int x = x0; x < std::min(x1, width); ++x) {
            const uint32_t p
                = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            if (((p >> 16) & 0xFF) > 0xE0 && ((p >> 8) & 0xFF) > 0xE0 && (p & 0xFF) > 0xE0) {
                ++box.count;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

struct Region {
    int left;
    int top;
    int right; // exclusive
    int bottom;
};

// Pixels of the region whose channels are all above `floor`, and the mean of
// the brightest channel over the region.
struct RegionLook {
    int bright = 0;
    int meanMax = 0;
};

RegionLook look(IDirect3DDevice9* device, const Region& r, int floor)
{
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = testing_support::readBackBuffer(device, width, height);
    RegionLook result;
    long sum = 0;
    int count = 0;
    for (int y = r.top; y < std::min(r.bottom, height); ++y) {
        for (int x = r.left; x < std::min(r.right, width); ++x) {
            const uint32_t p
                = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            const int red = static_cast<int>((p >> 16) & 0xFF);
            const int green = static_cast<int>((p >> 8) & 0xFF);
            const int blue = static_cast<int>(p & 0xFF);
            if (red > floor && green > floor && blue > floor) {
                ++result.bright;
            }
            sum += std::max({ red, green, blue });
            ++count;
        }
    }
    result.meanMax = count > 0 ? static_cast<int>(sum / count) : 0;
    return result;
}

class GameTextGL : public testing_support::GameFolderTest {
protected:
    void SetUp() override
    {
        // The program's one display: a display of its own would leave DISPLAY
        // naming a stopped server for the programs' later cases.
        if (!testing_support::GLTestEnvironment::ready()) {
            GTEST_SKIP() << "no virtual display";
        }
        // The player's switch for the start-up clip: the menu shows at once.
        makeGame("startUpVideo\tfalse\n");
    }
    void TearDown() override
    {
        GameFolderTest::TearDown();
        cv_d_existHackHotKey->setBool(false);
    }
};

} // namespace

TEST_F(GameTextGL, TheCheatModeMessageIsDrawnWithTheGameFont)
{
    ASSERT_TRUE(application->StartUp(""));
    ASSERT_NE(renderDevice, nullptr);
    ASSERT_EQ(d3d9::control(renderDevice)->backend(), d3d9::BackendKind::GL);
    application->Tick();

    // The region the message takes: from (30, 488), one line of the font.
    constexpr int kLeft = 30;
    constexpr int kTop = 488;
    const int right = kLeft + 400;
    const int bottom = kTop + 40;
    ASSERT_TRUE(application->Render());
    const InkBox before = whiteInk(renderDevice, kLeft - 10, kTop - 10, right, bottom);
    EXPECT_EQ(before.count, 0) << "the menu's frame has no white there";

    gui_elements::KeyEvent key = testing_support::keyEvent(gui_elements::KE_RELEASED, kKeyH);
    key.modifiers = gui_elements::ME_BTN_SHIFT | gui_elements::ME_BTN_CTRL | gui_elements::ME_BTN_ALT;
    application->OnKeyDown(&key);
    ASSERT_EQ(TMessage::getInstance()->getCount(), 1u);
    const ScreenMessage message = TMessage::getInstance()->getMessage(0);
    EXPECT_EQ(message.x, kLeft);
    EXPECT_EQ(message.y, kTop);

    ASSERT_TRUE(application->Render());
    testing_support::saveScreenshot(renderDevice, "game_text");
    gui_elements::Font* font = gui_elements::FontManager::getInstance()->getFont(TMessage::kFont);
    ASSERT_NE(font, nullptr) << "the game's fonts are loaded at start-up";
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(font->measureText(message.text, width, height));
    const InkBox ink = whiteInk(renderDevice, kLeft - 10, kTop - 10, right, bottom);
    ASSERT_GT(ink.count, 40) << "glyph pixels in white";
    // The ink lies inside the text's box and spans most of it: glyphs, not a
    // block or a stray quad.
    EXPECT_GE(ink.left, kLeft - 1);
    EXPECT_GE(ink.top, kTop - 1);
    EXPECT_LE(ink.right, kLeft + width);
    EXPECT_LE(ink.bottom, kTop + height);
    EXPECT_GE(ink.right - ink.left, width * 3 / 4);
    EXPECT_LT(ink.count, width * height / 2) << "letters leave most of their box empty";
}

TEST_F(GameTextGL, TheConsoleOpensWithItsKeyAndShowsWhatWasEntered)
{
    // The console's files go into the game folder, not through the link into the repository.
    std::ofstream(temp.path() / "config.own", std::ios::app)
        << "showConsole\ttrue\nconsoleLogFName\t\"consoleLog.txt\"\nconsoleCmdListFName\t\"consoleCmdList."
           "txt\"\n";
    ASSERT_TRUE(application->StartUp(""));
    ASSERT_NE(renderDevice, nullptr);
    ASSERT_EQ(d3d9::control(renderDevice)->backend(), d3d9::BackendKind::GL);
    CConsole* console = CConsole::getInstance();
    ASSERT_NE(console, nullptr) << "start-up makes the console the configuration asks for";
    application->Tick();
    ASSERT_TRUE(application->Render());
    // Over the band's right part no line ever reaches.
    const Region quiet { 700, 120, 1000, 300 };
    const RegionLook menu = look(renderDevice, quiet, 0);

    releaseKey(application.get(), kConsoleKey);
    ASSERT_TRUE(CConsole::isVisible());
    for (const char16_t* line : { u"print(1+1)", u"g_ticksBySec" }) {
        console->getInputLine()->setCaption(line);
        releaseKey(application.get(), kEnter);
    }
    gui_elements::CListBoxGuiElement* output = console->getOutputList();
    ASSERT_EQ(output->getItemCount(), 4);
    EXPECT_EQ(output->getItemCaption(0), u"print(1+1)");
    EXPECT_EQ(output->getItemCaption(1), u"2");
    EXPECT_EQ(output->getItemCaption(2), u"g_ticksBySec : max ticks by second");
    EXPECT_EQ(output->getItemCaption(3), u"g_ticksBySec 30");
    EXPECT_EQ(console->getInputLine()->getCaption(), u"") << "a query leaves the input line free";

    application->Tick();
    ASSERT_TRUE(application->Render());
    testing_support::saveScreenshot(renderDevice, "console");
    const RegionLook band = look(renderDevice, quiet, 0);
    EXPECT_LT(band.meanMax, 60) << "the dark band covers the top of the screen";
    EXPECT_LT(band.meanMax, menu.meanMax) << "darker than the menu it covers";
    // Four rows of pale text at the top left: glyphs, not blocks.
    const RegionLook lines = look(renderDevice, { 0, 0, 400, 4 * 16 }, 150);
    EXPECT_GT(lines.bright, 100);
    EXPECT_LT(lines.bright, 400 * 64 / 3);
    const RegionLook below = look(renderDevice, { 0, 5 * 16, 400, 300 }, 150);
    EXPECT_LT(below.bright, 20) << "nothing under the fourth line";

    // The files hold what was recorded: the commands typed, no output line.
    std::ifstream commands(temp.path() / "consoleCmdList.txt", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(commands)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, core::encodeWideLines({ u"print(1+1)", u"g_ticksBySec" }));
}

TEST_F(GameTextGL, TheConsoleHidesTheMainMenuPanelThroughTheGuiScripting)
{
    std::ofstream(temp.path() / "config.own", std::ios::app)
        << "showConsole\ttrue\nconsoleLogFName\t\"consoleLog.txt\"\nconsoleCmdListFName\t\"consoleCmdList."
           "txt\"\n";
    ASSERT_TRUE(application->StartUp(""));
    CConsole* console = CConsole::getInstance();
    ASSERT_NE(console, nullptr);
    gui_elements::GuiElement* panel = gui_elements::GuiManager::getInstance()->findElement("MainMenuPanel");
    ASSERT_NE(panel, nullptr) << "the main menu is up";
    application->Tick();
    ASSERT_TRUE(application->Render());
    ASSERT_TRUE(panel->isVisible());
    // The menu's panel in the middle of the screen, before.
    const Region middle { 412, 284, 612, 484 };
    const RegionLook shown = look(renderDevice, middle, 0);

    releaseKey(application.get(), kConsoleKey);
    console->getInputLine()->setCaption(u"ge_get('MainMenuPanel'):hide()");
    releaseKey(application.get(), kEnter);
    releaseKey(application.get(), kConsoleKey);
    EXPECT_FALSE(panel->isVisible());
    application->Tick();
    ASSERT_TRUE(application->Render());
    testing_support::saveScreenshot(renderDevice, "main_menu_panel_hidden");
    EXPECT_NE(look(renderDevice, middle, 0).meanMax, shown.meanMax) << "the panel is gone from the frame";
}

TEST_F(GameTextGL, AProgressBarAndTheDebugTextAreDrawnOverTheGame)
{
    ASSERT_TRUE(application->StartUp(""));
    application->Tick();
    using gui_elements::ElementMap;
    gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance();

    // A 300 x 24 pixel bar low on the screen: paper behind, brass growing
    // from the left, a label over it.
    gui_elements::GuiElement* fill
        = elements->createAndRegisterElement("FillTpl", "Panel", ElementMap::Templates);
    fill->setParameter("metrics_mode", "pixels");
    fill->setMaterialName("gui_border_brass");
    gui_elements::GuiElement* label
        = elements->createAndRegisterElement("LabelTpl", "TextArea", ElementMap::Templates);
    label->setParameter("metrics_mode", "pixels");
    label->setParameter("font_name", "ArialUnicodeMS10");
    auto* bar = static_cast<gui_elements::ProgressBarGuiElement*>(
        elements->createAndRegisterElement("LoadingBar", "ProgressBar", ElementMap::Instances));
    bar->setParameter("metrics_mode", "pixels");
    bar->setPosition(100, 650);
    bar->setDimensions(300, 24);
    bar->setMaterialName("gui_panel_paper");
    bar->setParameter("progress_element", "FillTpl");
    bar->setParameter("text_element", "LabelTpl");
    bar->setText(u"Loading");
    bar->setProgress(0.5f, false, false);
    gui_elements::Overlay* overlay = gui_elements::OverlayManager::getInstance()->create("LoadingTest");
    overlay->setZOrder(600);
    overlay->updateZOrderIndex();
    overlay->add2D(bar);
    overlay->show();

    // The debug text's first line, "screen width = 1024 height = 768", at (30, 450).
    ASSERT_TRUE(application->Render());
    EXPECT_EQ(whiteInk(renderDevice, 25, 445, 330, 475).count, 0) << "no debug text without flag 0x1";
    application->setFlag(APP_DEBUG_TEXT, true);
    ASSERT_TRUE(application->Render());
    testing_support::saveScreenshot(renderDevice, "progress_and_debug_text");

    const std::array<int, 3> filled = meanColour(renderDevice, 110, 656, 240, 668);
    const std::array<int, 3> empty = meanColour(renderDevice, 300, 656, 390, 668);
    EXPECT_GT(filled[0] - filled[2], 60) << "brass in the filled half: " << filled[0] << " " << filled[2];
    EXPECT_GT(empty[2], filled[2] + 40) << "paper in the empty half: " << empty[2] << " vs " << filled[2];

    const InkBox debugLine = whiteInk(renderDevice, 25, 445, 330, 475);
    EXPECT_GT(debugLine.count, 40) << "the screen-size line's glyphs";
    EXPECT_GE(debugLine.left, 29);
    EXPECT_GT(debugLine.right - debugLine.left, 150) << "a line of some thirty characters";
}
