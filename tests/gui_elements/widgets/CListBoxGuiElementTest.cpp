/*
 * Checks list boxes and combo boxes built from script templates. A list makes only as many row
 * elements as fit its height and binds items to them from a top index; scrolling rebinds the rows,
 * while the selection stays with the items. Clicks send action notices to listeners, and a combo
 * opens and closes its list field. makeList creates an "Lb" list 200 pixels wide, fills it,
 * registers the listener, updates it and clears the journal, so each test sees only its own
 * notices. clickRow delivers a click whose source is a row. A derived fixture adds a font of fixed
 * width to check word-wrapped rows.
 */
#include "gui_elements/widgets/CListBoxGuiElement.h"

#include "gui_elements/widgets/CComboBoxGuiElement.h"
#include "gui_elements/widgets/ScrollBarGuiElement.h"
#include "support/FontTestSupport.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using gui_elements::CComboBoxGuiElement;
using gui_elements::CListBoxGuiElement;
using gui_elements::ElementMap;
using testing_support::GuiToolkitScope;
using testing_support::Journal;
using testing_support::RecordingListener;

namespace {

// Rows of 20 pixels: a list 100 pixels high shows five.
const char* const kListBoxTemplates = R"(
template container TextArea(LbRow)
{
    metrics_mode pixels
    width 100
    height 20
}
template container Button(LbUp)
{
    metrics_mode pixels
    width 16
    height 16
}
template container Button(LbDown)
{
    metrics_mode pixels
    width 16
    height 16
}
template container Panel(LbBit)
{
    metrics_mode pixels
    width 16
    height 16
}
template container ScrollBar(LbBar)
{
    metrics_mode pixels
    width 16
    up_button LbUp
    down_button LbDown
    scroll_bit LbBit
}
template container ListBox(Lb)
{
    metrics_mode pixels
    item_element LbRow
    scroll_bar LbBar
}
template container TextArea(CbText)
{
    metrics_mode pixels
    width 100
    height 20
}
template container Button(CbButton)
{
    metrics_mode pixels
    width 20
    height 20
}
template container ComboBox(Cb)
{
    metrics_mode pixels
    width 200
    expand_button CbButton
    text_field CbText
    list_field Lb
    expand_button_width 20
    height 20
}
template container ComboBox(CbArms) : Cb
{
    list_field Lb Infantry Cavalry Artillery
}
)";

// Shared by the list and combo tests below, and the base of the wrapped-list fixture.
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiToolkitScope::overlays()->parseScript(
            kListBoxTemplates, std::char_traits<char>::length(kListBoxTemplates), "lb.overlay");
        // Confirms the script parsed, since every helper creates lists from "Lb".
        ASSERT_NE(GuiToolkitScope::elements()->findElement(ElementMap::Templates, "Lb"), nullptr);
    }
    CListBoxGuiElement* makeList(int items, float height = 100.0f)
    {
        auto* l = static_cast<CListBoxGuiElement*>(
            GuiToolkitScope::elements()->createElementFromTemplate("Lb", "", "List", false));
        // With the default height of 100 and rows of 20, the list has room for five rows.
        l->setDimensions(200, height);
        overlay->add2D(l);
        for (int i = 0; i < items; ++i) {
            // Index -1 appends, so the captions run "item 0", "item 1" and so on, in order.
            l->insertItem(u"item " + platform::utf8ToWide(std::to_string(i)), -1, u"");
        }
        l->addActionListener(&listener);
        l->_update();
        // Setup may already have sent notices, and clearing here keeps them out of the checks.
        journal.clear();
        return l;
    }
    // A click on the n-th row as the dispatcher delivers it.
    static void clickRow(CListBoxGuiElement* l, size_t row, int32_t button = 0)
    {
        gui_elements::MouseEvent e
            = testing_support::mouseEvent(gui_elements::ME_CLICKED, 0.0f, 0.0f, 1, button);
        // The index is into the row elements, not the items, so it picks whichever item is bound
        // to that row at the moment.
        e.source = l->getRows()[row]->asPositionTarget();
        l->mouseClicked(&e);
    }

    GuiToolkitScope gui { 1000, 500 };
    gui_elements::Overlay* overlay = GuiToolkitScope::overlay("O");
    Journal journal;
    RecordingListener listener { "L", journal };
};

