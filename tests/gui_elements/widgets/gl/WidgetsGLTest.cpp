// The game's widgets drawn by the GL back end under a virtual display: a
// bordered panel with a wrapped English and Russian text and three buttons
// (up, held down, disabled), and a form of a list box, an open combo box, a
// ticked check box and an edit box, made from overlay scripts with the
// game's fonts, materials, templates and pictures, and read back from the
// frame. With KELMO_SCREENSHOT_DIR naming a folder, the frames are also
// written there.
#include "gui_elements/fonts/FontManager.h"
#include "gui_elements/render/GuiRenderer.h"
#include "gui_elements/text/TextAreaGuiElement.h"
#include "gui_elements/widgets/ButtonGuiElement.h"
#include "gui_elements/widgets/CCheckBoxGuiElement.h"
#include "gui_elements/widgets/CComboBoxGuiElement.h"
#include "gui_elements/widgets/CListBoxGuiElement.h"
#include "gui_elements/widgets/ScrollBarGuiElement.h"
#include "gui_elements/widgets/TextBoxGuiElement.h"

#include "foundation/vfs/VFSManager.h"
#include "platform/CodePage.h"

#include "support/GuiGLTest.h"

#include <gtest/gtest.h>

#include <memory>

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
constexpr uint32_t kInk = 0x261A0D; // the text's colour 0.15 0.1 0.05
constexpr uint32_t kCaptionInk = 0xFFFFD9; // the captions' colour 1 1 0.85
// The middle row of each plate in tools/make_gui_pictures.py: its face colour.
constexpr uint32_t kUpFace = 0x70704A;
constexpr uint32_t kDownFace = 0x5C5C3C;
constexpr uint32_t kDisabledFace = 0x686864;
// The form pictures: the sunken field's ground, the chosen row's middle
// and the pencil cross of a ticked box; the list's own white for its items.
constexpr uint32_t kField = 0x2E2C1E;
constexpr uint32_t kChosen = 0xCEAA5C;
constexpr uint32_t kItemInk = 0xFFFFFF;
constexpr uint32_t kChosenInk = 0x1A140A;
constexpr uint32_t kTick = 0x961814;

class WidgetsGL : public testing_support::GuiGLTest {
protected:
    static void SetUpTestSuite() { openWindow("widgets", kWidth, kHeight); }
    static void TearDownTestSuite() { closeWindow(); }
    void SetUp() override
    {
        GuiGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        startGameGui(KELMO_FIXTURES_DIR "/gui_widgets");
        ASSERT_TRUE(GuiToolkitScope::overlays()->loadScriptFile("dialog.overlay"));
        ASSERT_TRUE(GuiToolkitScope::overlays()->loadScriptFile("form.overlay"));
    }
    void repaint(const char* screenshot = "widgets") { GuiGLTest::repaint(kBackground, screenshot); }
    // Pixels near the colour inside an element's rectangle on screen.
    int countIn(GuiElement* e, uint32_t colour, int tolerance = 40) const
    {
        const int x = static_cast<int>(e->_getDerivedLeft(true));
        const int y = static_cast<int>(e->_getDerivedTop(true));
        return count(colour, x, y, x + static_cast<int>(e->getPixelWidth()),
            y + static_cast<int>(e->getPixelHeight()), tolerance);
    }
    static GuiElement* find(const char* name) { return GuiToolkitScope::elements()->findElement(name); }
    VFS::VFSManager vfs;
};

} // namespace

