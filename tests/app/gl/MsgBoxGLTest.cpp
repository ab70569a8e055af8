// A message box in the running game under a virtual display, drawn by the GL
// back end: the console's "show_msg_box" opens a yes/no box whose buttons
// read the shipped text tables' "IDS_YES" and "IDS_NO". With
// KELMO_SCREENSHOT_DIR naming a folder, the frame is also written there.
#include "app/CTorvane.h"
#include "app/console/CConsole.h"
#include "gamegui/MsgBox.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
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
#include <string>
#include <vector>

// (The program runs without the leak checker: see GameTextGLTest.cpp.)
namespace {

using testing_support::kConsoleKey;
using testing_support::kEnter;
using testing_support::releaseKey;

struct Rect {
    int left;
    int top;
    int right; // exclusive
    int bottom;
};

// Pixels of the region darker than `ceiling` in every channel (the boxes'
// brown ink on paper).
int darkPixels(IDirect3DDevice9* device, const Rect& r, int ceiling)
{
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = testing_support::readBackBuffer(device, width, height);
    int count = 0;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y) {
        for (int x = std::max(r.left, 0); x < std::min(r.right, width); ++x) {
            const uint32_t p
                = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            if (static_cast<int>((p >> 16) & 0xFF) < ceiling && static_cast<int>((p >> 8) & 0xFF) < ceiling
                && static_cast<int>(p & 0xFF) < ceiling) {
                ++count;
            }
        }
    }
    return count;
}

std::vector<uint32_t> pixelsOf(IDirect3DDevice9* device, const Rect& r)
{
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = testing_support::readBackBuffer(device, width, height);
    std::vector<uint32_t> region;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y) {
        for (int x = std::max(r.left, 0); x < std::min(r.right, width); ++x) {
            region.push_back(
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]
                & 0xFFFFFF);
        }
    }
    return region;
}

Rect screenRect(const gui_elements::GuiElement* element, int parentLeft, int parentTop)
{
    const int left = parentLeft + static_cast<int>(element->getLeft());
    const int top = parentTop + static_cast<int>(element->getTop());
    return { left, top, left + static_cast<int>(element->getWidth()),
        top + static_cast<int>(element->getHeight()) };
}

class MsgBoxGL : public testing_support::GameFolderTest {
protected:
    void SetUp() override
    {
        if (!testing_support::GLTestEnvironment::ready()) {
            GTEST_SKIP() << "no virtual display";
        }
        makeGame("startUpVideo\tfalse\nshowConsole\ttrue\nconsoleLogFName\t\"consoleLog.txt\"\n"
                 "consoleCmdListFName\t\"consoleCmdList.txt\"\n");
        // The game reads its tables from its folder before it starts; this
        // program was started elsewhere, so they are read again from here.
        ASSERT_TRUE(g_stringTable.load("Data\\Texts\\strings.st"));
    }
    void TearDown() override
    {
        MsgBox::setCurrentListener(nullptr);
        GameFolderTest::TearDown();
        g_stringTable.load("no such table");
    }
};

TEST_F(MsgBoxGL, TheConsolesShowMsgBoxOpensABoxWithTheTablesButtonTexts)
{
    ASSERT_TRUE(application->StartUp(""));
    ASSERT_EQ(d3d9::control(renderDevice)->backend(), d3d9::BackendKind::GL);
    application->Tick();
    ASSERT_TRUE(application->Render());

    CConsole* console = CConsole::getInstance();
    ASSERT_NE(console, nullptr);
    releaseKey(application.get(), kConsoleKey);
    ASSERT_TRUE(CConsole::isVisible());
    console->getInputLine()->setCaption(u"show_msg_box(\"Leave the war and go home?\", \"mbtYesNo\", \"\")");
    releaseKey(application.get(), kEnter);
    releaseKey(application.get(), kConsoleKey);
    ASSERT_FALSE(CConsole::isVisible());

    ASSERT_TRUE(g_msgBoxOpen);
    gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance();
    EXPECT_TRUE(gui_elements::OverlayManager::getInstance()->getOverlay("MsgBox")->isShown());
    gui_elements::GuiElement* yes = elements->findElement("MsgBox/Yes");
    gui_elements::GuiElement* no = elements->findElement("MsgBox/No");
    ASSERT_NE(yes, nullptr);
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(yes->getCaption(), u"Yes");
    EXPECT_EQ(no->getCaption(), u"No");
    EXPECT_EQ(MsgBox::getText(), u"Leave the war and go home?");

    application->Tick();
    ASSERT_TRUE(application->Render());
    testing_support::saveScreenshot(renderDevice, "msg_box");

    const gui_elements::GuiElement* back = elements->findElement("MsgBox/BackPanel");
    const Rect box = screenRect(back, 0, 0);
    EXPECT_EQ(box.left, (1024 - 400) / 2);
    EXPECT_EQ(box.top, (768 - 180) / 2);
    // The captions' brown letters on the buttons, the text's on the paper;
    // the paper between them stays clear.
    EXPECT_GT(darkPixels(renderDevice, screenRect(yes, box.left, box.top), 110), 15) << "\"Yes\"";
    EXPECT_GT(darkPixels(renderDevice, screenRect(no, box.left, box.top), 110), 15) << "\"No\"";
    EXPECT_GT(
        darkPixels(renderDevice, { box.left + 16, box.top + 16, box.right - 16, box.top + 40 }, 110), 40)
        << "the text";
    // Left of the middle, where the pointer rests.
    EXPECT_EQ(
        darkPixels(renderDevice, { box.left + 16, box.top + 70, box.left + 180, box.top + 130 }, 110), 0)
        << "paper under the one line of text";

    // The box is opaque: with the menu under it taken away, its paper shows
    // the very same pixels.
    const Rect paper { box.left + 16, box.top + 70, box.left + 180, box.top + 130 };
    const std::vector<uint32_t> overMenu = pixelsOf(renderDevice, paper);
    gui_elements::Overlay* menu = gui_elements::OverlayManager::getInstance()->getOverlay("MainMenu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isShown());
    menu->hide();
    ASSERT_TRUE(application->Render());
    testing_support::saveScreenshot(renderDevice, "msg_box_without_menu");
    EXPECT_EQ(pixelsOf(renderDevice, paper), overMenu) << "the box lets what lies under it through";

    // Pressing a button closes it.
    MsgBox::closeWith("MsgBox/Yes");
    EXPECT_FALSE(g_msgBoxOpen);
}

} // namespace
