// The GUI's share of the real start-up on the null back end, with the game's
// own data: the toolkit loaded and given its viewport, text table and sound
// player; the first tick shows the main menu's overlay, and the frame draws it.
#include "app/AppHooks.h"
#include "app/CInterfaceAll.h"
#include "app/CTorvane.h"
#include "app/console/CConsole.h"
#include "app/cursors/CMouseCursorFactory.h"
#include "app/input/CDirectInput8.h"
#include "app/messages/TMessage.h"
#include "app/messages/TextDrawing.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/fonts/FontManager.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/materials/MaterialManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/widgets/CListBoxGuiElement.h"
#include "gui_elements/widgets/ScrollBarGuiElement.h"
#include "gui_elements/widgets/TextBoxGuiElement.h"
#include "platform/d3d9/D3D9Backend.h"
#include "render/device/CD3DDevice.h"
#include "render/texture/CTexture.h"
#include "support/ConsoleKeys.h"
#include "support/GameFolderSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Every entry of the repository's data folder with its time and size.
std::map<std::string, std::pair<fs::file_time_type, uintmax_t>> dataFolderEntries()
{
    std::map<std::string, std::pair<fs::file_time_type, uintmax_t>> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(KELMO_DATA_DIR)) {
        entries[entry.path().string()]
            = { entry.last_write_time(), entry.is_regular_file() ? entry.file_size() : uintmax_t(0) };
    }
    return entries;
}

// A game folder with the repository's data and shipped configuration, the
// game's hooks, and an application object; shut down and deleted at the end.
class StartUpGui : public testing_support::GameFolderTest {
protected:
    void SetUp() override { makeGame(); }
    void TearDown() override
    {
        GameFolderTest::TearDown();
        cv_d_grPerf->setBool(false);
    }

    static gui_elements::OverlayManager* overlays() { return gui_elements::OverlayManager::getInstance(); }
};

} // namespace