// Ten thousand items still give only five rows. Items 0 to 4 are bound to rows 0 to 4, so item 5
// has rowIndex -1; the bar's range is the item count and its page the row count.
TEST_F(ListBoxTest, OnlyTheRowsThatFitAreMadeAndBoundFromTheTop)
{
    CListBoxGuiElement* l = makeList(10000);
    ASSERT_EQ(l->getRows().size(), 5u);
    EXPECT_EQ(l->getTopIndex(), 0);
    EXPECT_EQ(l->getLastVisibleIndex(), 4);
    EXPECT_EQ(l->getRows()[3]->getCaption(), u"item 3");
    EXPECT_EQ(l->getItem(3)->rowIndex, 3);
    EXPECT_EQ(l->getItem(5)->rowIndex, -1);
    ASSERT_NE(l->getScrollBar(), nullptr);
    EXPECT_TRUE(l->getScrollBar()->testFlag(gui_elements::GEF_VISIBLE));
    EXPECT_EQ(l->getScrollBar()->getRange(), 10000u);
    EXPECT_EQ(l->getScrollBar()->getPage(), 5u);
}

TEST_F(ListBoxTest, ScrollingRebindsTheRowsAndKeepsTheSelectionInTheItems)
{
    CListBoxGuiElement* l = makeList(10000);
    clickRow(l, 1);
    l->_update();
    EXPECT_EQ(l->getSelectedIndex(), 1);
    // A scroll event built by hand, as the bar would send it, with position, page and range.
    gui_elements::ScrollEvent e;
    e.id = gui_elements::SE_SCROLLED;
    e.value = 9000;
    e.page = 5;
    e.range = 10000;
    l->scrollPerformed(&e);
    EXPECT_EQ(l->getTopIndex(), 9000);
    EXPECT_EQ(l->getRows()[0]->getCaption(), u"item 9000");
    // After the jump, item 1 has no row, yet it stays selected.
    EXPECT_EQ(l->getItem(1)->rowIndex, -1);
    EXPECT_TRUE(l->isSelected(1));
    // A position past the last page leaves the list where it is.
    e.value = 9999;
    l->scrollPerformed(&e);
    EXPECT_EQ(l->getTopIndex(), 9000);
    e.value = 0;
    l->scrollPerformed(&e);
    EXPECT_EQ(l->getTopIndex(), 0);
    EXPECT_EQ(l->getScrollBar()->getPosition(), 0u);
}

TEST_F(ListBoxTest, SelectingFarItemsScrollsThemIntoTheLastRow)
{
    // Selecting item 7000 scrolls it into the last of the five rows: the top becomes 7000 - 4 =
    // 6996.
    CListBoxGuiElement* l = makeList(10000);
    l->setSelectedIndex(7000);
    l->_update();
    EXPECT_EQ(l->getLastVisibleIndex(), 7000);
    EXPECT_EQ(l->getTopIndex(), 6996);
    EXPECT_EQ(l->getSelectedIndex(), 7000);
    std::vector<int32_t> selected;
    EXPECT_EQ(l->getSelectedIndices(selected), 1u);
    EXPECT_EQ(selected[0], 7000);
    // Beyond the end: the last item.
    l->setSelectedIndex(20000);
    l->_update();
    EXPECT_EQ(l->getSelectedIndex(), 9999);
    EXPECT_EQ(l->getLastVisibleIndex(), 9999);
    EXPECT_FALSE(l->isSelected(7000));
}

