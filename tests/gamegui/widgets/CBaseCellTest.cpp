/*
 * Tests the table cell classes built from a template container. A base cell copies the template
 * under a name made from its own address, puts the copy on a parent and switches between a lit and
 * a normal material. Text and picture-and-text cells look up the template's children by name and
 * lay them out when resized, while a picture cell centres its picture on request. Each test builds
 * cells on the fixture's "Table" panel and reads the resulting geometry back from the toolkit
 * elements.
 */
#include "gamegui/widgets/CBaseCell.h"

#include "foundation/log/Log.h"
#include "gui_elements/containers/GuiContainer.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using gui_elements::ElementMap;
using gui_elements::GuiElement;
using testing_support::GuiToolkitScope;

namespace {

// A cell template "Cell" with a picture child "Pic" (20 x 40) and a text child "Text".
class CellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both materials exist so that setHighlighted can switch between them and getMaterialName
        // can report the switch.
        GuiToolkitScope::materials()->create("Normal");
        GuiToolkitScope::materials()->create("Lit");
        auto* cellTemplate = static_cast<gui_elements::GuiContainer*>(
            elements()->createAndRegisterElement("Cell", "BorderPanel", ElementMap::Templates));
        // A template owns the children it is given.
        cellTemplate->setFlag(gui_elements::GEF_TEMPLATE, true);
        GuiElement* picture = elements()->createElement("Panel", "Pic");
        picture->setMetricsMode(gui_elements::GMM_PIXELS);
        picture->setDimensions(20.0f, 40.0f);
        cellTemplate->addChild(picture);
        cellTemplate->addChild(elements()->createElement("TextArea", "Text"));
        parent = GuiToolkitScope::panel("Table");
    }
    static gui_elements::GuiManager* elements() { return GuiToolkitScope::elements(); }
    // Follows the naming rule the cells use, so a test can predict an element's registered name
    // from the cell object's address.
    static std::string nameOf(const void* cell)
    {
        return "Cell" + std::to_string(reinterpret_cast<uintptr_t>(cell));
    }

    GuiToolkitScope gui;
    gui_elements::PanelGuiElement* parent = nullptr;
};

TEST_F(CellTest, ACellIsNamedAfterItsTemplateAndAddressAndStartsAt100By25)
{
    GuiElement* element = nullptr;
    {
        CBaseCell cell("Cell", parent, "Lit", "Normal");
        element = cell.getElement();
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getName(), nameOf(&cell));
        EXPECT_EQ(elements()->findElement(nameOf(&cell)), element);
        EXPECT_EQ(element->getTypeName(), "BorderPanel");
        EXPECT_EQ(element->getParent(), parent);
        EXPECT_EQ(element->getMetricsMode(), gui_elements::GMM_PIXELS);
        EXPECT_FLOAT_EQ(element->getWidth(), 100.0f);
        EXPECT_FLOAT_EQ(element->getHeight(), 25.0f);
        EXPECT_FLOAT_EQ(element->getLeft(), 100.0f);
        EXPECT_FLOAT_EQ(element->getTop(), 100.0f);
        EXPECT_TRUE(element->isEventTransparent());
        cell.setHighlighted(true);
        EXPECT_EQ(element->getMaterialName(), "Lit");
        cell.setHighlighted(false);
        EXPECT_EQ(element->getMaterialName(), "Normal");
        cell.setToolTip(u"tip");
        EXPECT_EQ(element->getToolTip(), u"tip");
    }
    // Leaving the scope destroyed the cell, and the test expects its element to have left the
    // parent with it.
    EXPECT_EQ(parent->getChildCount(), 0u);
}

TEST_F(CellTest, TextIsInsetSevenPixels)
{
    CTextCell cell("Cell", parent, "Lit", "Normal", "Text");
    ASSERT_NE(cell.getText(), nullptr);
    EXPECT_EQ(cell.getText()->getName(), nameOf(&cell) + "/Text");
    cell.setPosition(10.0f, 20.0f);
    cell.setSize(150.0f, 30.0f);
    EXPECT_FLOAT_EQ(cell.getElement()->getLeft(), 10.0f);
    EXPECT_FLOAT_EQ(cell.getText()->getLeft(), 7.0f);
    EXPECT_FLOAT_EQ(cell.getText()->getTop(), 0.0f);
    // The text is inset 7 pixels on the left only: 150 - 7 = 143 wide, and the full 30 high at top
    // 0.
    EXPECT_FLOAT_EQ(cell.getText()->getWidth(), 143.0f);
    EXPECT_FLOAT_EQ(cell.getText()->getHeight(), 30.0f);
}

TEST_F(CellTest, PicturesAreCentredAndPutBesideTheText)
{
    CPicCell picture("Cell", parent, "Lit", "Normal", "Pic");
    picture.setSize(100.0f, 60.0f);
    picture.centrePicture();
    // Centring the 20 x 40 picture in 100 x 60 gives left (100 - 20) / 2 = 40 and top (60 - 40) /
    // 2 = 10.
    EXPECT_FLOAT_EQ(picture.getPicture()->getLeft(), 40.0f);
    EXPECT_FLOAT_EQ(picture.getPicture()->getTop(), 10.0f);
    picture.setSize(10.0f, 30.0f);
    picture.centrePicture();
    // In a cell narrower than the picture the centred offset would be (10 - 20) / 2 = -5; it is
    // expected to stop at 0.
    EXPECT_FLOAT_EQ(picture.getPicture()->getLeft(), 0.0f);

    CPicTextCell both("Cell", parent, "Lit", "Normal", "Pic", "Text");
    both.setSize(200.0f, 60.0f);
    EXPECT_FLOAT_EQ(both.getPicture()->getLeft(), 7.0f);
    EXPECT_FLOAT_EQ(both.getPicture()->getTop(), 10.0f);
    // The text starts after an inset, the picture and a second inset: 7 + 20 + 7 = 34, which
    // leaves 200 - 34 = 166.
    EXPECT_FLOAT_EQ(both.getText()->getLeft(), 34.0f);
    EXPECT_FLOAT_EQ(both.getText()->getWidth(), 166.0f);
    // Lower than its picture: the picture sits at the top.
    both.setSize(200.0f, 30.0f);
    EXPECT_FLOAT_EQ(both.getPicture()->getTop(), 0.0f);
}

TEST_F(CellTest, AMissingChildIsLoggedAndLeftOut)
{
    QCC::LogCapture log;
    CPicTextCell cell("Cell", parent, "Lit", "Normal", "NoPicture", "Text");
    EXPECT_EQ(cell.getPicture(), nullptr);
    EXPECT_TRUE(log.contains("has no child \"NoPicture\""));
    cell.setSize(120.0f, 30.0f);
    // Without a picture the text still skips both insets: 7 + 7 = 14.
    EXPECT_FLOAT_EQ(cell.getText()->getLeft(), 14.0f);

    CBaseCell noTemplate("NoSuchTemplate", parent, "Lit", "Normal");
    EXPECT_EQ(noTemplate.getElement(), nullptr);
    // A cell whose template is unknown has no element, yet these calls must still return without
    // touching anything.
    noTemplate.setSize(1.0f, 1.0f);
    noTemplate.show();
    CTextCell noText("NoSuchTemplate", parent, "Lit", "Normal", "Text");
    noText.setPosition(1.0f, 2.0f);
}

} // namespace