TEST_F(WidgetsGL, ABorderedDialogWithWrappedTextAndButtonsInTheirStates)
{
    OverlayManager* overlays = GuiToolkitScope::overlays();
    overlays->getOverlay("WidgetDialog")->show();
    auto* text = static_cast<TextAreaGuiElement*>(GuiToolkitScope::elements()->findElement("Dialog/Text"));
    ASSERT_NE(text, nullptr);
    text->setCaption(
        u"The guns fell silent along the whole front at eleven o'clock, and the men climbed out of "
        u"the trenches to look at the fields they had fought over for four years.\n"
        u"Орудия смолкли по всему фронту в одиннадцать часов, и солдаты вышли из окопов, "
        u"чтобы взглянуть на поля, за которые сражались четыре года.");
    // One frame lays the dialog out; then the middle button is held down.
    overlays->_queueOverlaysForRendering(kWidth, kHeight);
    gui_elements::MouseEvent move = testing_support::mouseEvent(ME_MOVED, 320.0f / kWidth, 380.0f / kHeight);
    overlays->processEvent(&move);
    gui_elements::MouseEvent press
        = testing_support::mouseEvent(ME_PRESSED, 320.0f / kWidth, 380.0f / kHeight);
    overlays->processEvent(&press);
    repaint();

    // The brass frame and the paper inside it.
    EXPECT_GT(count(0xA07C40, 40, 40, 600, 46, 60), 500) << "top band";
    EXPECT_GT(count(0xA07C40, 40, 46, 46, 434, 60), 300) << "left band";
    EXPECT_TRUE(nearColour(pixel(300, 300), 0xD6C8A4, 40)) << std::hex << pixel(300, 300);

    // Every laid-out line, English and Russian, has ink where it was placed.
    const GuiRenderOp& lines = text->textRenderOperation();
    ASSERT_GE(lines.lines.size(), 4u) << "both paragraphs wrap";
    bool cyrillic = false;
    for (size_t i = 0; i < lines.lines.size(); ++i) {
        const int x = static_cast<int>(lines.positions[i].first);
        const int y = static_cast<int>(lines.positions[i].second);
        EXPECT_GT(count(kInk, x, y, x + 512, y + 16), 40) << "line " << i;
        cyrillic = cyrillic || lines.lines[i].find(u'О') != WString::npos;
    }
    EXPECT_TRUE(cyrillic);
    EXPECT_EQ(count(kInk, 64, 64 + 220, 600, 360), 0) << "no ink below the text area";

    // The three plates, each with its caption.
    const struct {
        const char* name;
        int left;
        uint32_t face;
        bool down;
    } buttons[] = {
        { "Dialog/Attack", 64, kUpFace, false },
        { "Dialog/Hold", 245, kDownFace, true },
        { "Dialog/Retreat", 426, kDisabledFace, false },
    };
    for (const auto& b : buttons) {
        auto* button = static_cast<ButtonGuiElement*>(GuiToolkitScope::elements()->findElement(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->isDown(), b.down) << b.name;
        EXPECT_TRUE(nearColour(pixel(b.left + 8, 380), b.face, 14))
            << b.name << ": " << std::hex << pixel(b.left + 8, 380);
        EXPECT_GT(count(kCaptionInk, b.left, 360, b.left + 150, 400, 30), 30) << b.name << "'s caption";
    }
}

TEST_F(WidgetsGL, AFormOfAListAnOpenComboATickedCheckBoxAndAnEditBox)
{
    OverlayManager* overlays = GuiToolkitScope::overlays();
    overlays->getOverlay("WidgetForm")->show();
    auto* list = dynamic_cast<CListBoxGuiElement*>(find("Form/List"));
    auto* combo = dynamic_cast<CComboBoxGuiElement*>(find("Form/Combo"));
    auto* check = dynamic_cast<CCheckBoxGuiElement*>(find("Form/Check"));
    auto* edit = dynamic_cast<TextBoxGuiElement*>(find("Form/Edit"));
    ASSERT_TRUE(list != nullptr && combo != nullptr && check != nullptr && edit != nullptr);

    // Thirty regiments, more than fit: the third is chosen, then the list
    // scrolls down by one row.
    for (int i = 1; i <= 30; ++i) {
        list->insertItem(u"Regiment " + platform::utf8ToWide(std::to_string(i)), -1, u"");
    }
    list->setSelectedIndex(2);
    for (const char16_t* arm : { u"Infantry", u"Cavalry", u"Artillery" }) {
        combo->addItem(arm);
    }
    combo->setSelectedIndex(1);
    check->setCaption(u"Send reinforcements");
    check->setState(true, false, nullptr);
    edit->setCaption(u"Verdun");
    overlays->_queueOverlaysForRendering(kWidth, kHeight);
    ScrollEvent down;
    down.id = SE_SCROLLED;
    down.value = 1;
    down.page = static_cast<uint32_t>(list->getRows().size());
    down.range = 30;
    list->scrollPerformed(&down);
    ASSERT_EQ(list->getTopIndex(), 1);
    combo->openList(true);
    ASSERT_TRUE(combo->isListOpen());
    repaint("form");

    // The list: a dark sunken field with white rows and the chosen one lit
    // in brass with dark ink, a scroll bar at its right.
    EXPECT_GT(countIn(list, kField), 10000);
    const std::vector<GuiElement*>& rows = list->getRows();
    ASSERT_GE(rows.size(), 8u) << "only the rows that fit, at 18 pixels each";
    EXPECT_LE(rows.size(), 11u);
    int chosenRows = 0;
    for (GuiElement* row : rows) {
        const bool chosen = countIn(row, kChosen, 40) > 400;
        chosenRows += chosen ? 1 : 0;
        EXPECT_GT(countIn(row, chosen ? kChosenInk : kItemInk, 60), 20) << row->getName();
    }
    EXPECT_EQ(chosenRows, 1);
    EXPECT_EQ(list->getSelectedIndex(), 2);
    ScrollBarGuiElement* bar = list->getScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(countIn(bar, 0x56543C, 40), 100) << "the track";

    // The combo: the chosen arm in its field and the list open below it
    // with all three arms, the chosen one lit.
    EXPECT_EQ(combo->getSelectedCaption(), u"Cavalry");
    EXPECT_GT(countIn(combo->getTextField(), kCaptionInk, 60), 20);
    CListBoxGuiElement* drop = combo->getListField();
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(drop->isVisible());
    EXPECT_GT(countIn(drop, kField), 3000);
    EXPECT_GT(countIn(drop, kChosen, 40), 400);
    EXPECT_GT(countIn(drop, kItemInk, 60), 60);

    // The check box: the pencil cross in its box and the label beside it.
    CPictTextGuiElement* pict = check;
    EXPECT_GT(countIn(pict->getPicturePart(), kTick, 40), 20);
    EXPECT_GT(countIn(pict->getTextPart(), kInk), 40);
    check->setState(false, false, nullptr);
    repaint("form_unticked");
    EXPECT_EQ(countIn(pict->getPicturePart(), kTick, 40), 0);

    // The edit box: its text on the sunken field.
    EXPECT_GT(countIn(edit, kField), 2000);
    EXPECT_GT(countIn(edit->getTextArea(), kCaptionInk, 60), 30);
}