TEST_F(ListBoxTest, ClicksSelectAndFireActionsForOldAndNewRows)
{
    CListBoxGuiElement* l = makeList(4);
    clickRow(l, 2);
    EXPECT_EQ(l->getSelectedIndex(), 2);
    // A first selection gives one notice, and its command is the clicked row's name.
    EXPECT_EQ(journal, (Journal { "L:1001" }));
    EXPECT_EQ(listener.lastCommand, l->getRows()[2]->getName());
    journal.clear();
    // A right click on the selected row keeps it and fires once.
    clickRow(l, 2, 1);
    EXPECT_EQ(journal, (Journal { "L:1001" }));
    EXPECT_TRUE(l->isSelected(2));
    journal.clear();
    // A left click on it deselects (one action) and selects again (another).
    clickRow(l, 2);
    EXPECT_EQ(journal, (Journal { "L:1001", "L:1001" }));
    EXPECT_TRUE(l->isSelected(2));
    journal.clear();
    // Moving the selection from row 2 to row 0 sends two notices: one for the old row and one for
    // the new.
    clickRow(l, 0);
    EXPECT_EQ(journal, (Journal { "L:1001", "L:1001" }));
    EXPECT_FALSE(l->isSelected(2));
    EXPECT_TRUE(l->isSelected(0));
    // Rows are refreshed with a null notice after each pass.
    journal.clear();
    l->_update();
    // The update sends a single notice with no event.
    EXPECT_EQ(journal, (Journal { "L:null" }));
}

TEST_F(ListBoxTest, ItemEditsFollowTheirRules)
{
    // Three items to start; inserting at 0 shifts the selected index 2 to 3, and removing index 0
    // brings it back to 2.
    CListBoxGuiElement* l = makeList(3);
    EXPECT_EQ(l->insertItem(u"first", 0, u""), 3);
    EXPECT_EQ(l->getItemCaption(0), u"first");
    l->setSelectedIndex(2);
    l->insertItem(u"second", 0, u"");
    EXPECT_TRUE(l->isSelected(3));
    l->removeItem(0);
    EXPECT_TRUE(l->isSelected(2));
    // 3 + 2 inserted - 1 removed = 4 items; index 7 is out of range and reads back an empty
    // caption and data 0.
    EXPECT_EQ(l->getItemCount(), 4);
    EXPECT_EQ(l->getItemCaption(7), u"");
    EXPECT_EQ(l->getItemData(7), 0u);
    l->setItemData(1, 42);
    EXPECT_EQ(l->getItemData(1), 42u);
    // Blanks, tabs and newlines all split items, and empty pieces are dropped: four items, read
    // back joined by single spaces. Replacing the list also clears the selection.
    l->setItemList("a b\tc\n\nd");
    EXPECT_EQ(l->getParameter("item_list"), "a b c d");
    EXPECT_EQ(l->getSelectedIndex(), -1);
    l->clear();
    journal.clear();
    // An empty list: one action with an empty command, nothing selected.
    l->setSelectedIndex(10);
    EXPECT_EQ(journal, (Journal { "L:1001" }));
    EXPECT_EQ(listener.lastCommand, "");
    EXPECT_EQ(l->getSelectedIndex(), -1);
}

TEST_F(ListBoxTest, TopIndexFallsWhenAnItemAtOrBelowItGoes)
{
    // Twenty items scrolled to top 10. Removing item 12 lowers the top to 9, while removing item 2
    // then leaves it at 9.
    CListBoxGuiElement* l = makeList(20);
    gui_elements::ScrollEvent e;
    e.value = 10;
    e.page = 5;
    e.range = 20;
    l->scrollPerformed(&e);
    ASSERT_EQ(l->getTopIndex(), 10);
    l->removeItem(12);
    EXPECT_EQ(l->getTopIndex(), 9);
    l->removeItem(2);
    EXPECT_EQ(l->getTopIndex(), 9);
}

TEST_F(ListBoxTest, AFlatListMakesNoRowsUntilItGrows)
{
    // A list of height 0 has room for no row, so it makes none until it is given height.
    CListBoxGuiElement* l = makeList(10, 0.0f);
    EXPECT_TRUE(l->getRows().empty());
    l->setDimensions(200, 60);
    l->_update();
    // Resized to 60 pixels, there is room for 60 / 20 = 3 rows.
    EXPECT_EQ(l->getRows().size(), 3u);
}

