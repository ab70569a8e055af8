// The running game's own text on screen, drawn by the GL back end under a
// virtual display: the real start-up with the game's data loads the fonts,
// the cheat-mode key puts its message up, and the frame shows its glyphs
// where the message lies, as wide as the font measures it. With
// KELMO_SCREENSHOT_DIR naming a folder, the frame is also written there.
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/messages/TMessage.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "gui_elements/GuiTypes.h"
#include "gui_elements/fonts/FontManager.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "top/AppHookRegistration.h"

#include "support/GuiTestSupport.h"
#include "support/RenderTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;
using testing_support::VirtualDisplay;

// Mesa's software rasteriser keeps worker threads alive until the process
// ends, which the leak checker cannot stop at exit; this program runs
// without it (the address checks stay on).
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

namespace fs = std::filesystem;

constexpr int32_t kKeyH = 35;

struct SilentSoundPlayer : gui_types::MediaCenter {
    int32_t playGuiSound(const std::string&, bool, float) override { return -1; }
};

// The box of the near-white pixels of a region of the back buffer.
struct InkBox {
    int count = 0;
    int left = 0;
    int top = 0;
    int right = -1; // inclusive
    int bottom = -1;
};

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

class GameTextGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display = new VirtualDisplay(); }
    static void TearDownTestSuite()
    {
        delete display;
        display = nullptr;
    }
    void SetUp() override
    {
        if (!testing_support::useGLBackendOn(*display)) {
            GTEST_SKIP() << "no virtual display";
        }
        fs::create_directory_symlink(fs::path(KELMO_DATA_DIR), temp.path() / "Data");
        for (const char* name : { "config.cfg", "config.ai", "config.options", "config.own" }) {
            fs::copy_file(fs::path(KELMO_DATA_DIR).parent_path() / "defaults" / name, temp.path() / name);
        }
        // The player's switch for the start-up clip: the menu shows at once.
        std::ofstream(temp.path() / "config.own", std::ios::app) << "startUpVideo\tfalse\n";
        registerApplicationHooks();
        appHooks().guiSoundPlayer = [this] { return &soundPlayer; };
        application = new CTorvane(u"Torvane", 0.0001f);
    }
    void TearDown() override
    {
        if (application != nullptr) {
            application->ShutDown();
            delete application;
        }
        appHooks() = savedHooks;
        cv_d_existHackHotKey->setBool(false);
    }

    static VirtualDisplay* display;
    TempDir temp;
    ScopedCurrentDirectory folder { temp.path() };
    AppHooks savedHooks = appHooks();
    SilentSoundPlayer soundPlayer;
    CTorvane* application = nullptr;
};

VirtualDisplay* GameTextGL::display = nullptr;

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
