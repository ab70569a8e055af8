// The game's table cells and bars drawn by the GL back end under a virtual
// display, on a screen whose buttons run Lua click handlers: clicks made of
// synthetic mouse events go through the dispatcher to "<name>_on_click"
// handlers that create, fill and destroy an element. With
// KELMO_SCREENSHOT_DIR naming a folder, the frame is also written there.
#include "gamegui/GUIScriptManager.h"
#include "gamegui/widgets/CBaseCell.h"
#include "gamegui/widgets/SpecProgressBar.h"

#include "foundation/script/ScriptManager.h"
#include "foundation/vfs/VFSManager.h"
#include "gui_elements/containers/GuiContainer.h"
#include "gui_elements/text/TextAreaGuiElement.h"

#include "support/GuiGLTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace gui_elements;
using testing_support::GuiToolkitScope;
using testing_support::nearColour;

// Mesa's software rasteriser keeps worker threads alive until the process
// ends; this program runs without the leak checker (the address checks stay on).
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t kBackground = 0x202020;
constexpr uint32_t kPaper = 0xD6C8A4;
// The middle row of tools/make_gui_pictures.py's up plate.
constexpr uint32_t kUpFace = 0x70704A;

class GameWidgetsGL : public testing_support::GuiGLTest {
protected:
    static void SetUpTestSuite() { openWindow("game widgets", kWidth, kHeight); }
    static void TearDownTestSuite() { closeWindow(); }
    void SetUp() override
    {
        GuiGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        startGameGui();
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        scripting = std::make_unique<GUIScriptManager>();
    }
    void TearDown() override
    {
        scripting.reset();
        scripts.reset();
        GuiGLTest::TearDown();
    }
    void repaint(const char* screenshot) { GuiGLTest::repaint(kBackground, screenshot); }
    // A pixel-metrics element of the type, registered, on the table.
    static GuiElement* place(const char* type, const char* name, float left, float top, float width,
        float height, const char* material)
    {
        GuiElement* e
            = GuiToolkitScope::elements()->createAndRegisterElement(name, type, ElementMap::Instances);
        e->setMetricsMode(GMM_PIXELS);
        e->setPosition(left, top);
        e->setDimensions(width, height);
        e->setMaterialName(material);
        table->addChild(e);
        return e;
    }
    // A press and a release at a pixel, through the overlay manager's dispatcher.
    static void click(int x, int y)
    {
        for (int32_t id : { ME_MOVED, ME_PRESSED, ME_RELEASED }) {
            gui_elements::MouseEvent e = testing_support::mouseEvent(
                id, static_cast<float>(x) / kWidth, static_cast<float>(y) / kHeight);
            GuiToolkitScope::overlays()->processEvent(&e);
        }
    }
    // The screen: a paper table, a cell template with a roundel and a text.
    void buildScreen()
    {
        Overlay* overlay = GuiToolkitScope::overlay("Screen");
        table = static_cast<GuiContainer*>(GuiToolkitScope::elements()->createAndRegisterElement(
            "Table", "BorderPanel", ElementMap::Instances));
        table->setMetricsMode(GMM_PIXELS);
        table->setPosition(20.0f, 20.0f);
        table->setDimensions(600.0f, 440.0f);
        table->setMaterialName("gui_panel_paper");
        overlay->add2D(table);

        auto* cell = static_cast<GuiContainer*>(GuiToolkitScope::elements()->createAndRegisterElement(
            "Cell", "BorderPanel", ElementMap::Templates));
        cell->setFlag(GEF_TEMPLATE, true);
        GuiElement* picture = GuiToolkitScope::elements()->createElement("Panel", "Pic");
        picture->setMetricsMode(GMM_PIXELS);
        picture->setDimensions(18.0f, 18.0f);
        picture->setMaterialName("gui_ht_roundel");
        cell->addChild(picture);
        auto* text = static_cast<TextAreaGuiElement*>(
            GuiToolkitScope::elements()->createElement("TextArea", "Text"));
        text->setFontName("Verdana10Bold");
        text->setParameter("colour", "1 1 0.85 1");
        cell->addChild(text);
    }