TEST_F(ListBoxTest, ComboOpensChoosesAndCloses)
{
    auto* c = static_cast<CComboBoxGuiElement*>(
        GuiToolkitScope::elements()->createElementFromTemplate("Cb", "", "Combo", false));
    ASSERT_NE(c, nullptr);
    overlay->add2D(c);
    c->addActionListener(&listener);
    ASSERT_NE(c->getListField(), nullptr);
    // The combo's list field is named after the combo plus "/listField".
    EXPECT_EQ(c->getListField()->getName(), "Combo/listField");
    EXPECT_FALSE(c->isListOpen());
    // An empty list stays closed.
    gui_elements::MouseEvent press = testing_support::mouseEvent(gui_elements::ME_PRESSED, 0.0f, 0.0f);
    press.source = c->getExpandButton()->asPositionTarget();
    // A press on the expand button while the list is still empty does not open it.
    c->mousePressed(&press);
    EXPECT_FALSE(c->isListOpen());
    c->addItem(u"one");
    c->addItem(u"two");
    c->_update();
    // The right button does nothing.
    press.button = 1;
    c->mousePressed(&press);
    EXPECT_FALSE(c->isListOpen());
    press.button = 0;
    c->mousePressed(&press);
    ASSERT_TRUE(c->isListOpen());
    // Opened below the 20-pixel text field: two items of 20 pixels give a height of 40 at top 20.
    EXPECT_FLOAT_EQ(c->getListField()->getHeight(), 40.0f);
    EXPECT_FLOAT_EQ(c->getListField()->getTop(), 20.0f);
    // Updated so the list has rows for clickRow to address.
    c->getListField()->_update();
    journal.clear();
    clickRow(c->getListField(), 1);
    EXPECT_FALSE(c->isListOpen());
    EXPECT_EQ(c->getSelectedIndex(), 1);
    EXPECT_EQ(c->getTextField()->getCaption(), u"two");
    // Choosing from the list closes it, copies the caption to the text field and sends one notice,
    // as nothing was selected before.
    EXPECT_EQ(journal, (Journal { "L:1001" }));
    // Losing the focus closes an open list.
    c->mousePressed(&press);
    ASSERT_TRUE(c->isListOpen());
    c->onKeyFocus(true);
    EXPECT_FALSE(c->isListOpen());
    // Selecting by index also rewrites the text field.
    c->setSelectedIndex(0);
    EXPECT_EQ(c->getTextField()->getCaption(), u"one");
}

TEST_F(ListBoxTest, ANegativeIndexSelectsNothing)
{
    CListBoxGuiElement* l = makeList(4);
    const struct {
        int32_t index;
        int32_t selected;
    } cases[] = { { 2, 2 }, { -1, -1 }, { 1, 1 }, { -5, -1 }, { 9, 3 }, { INT32_MIN, -1 } };
    for (const auto& c : cases) {
        l->setSelectedIndex(c.index);
        EXPECT_EQ(l->getSelectedIndex(), c.selected) << c.index;
        std::vector<int32_t> selected;
        // The index count and the caption agree with the single selected index, or are 0 and empty
        // when nothing is selected.
        EXPECT_EQ(l->getSelectedIndices(selected), c.selected < 0 ? 0u : 1u) << c.index;
        EXPECT_EQ(l->getSelectedCaption(), c.selected < 0 ? u"" : l->getItemCaption(c.selected)) << c.index;
    }
}

