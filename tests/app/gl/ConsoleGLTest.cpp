// The developer console in the running game, drawn by the GL back end under
// a virtual display: its key opens it over the menu, "print(1+1)" and the
// variable "g_ticksBySec" are entered, and the frame shows the dark band
// with the lines in it. With KELMO_SCREENSHOT_DIR naming a folder, the frame
// is also written there.
#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "app/console/CConsole.h"
#include "gui_elements/widgets/CListBoxGuiElement.h"
#include "gui_elements/widgets/TextBoxGuiElement.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "top/AppHookRegistration.h"

#include "support/GameFolderSupport.h"
#include "support/GuiTestSupport.h"
#include "support/RenderTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;
using testing_support::VirtualDisplay;

namespace {

constexpr int32_t kConsoleKey = 41;
constexpr int32_t kEnter = 28;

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

class ConsoleGL : public ::testing::Test {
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
        // The console's files go into the game folder, not through the link
        // into the repository; the menu shows at once, without the start-up clip.
        testing_support::makeGameFolder(temp.path(),
            "showConsole\ttrue\nconsoleLogFName\t\"consoleLog.txt\"\n"
            "consoleCmdListFName\t\"consoleCmdList.txt\"\nstartUpVideo\tfalse\n");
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
    }

    void releaseKey(int32_t code)
    {
        gui_elements::KeyEvent key = testing_support::keyEvent(gui_elements::KE_RELEASED, code);
        application->OnKeyDown(&key);
    }

    static VirtualDisplay* display;
    TempDir temp;
    ScopedCurrentDirectory folder { temp.path() };
    AppHooks savedHooks = appHooks();
    testing_support::SilentSoundPlayer soundPlayer;
    CTorvane* application = nullptr;
};

VirtualDisplay* ConsoleGL::display = nullptr;

} // namespace

TEST_F(ConsoleGL, OpensWithItsKeyAndShowsWhatWasEntered)
{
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

    releaseKey(kConsoleKey);
    ASSERT_TRUE(CConsole::isVisible());
    for (const char16_t* line : { u"print(1+1)", u"g_ticksBySec" }) {
        console->getInputLine()->setCaption(line);
        releaseKey(kEnter);
    }
    gui_elements::CListBoxGuiElement* output = console->getOutputList();
    ASSERT_EQ(output->getItemCount(), 3);
    EXPECT_EQ(output->getItemCaption(0), u"print(1+1)");
    EXPECT_EQ(output->getItemCaption(1), u"2.000000");
    EXPECT_EQ(output->getItemCaption(2), u"g_ticksBySec : max ticks by second");
    EXPECT_EQ(console->getInputLine()->getCaption(), u"g_ticksBySec 30");

    application->Tick();
    ASSERT_TRUE(application->Render());
    testing_support::saveScreenshot(renderDevice, "console");
    const RegionLook band = look(renderDevice, quiet, 0);
    EXPECT_LT(band.meanMax, 60) << "the dark band covers the top of the screen";
    EXPECT_LT(band.meanMax, menu.meanMax) << "darker than the menu it covers";
    // Three rows of pale text at the top left: glyphs, not blocks.
    const RegionLook lines = look(renderDevice, { 0, 0, 400, 3 * 16 }, 150);
    EXPECT_GT(lines.bright, 100);
    EXPECT_LT(lines.bright, 400 * 48 / 3);
    const RegionLook below = look(renderDevice, { 0, 4 * 16, 400, 300 }, 150);
    EXPECT_LT(below.bright, 20) << "nothing under the third line";
    // The input line holds the variable ready for editing.
    const RegionLook input = look(renderDevice, { 0, 384 - 22, 400, 384 }, 150);
    EXPECT_GT(input.bright, 20);

    // The files hold what was recorded.
    std::ifstream commands(temp.path() / "consoleCmdList.txt", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(commands)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find(std::string("2\0.\0", 4)), std::string::npos);
}