TEST_F(StartUpGui, TheToolkitIsLoadedAndSetUpForTheScreen)
{
    QCC::LogCapture log;
    ASSERT_TRUE(application->StartUp(""));
    ASSERT_NE(overlays(), nullptr);
    EXPECT_EQ(overlays()->getViewportWidth(), 1024) << "the back buffer's size";
    EXPECT_EQ(overlays()->getViewportHeight(), 768);
    EXPECT_EQ(overlays()->getTextTranslator(), &CStringTable::instance());
    EXPECT_EQ(overlays()->getSoundPlayer(), &soundPlayer);
    EXPECT_NE(gui_elements::MaterialManager::getInstance()->getMaterial("MainMenuPanel"), nullptr);
    EXPECT_NE(gui_elements::MaterialManager::getInstance()->getMaterial("BaseWhite"), nullptr);
    gui_elements::Overlay* menu = overlays()->getOverlay("MainMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isShown()) << "until the first tick opens the main menu";
    ASSERT_NE(application->tooltip, nullptr) << "made from the game's \"MainToolTipTemplate\"";
    EXPECT_EQ(application->tooltip->getName(), "KelmoToolTip");
    EXPECT_EQ(application->tooltip->getTypeName(), "ToolTip");
    EXPECT_EQ(overlays()->getToolTipElement(), application->tooltip);
    EXPECT_FALSE(application->tooltip->testFlag(gui_elements::GEF_VISIBLE));
    EXPECT_FALSE(log.contains("\"MainToolTipTemplate\" is missing"));
    EXPECT_FLOAT_EQ(gui_elements::ScrollBarGuiElement::getMaxThumbLength(), 100.0f);

    overlays()->setViewportSize(10, 10);
    application->AfterDeviceReset();
    EXPECT_EQ(overlays()->getViewportWidth(), 1024) << "a reset gives the overlays the back buffer's size";
}

TEST_F(StartUpGui, TheFirstTickShowsTheMainMenuAndTheFrameDrawsIt)
{
    // The start-up clip would play over the menu first.
    std::ofstream(temp.path() / "config.own", std::ios::app) << "startUpVideo\tfalse\n";
    ASSERT_TRUE(application->StartUp(""));
    cv_d_grPerf->setBool(true);
    application->Tick();
    gui_elements::Overlay* menu = overlays()->getOverlay("MainMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isShown());
    gui_elements::GuiElement* background
        = gui_elements::GuiManager::getInstance()->findElement("MainMenuBackground");
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(background->isVisible()) << "no map runs behind the menu";

    d3d9::DeviceControl* control = d3d9::control(renderDevice);
    ASSERT_NE(control, nullptr);
    control->clearDraws();
    ASSERT_TRUE(application->Render());
    gui_elements::Font* labelFont = gui_elements::FontManager::getInstance()->getFont("Verdana7");
    ASSERT_NE(labelFont, nullptr);
    ASSERT_FALSE(labelFont->getPages().empty());
    const IDirect3DBaseTexture9* labelPage = labelFont->getPages()[0]->getTexture();
    size_t guiDraws = 0;
    size_t labelDraws = 0;
    for (const d3d9::DrawRecord& draw : control->draws()) {
        if (draw.call == d3d9::Call::DrawPrimitiveUP
            && draw.fvf == static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1)) {
            ++guiDraws;
            if (draw.texture0 == labelPage) {
                ++labelDraws;
                EXPECT_EQ(draw.primitiveCount, 10u) << "two triangles for each character of \"v1.23\"";
            }
        }
    }
    // The menu's picture, its panel and the cursor come from the GUI; the
    // version label is the debug text's one line on the main menu.
    EXPECT_EQ(guiDraws, 4u);
    EXPECT_EQ(labelDraws, 1u) << "the version label";
}

TEST_F(StartUpGui, AMissingStartUpClipIsSkippedAndTheMenuComesAtTheFirstTick)
{
    // The game's data without its video folder: every other entry linked.
    const auto linkAllBut = [](const fs::path& from, const fs::path& to, const char* left) {
        fs::create_directory(to);
        for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
            if (entry.path().filename() != left) {
                fs::create_symlink(entry.path(), to / entry.path().filename());
            }
        }
    };
    fs::remove(temp.path() / "Data");
    linkAllBut(KELMO_DATA_DIR, temp.path() / "Data", "Media");
    linkAllBut(fs::path(KELMO_DATA_DIR) / "Media", temp.path() / "Data" / "Media", "Video");

    QCC::LogCapture log;
    ASSERT_TRUE(application->StartUp(""));
    EXPECT_TRUE(log.contains("startup.ogg\" (Opening) is missing; skipped", "WARNING"));
    // The empty playback ends at the main loop's first media update.
    appHooks().updateMedia();
    EXPECT_FALSE(appHooks().isVideoPlaying());
    cv_d_grPerf->setBool(true);
    application->Tick();
    gui_elements::Overlay* menu = overlays()->getOverlay("MainMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isShown());
    EXPECT_FALSE(overlays()->getOverlay("VideoOverlay")->isShown());
}

TEST_F(StartUpGui, TheGameFontsAreLoadedAndMessagesAreDrawnWithTheirGlyphPages)
{
    ASSERT_TRUE(application->StartUp(""));
    gui_elements::FontManager* fonts = gui_elements::FontManager::getInstance();
    ASSERT_NE(fonts, nullptr);
    for (const char* name : { "Verdana7", "Verdana10", "Verdana12Bold", "ArialUnicodeMS10" }) {
        EXPECT_NE(fonts->getFont(name), nullptr) << name;
    }
    gui_elements::Font* font = fonts->getFont(TMessage::kFont);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(findTextFont(TMessage::kFont), findTextFont("arialunicodems10"));
    application->Tick();

    ASSERT_NE(
        TMessage::getInstance()->AddMessage(30, 488, u"Cheat mode", 60, 0xFFFFFFFF, false, false), nullptr);
    d3d9::DeviceControl* control = d3d9::control(renderDevice);
    ASSERT_NE(control, nullptr);
    control->clearDraws();
    ASSERT_TRUE(application->Render());
    ASSERT_EQ(font->getPages().size(), 1u);
    const IDirect3DBaseTexture9* page = font->getPages()[0]->getTexture();
    ASSERT_NE(page, nullptr);
    size_t textDraws = 0;
    for (const d3d9::DrawRecord& draw : control->draws()) {
        if (draw.call == d3d9::Call::DrawPrimitiveUP && draw.texture0 == page) {
            ++textDraws;
            EXPECT_EQ(draw.primitiveCount, 20u) << "two triangles for each of the ten characters";
        }
    }
    EXPECT_EQ(textDraws, 1u);
    EXPECT_EQ(TMessage::getInstance()->getMessage(0).remaining, 59);
}

// The mouse the input reads and the cursor drawn for it start together in
// the middle of the screen, and stay together through the first tick.
TEST_F(StartUpGui, TheMouseAndItsDrawnCursorStartTogetherInTheMiddle)
{
    ASSERT_TRUE(application->StartUp(""));
    const CDirectInput8* input = CDirectInput8::getInstance();
    const CMouseCursorFactory* cursors = CMouseCursorFactory::getInstance();
    ASSERT_NE(input, nullptr);
    ASSERT_NE(cursors, nullptr);
    for (const char* when : { "after the start-up", "after the first tick" }) {
        EXPECT_FLOAT_EQ(input->mouse.CurPos.x, 512.0f) << when;
        EXPECT_FLOAT_EQ(input->mouse.CurPos.y, 384.0f) << when;
        EXPECT_FLOAT_EQ(cursors->getMousePosition().x, input->mouse.CurPos.x) << when;
        EXPECT_FLOAT_EQ(cursors->getMousePosition().y, input->mouse.CurPos.y) << when;
        application->Tick();
    }
}

// The console's files are named under Data ("data\consoleLog.txt"), and the
// game folder's Data is the repository's, linked: they go to the writable
// layer, are read back from there, and the repository's Data stays as it was.
TEST_F(StartUpGui, TheConsolesFilesGoToTheWritableLayerAndTheRepositorysDataIsUntouched)
{
    const auto before = dataFolderEntries();
    std::ofstream(temp.path() / "config.own", std::ios::app) << "showConsole\ttrue\n";
    ASSERT_TRUE(application->StartUp(""));
    CConsole* console = CConsole::getInstance();
    ASSERT_NE(console, nullptr);
    application->Tick();
    testing_support::releaseKey(application.get(), testing_support::kConsoleKey);
    ASSERT_TRUE(CConsole::isVisible());
    console->getInputLine()->setCaption(u"print(6*7)");
    testing_support::releaseKey(application.get(), testing_support::kEnter);

    EXPECT_TRUE(fs::exists(temp.path() / "Written" / "data" / "consoleLog.txt"));
    EXPECT_TRUE(fs::exists(temp.path() / "Written" / "data" / "consoleCmdList.txt"));
    CConsole::destroy();
    ASSERT_NE(CConsole::create(), nullptr);
    const gui_elements::CListBoxGuiElement* output = CConsole::getInstance()->getOutputList();
    ASSERT_GE(output->getItemCount(), 2);
    EXPECT_EQ(output->getItemCaption(output->getItemCount() - 1), u"42") << "read back from the layer";

    EXPECT_EQ(dataFolderEntries(), before) << "the game wrote into the repository's Data";
}