TEST_F(ListBoxTest, SelectedColoursForOneOrForEachItem)
{
    CListBoxGuiElement* l = makeList(4);
    // The value pairs an index with an RGBA colour, separated by underscores: item 1 gets green
    // and item 3 blue. Item 9 does not exist among four items, and item 0 gets no colour of its
    // own.
    l->setParameter("select_item_colour", "1_0 1 0 1_3_0 0 1 1_9_1 0 0 1");
    EXPECT_TRUE(l->getItem(1)->hasSelectedColour);
    EXPECT_EQ(colorToARGB(l->getItem(1)->selectedColour), 0xFF00FF00u);
    EXPECT_EQ(colorToARGB(l->getItem(3)->selectedColour), 0xFF0000FFu);
    EXPECT_FALSE(l->getItem(0)->hasSelectedColour);
    l->setSelectedIndex(1);
    EXPECT_EQ(colorToARGB(l->getRows()[1]->getColour()), 0xFF00FF00u);
    // One colour: every selected item without its own.
    l->setParameter("select_item_colour", "1 0 0 1");
    EXPECT_EQ(l->getParameter("select_item_colour"), "1 0 0 1");
    l->setSelectedIndex(0);
    EXPECT_EQ(colorToARGB(l->getRows()[0]->getColour()), 0xFFFF0000u);
    // Row 1 is no longer selected, so it shows white, its normal colour, again.
    EXPECT_EQ(colorToARGB(l->getRows()[1]->getColour()), 0xFFFFFFFFu) << "its normal colour back";
}

TEST_F(ListBoxTest, TheBarFitsBetweenTheBordersOrTakesItsOwnHeight)
{
    CListBoxGuiElement* l = makeList(10);
    // Borders of 3 on each side of a list 200 x 100, with a bar 16 wide.
    l->setParameter("border_size", "3 3 3 3");
    const struct {
        const char* value;
        float height;
    } cases[] = { { "-1", 94.0f }, { "0", 0.0f }, { "40", 40.0f } };
    for (const auto& c : cases) {
        l->setParameter("scrollbar_height", c.value);
        l->layoutChildren();
        EXPECT_FLOAT_EQ(l->getScrollBar()->getHeight(), c.height) << c.value;
        EXPECT_FLOAT_EQ(l->getScrollBar()->getTop(), 3.0f) << c.value;
        EXPECT_FLOAT_EQ(l->getScrollBar()->getLeft(), 200.0f - 16.0f - 3.0f) << c.value;
    }
}

TEST_F(ListBoxTest, HoverLightsTheRowUnderTheMouseAndGivesTheSelectionBack)
{
    CListBoxGuiElement* l = makeList(4);
    // The hover tests read this material to tell which row is lit.
    l->setParameter("select_item_material", "lit");
    l->setHoverHighlight(true);
    l->setSelectedIndex(0);
    ASSERT_EQ(l->getRows()[0]->getMaterialName(), "lit");
    gui_elements::MouseEvent enter = testing_support::mouseEvent(gui_elements::ME_ENTERED, 0.0f, 0.0f);
    enter.source = l->getRows()[2]->asPositionTarget();
    l->mouseEntered(&enter);
    EXPECT_EQ(l->getHoveredRow(), l->getRows()[2]);
    EXPECT_EQ(l->getRows()[2]->getMaterialName(), "lit");
    // While a row is hovered, the selected row shows no select material.
    EXPECT_EQ(l->getRows()[0]->getMaterialName(), "") << "the selection shows its normal look meanwhile";
    enter.source = l->getRows()[3]->asPositionTarget();
    l->mouseEntered(&enter);
    EXPECT_EQ(l->getRows()[2]->getMaterialName(), "");
    EXPECT_EQ(l->getRows()[3]->getMaterialName(), "lit");
    journal.clear();
    // Ending the hover unlights the hovered row, lights the selection again and sends a notice for
    // it.
    l->restoreHover();
    EXPECT_EQ(l->getHoveredRow(), nullptr);
    EXPECT_EQ(l->getRows()[3]->getMaterialName(), "");
    EXPECT_EQ(l->getRows()[0]->getMaterialName(), "lit");
    EXPECT_EQ(l->getSelectedIndex(), 0);
    EXPECT_FALSE(journal.empty()) << "the selection's action fires again";
}

