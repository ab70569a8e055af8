#include "gui_elements/widgets/CListBoxGuiElement.h"

#include "gui_elements/widgets/CComboBoxGuiElement.h"
#include "gui_elements/widgets/ScrollBarGuiElement.h"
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
const char* const kTemplates = R"(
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
)";

class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiToolkitScope::overlays()->parseScript(
            kTemplates, std::char_traits<char>::length(kTemplates), "lb.overlay");
        ASSERT_NE(GuiToolkitScope::elements()->findElement(ElementMap::Templates, "Lb"), nullptr);
    }
    CListBoxGuiElement* makeList(int items, float height = 100.0f)
    {
        auto* l = static_cast<CListBoxGuiElement*>(
            GuiToolkitScope::elements()->createElementFromTemplate("Lb", "", "List", false));
        l->setDimensions(200, height);
        overlay->add2D(l);
        for (int i = 0; i < items; ++i) {
            l->insertItem(u"item " + platform::utf8ToWide(std::to_string(i)), -1, u"");
        }
        l->addActionListener(&listener);
        l->_update();
        journal.clear();
        return l;
    }
    // A click on the n-th row as the dispatcher delivers it.
    static void clickRow(CListBoxGuiElement* l, size_t row, int32_t button = 0)
    {
        gui_elements::MouseEvent e
            = testing_support::mouseEvent(gui_elements::ME_CLICKED, 0.0f, 0.0f, 1, button);
        e.source = l->getRows()[row]->asPositionTarget();
        l->mouseClicked(&e);
    }

    GuiToolkitScope gui { 1000, 500 };
    gui_elements::Overlay* overlay = GuiToolkitScope::overlay("O");
    Journal journal;
    RecordingListener listener { "L", journal };
};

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
    gui_elements::ScrollEvent e;
    e.id = gui_elements::SE_SCROLLED;
    e.value = 9000;
    e.page = 5;
    e.range = 10000;
    l->scrollPerformed(&e);
    EXPECT_EQ(l->getTopIndex(), 9000);
    EXPECT_EQ(l->getRows()[0]->getCaption(), u"item 9000");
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
    clickRow(l, 0);
    EXPECT_EQ(journal, (Journal { "L:1001", "L:1001" }));
    EXPECT_FALSE(l->isSelected(2));
    EXPECT_TRUE(l->isSelected(0));
    // Rows are refreshed with a null notice after each pass.
    journal.clear();
    l->_update();
    EXPECT_EQ(journal, (Journal { "L:null" }));
}

TEST_F(ListBoxTest, ItemEditsFollowTheirRules)
{
    CListBoxGuiElement* l = makeList(3);
    EXPECT_EQ(l->insertItem(u"first", 0, u""), 3);
    EXPECT_EQ(l->getItemCaption(0), u"first");
    l->setSelectedIndex(2);
    l->insertItem(u"second", 0, u"");
    EXPECT_TRUE(l->isSelected(3));
    l->removeItem(0);
    EXPECT_TRUE(l->isSelected(2));
    EXPECT_EQ(l->getItemCount(), 4);
    EXPECT_EQ(l->getItemCaption(7), u"");
    EXPECT_EQ(l->getItemData(7), 0u);
    l->setItemData(1, 42);
    EXPECT_EQ(l->getItemData(1), 42u);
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
    CListBoxGuiElement* l = makeList(10, 0.0f);
    EXPECT_TRUE(l->getRows().empty());
    l->setDimensions(200, 60);
    l->_update();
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
    EXPECT_EQ(c->getListField()->getName(), "Combo/listField");
    EXPECT_FALSE(c->isListOpen());
    // An empty list stays closed.
    gui_elements::MouseEvent press = testing_support::mouseEvent(gui_elements::ME_PRESSED, 0.0f, 0.0f);
    press.source = c->getExpandButton()->asPositionTarget();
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
    EXPECT_FLOAT_EQ(c->getListField()->getHeight(), 40.0f);
    EXPECT_FLOAT_EQ(c->getListField()->getTop(), 20.0f);
    c->getListField()->_update();
    journal.clear();
    clickRow(c->getListField(), 1);
    EXPECT_FALSE(c->isListOpen());
    EXPECT_EQ(c->getSelectedIndex(), 1);
    EXPECT_EQ(c->getTextField()->getCaption(), u"two");
    EXPECT_EQ(journal, (Journal { "L:1001" }));
    // Losing the focus closes an open list.
    c->mousePressed(&press);
    ASSERT_TRUE(c->isListOpen());
    c->onKeyFocus(true);
    EXPECT_FALSE(c->isListOpen());
    c->setSelectedIndex(0);
    EXPECT_EQ(c->getTextField()->getCaption(), u"one");
}

} // namespace