    static GuiContainer* table;
    VFS::VFSManager vfs;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<GUIScriptManager> scripting;
};

GuiContainer* GameWidgetsGL::table = nullptr;

} // namespace

TEST_F(GameWidgetsGL, CellsHalfFullBarsAndElementsMadeByLuaClickHandlers)
{
    buildScreen();
    // Three rows of cells, the middle one lit.
    std::vector<std::unique_ptr<CPicTextCell>> cells;
    const char16_t* names[] = { u"1st Army", u"2nd Army", u"3rd Army" };
    for (int row = 0; row < 3; ++row) {
        auto cell = std::make_unique<CPicTextCell>(
            "Cell", table, "gui_list_chosen", "gui_field_sunken", "Pic", "Text");
        ASSERT_NE(cell->getText(), nullptr);
        cell->setPosition(20.0f, 20.0f + 34.0f * static_cast<float>(row));
        cell->setSize(260.0f, 30.0f);
        cell->setHighlighted(row == 1);
        cell->getText()->setCaption(names[row]);
        cells.push_back(std::move(cell));
    }
    // Two bars of 300 pixels: half full, and full.
    place("Panel", "HalfBar", 20.0f, 150.0f, 300.0f, 24.0f, "gui_button_up");
    place("Panel", "FullBar", 20.0f, 190.0f, 300.0f, 24.0f, "gui_button_up");
    SpecProgressBar half("gui_button_up", "HalfBar", "HalfBarFill");
    SpecProgressBar full("gui_button_up", "FullBar", "FullBarFill");
    half.setValue(50.0f);
    full.setValue(150.0f);

    // Two buttons whose click handlers are Lua.
    place("Panel", "Add", 360.0f, 150.0f, 100.0f, 30.0f, "gui_button_up");
    place("Panel", "Remove", 480.0f, 150.0f, 100.0f, 30.0f, "gui_button_down");
    ASSERT_EQ(scripts->doString(R"(
        Add_on_click = function(e)
            local note = ge_create('BorderPanel', 'Note')
            note:set('metrics_mode', 'pixels')
            note:set_position(360, 250)
            note:set_dimensions(220, 60)
            note:set_material('gui_button_up')
            ge_get('Table'):add_child(note)
            clicked_at = e:get_x()
        end
        Remove_on_click = function(e) ge_destroy('Note') end
        enable_events('Add')
        enable_events('Remove')
    )"),
        0);

    repaint("game_widgets_before");
    click(400, 185);
    ASSERT_NE(GuiToolkitScope::elements()->findElement("Note"), nullptr) << "the Lua handler made it";
    EXPECT_NEAR(scripts->getGlobal("clicked_at").getNumber(), 400.0 / kWidth, 1e-4);
    repaint("game_widgets");

    // The paper table, the cells' ink on their fields, the lit middle row.
    EXPECT_TRUE(nearColour(pixel(600, 440), kPaper, 40)) << std::hex << pixel(600, 440);
    EXPECT_GT(count(0xFFFFD9, 40, 40, 300, 70, 40), 20) << "the first cell's text";
    EXPECT_NE(pixel(200, 90), pixel(200, 56)) << "the lit row differs from the others";
    // The half bar covers the left 150 of its 300 pixels; the full one all of them.
    EXPECT_GT(count(kUpFace, 40, 170, 190, 194, 14), 150 * 8);
    EXPECT_LT(count(kUpFace, 192, 170, 340, 194, 14), 40);
    EXPECT_GT(count(kUpFace, 192, 210, 340, 234, 14), 140 * 8);
    // The note Lua made.
    EXPECT_GT(count(kUpFace, 380, 270, 600, 330, 14), 200 * 20);

    click(520, 185);
    GuiToolkitScope::elements()->destroyPendingElements();
    EXPECT_EQ(GuiToolkitScope::elements()->findElement("Note"), nullptr) << "the Lua handler destroyed it";
    repaint("game_widgets_after");
    EXPECT_LT(count(kUpFace, 380, 270, 600, 330, 14), 100);
}