TEST_F(ListBoxTest, AComboMadeFromATemplateGetsItsItems)
{
    // CbArms inherits from Cb and lists its items after the template name in list_field.
    auto* c = static_cast<CComboBoxGuiElement*>(
        GuiToolkitScope::elements()->createElementFromTemplate("CbArms", "", "Arms", false));
    ASSERT_NE(c, nullptr);
    overlay->add2D(c);
    EXPECT_EQ(c->getParameter("list_field"), "Lb Infantry Cavalry Artillery");
    ASSERT_EQ(c->getItemCount(), 3);
    EXPECT_EQ(c->getItemCaption(2), u"Artillery");
    // A combo filled from its template starts with the first item selected and shown in the text
    // field.
    EXPECT_EQ(c->getSelectedIndex(), 0);
    EXPECT_EQ(c->getTextField()->getCaption(), u"Infantry");
    EXPECT_FALSE(c->isListOpen());

    // A change of selection reaches the listeners twice: the old item's
    // deselection and the new selection, both from the list.
    c->addActionListener(&listener);
    c->openList(true);
    ASSERT_TRUE(c->isListOpen());
    c->getListField()->_update();
    journal.clear();
    clickRow(c->getListField(), 2);
    // Moving from item 0 to item 2 gives two notices: the deselection and the new selection.
    EXPECT_EQ(journal, (Journal { "L:1001", "L:1001" }));
    EXPECT_EQ(c->getSelectedCaption(), u"Artillery");
    EXPECT_EQ(c->getTextField()->getCaption(), u"Artillery");
    EXPECT_FALSE(c->isListOpen());
    c->removeActionListener(&listener);
}

// Lists of word-wrapped rows in a font of fixed width.
const char* const kWrappedTemplates = R"(
template container TextArea(WrapRow)
{
    metrics_mode pixels
    width 100
    height 20
    font_name Mono
}
template container ListBox(Wrapped)
{
    metrics_mode pixels
    multistring true
    item_element WrapRow
    scroll_bar LbBar
}
template container ListBox(Split)
{
    metrics_mode pixels
    multistring true
    can_select_items false
    item_element WrapRow
    scroll_bar LbBar
}
)";

// Adds a fixed-width font and two wrapping list templates on top of the list fixture.
class WrappedListTest : public ListBoxTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pages.ready());
        // The font is added before the templates that name it are parsed.
        mono = testing_support::addFont("Mono", "Courier New", 10);
        ASSERT_NE(mono, nullptr);
        ListBoxTest::SetUp();
        GuiToolkitScope::overlays()->parseScript(
            kWrappedTemplates, std::char_traits<char>::length(kWrappedTemplates), "wrap.overlay");
        ASSERT_NE(GuiToolkitScope::elements()->findElement(ElementMap::Templates, "WrapRow"), nullptr);
        ASSERT_NE(GuiToolkitScope::elements()->findElement(ElementMap::Templates, "Wrapped"), nullptr);
        ASSERT_NE(GuiToolkitScope::elements()->findElement(ElementMap::Templates, "Split"), nullptr);
    }
    CListBoxGuiElement* makeWrapped(const std::string& templateName, const std::vector<std::u16string>& items)
    {
        auto* l = static_cast<CListBoxGuiElement*>(GuiToolkitScope::elements()->createElementFromTemplate(
            templateName, "", templateName + "List", false));
        l->setDimensions(200, 100);
        overlay->add2D(l);
        for (const std::u16string& item : items) {
            l->insertItem(item, -1, u"tip");
        }
        l->_update();
        return l;
    }
    // A caption of n words of fifteen letters: one a line in the lists here.
    static std::u16string words(int n)
    {
        // words(3) gives "a" repeated 15 times, a blank, 15 "b", a blank, then 15 "c"; letter i
        // starts at 'a'.
        std::u16string text;
        for (int i = 0; i < n; ++i) {
            text += (i > 0 ? u" " : u"") + std::u16string(15, static_cast<char16_t>(u'a' + i));
        }
        return text;
    }

    testing_support::GlyphPagesScope pages;
    gui_elements::Font* mono = nullptr;
};

TEST_F(WrappedListTest, WrappedItemsGetRowsOfTheirOwnHeights)
{
    // Heights in lines: items of 1, 3 and 1 words take 1, 3 and 1 lines, so item 2's row starts 1
    // + 3 = 4 lines down.
    CListBoxGuiElement* l = makeWrapped("Wrapped", { words(1), words(3), words(1) });
    const float line = l->getItem(0)->height;
    ASSERT_GT(line, 0.0f);
    EXPECT_FLOAT_EQ(l->getItem(1)->height, 3.0f * line);
    ASSERT_NE(l->rowOf(1), nullptr);
    EXPECT_FLOAT_EQ(l->rowOf(1)->getHeight(), 3.0f * line);
    EXPECT_FLOAT_EQ(l->rowOf(2)->getTop(), 4.0f * line);
}

TEST_F(WrappedListTest, AnItemTallerThanTheListStillShowsWhenChosen)
{
    std::vector<std::u16string> items(30, words(1));
    // Twelve words make item 20 twelve lines tall, more than the 100-pixel list.
    items[20] = words(12);
    CListBoxGuiElement* l = makeWrapped("Wrapped", items);
    ASSERT_GT(l->getItem(20)->height, 100.0f);
    l->setSelectedIndex(20);
    l->_update();
    // An item taller than the list becomes the top item, its row at 0, and stays visible.
    EXPECT_EQ(l->getTopIndex(), 20);
    ASSERT_NE(l->rowOf(20), nullptr);
    EXPECT_TRUE(l->rowOf(20)->testFlag(gui_elements::GEF_VISIBLE));
    EXPECT_FLOAT_EQ(l->rowOf(20)->getTop(), 0.0f);
}

TEST_F(WrappedListTest, WithoutSelectionEachWrappedLineBecomesAnItem)
{
    // With selection turned off, the three captions split into 1 + 3 + 1 = 5 one-line items, each
    // keeping the tooltip and taking the row template's 20 pixels.
    CListBoxGuiElement* l = makeWrapped("Split", { words(1), words(3), words(1) });
    ASSERT_EQ(l->getItemCount(), 5);
    // The lines as laid out: a line broken at a blank keeps it.
    const std::u16string lines[]
        = { words(1), u"aaaaaaaaaaaaaaa ", u"bbbbbbbbbbbbbbb ", u"ccccccccccccccc", words(1) };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(l->getItemCaption(i), lines[i]) << i;
        EXPECT_EQ(l->getItem(i)->tooltip, u"tip") << i;
        EXPECT_FLOAT_EQ(l->getItem(i)->height, 20.0f) << i;
    }
}

TEST_F(WrappedListTest, SwitchingWrapMeasuresTheItemsAgain)
{
    // Rows of the wrapping template, the list not wrapping yet: a row's height each.
    CListBoxGuiElement* l = makeWrapped("Lb", {});
    l->setParameter("item_element", "WrapRow");
    l->insertItem(words(3), -1, u"");
    l->insertItem(words(1), -1, u"");
    l->_update();
    ASSERT_FALSE(l->getRows().empty());
    EXPECT_FLOAT_EQ(l->getItem(0)->height, 20.0f);
    // The rows made before do not wrap: one line of text high each.
    l->setParameter("multistring", "true");
    // The rows made before keep their old setting, so both items measure one text line.
    l->requestScrollTo(0);
    l->_update();
    const float line = l->getItem(1)->height;
    EXPECT_GT(line, 0.0f);
    EXPECT_LT(line, 20.0f);
    EXPECT_FLOAT_EQ(l->getItem(0)->height, line);
    // Rows made anew wrap.
    l->setParameter("indention", "0");
    l->_update();
    EXPECT_FLOAT_EQ(l->getItem(0)->height, 3.0f * line);
}

} // namespace
