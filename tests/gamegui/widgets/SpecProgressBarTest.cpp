/*
 * Tests the progress bar that shows a value by cutting a named element's width and the right edge
 * of its material's texture window by the same fraction. When a bar is made it records the
 * element's geometry and the material's window, and when it is destroyed it puts both back. A bar
 * given its own material name sets that material on the element and works on it, leaving the
 * shared one unchanged.
 */
#include "gamegui/widgets/SpecProgressBar.h"

#include "foundation/log/Log.h"
#include "gui_elements/elements/GuiElement.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using gui_elements::GuiElement;
using testing_support::GuiToolkitScope;

namespace {

class BarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui_elements::Material* fill = GuiToolkitScope::materials()->create("Fill");
        // The texture window has left 0.2, right 0.6 and bottom 0.9; the cases below move only its
        // right edge.
        fill->getFirstPass()->createTextureUnit()->setTextureRect({ 0.2f, 0.1f, 0.6f, 0.9f });
        GuiToolkitScope::materials()->create("Other")->getFirstPass()->createTextureUnit();
        bar = GuiToolkitScope::panel("Bar");
        bar->setMetricsMode(gui_elements::GMM_PIXELS);
        bar->setDimensions(200.0f, 20.0f);
    }
    static gui_elements::TextureRect window(const std::string& material)
    {
        return GuiToolkitScope::materials()->getMaterial(material)->getFirstTextureUnit()->getTextureRect();
    }

    GuiToolkitScope gui;
    GuiElement* bar = nullptr;
};

struct ValueCase {
    float percent;
    float width;
    float right;
};

TEST_F(BarTest, TheValueCutsTheElementAndItsTextureTogether)
{
    // Each case gives width = 200 * percent / 100 and right = 0.2 + 0.4 * percent / 100, with the
    // percent held between 0 and 100, so 150 gives 200 and 0.6, and -5 gives 0 and 0.2.
    const ValueCase cases[] = {
        { 50.0f, 100.0f, 0.4f },
        { 150.0f, 200.0f, 0.6f },
        { -5.0f, 0.0f, 0.2f },
        { 25.0f, 50.0f, 0.3f },
    };
    {
        SpecProgressBar progress("Fill", "Bar");
        EXPECT_TRUE(progress.isHorizontal());
        for (const ValueCase& c : cases) {
            progress.setValue(c.percent);
            EXPECT_FLOAT_EQ(bar->getWidth(), c.width) << c.percent;
            EXPECT_FLOAT_EQ(window("Fill").right, c.right) << c.percent;
            EXPECT_FLOAT_EQ(window("Fill").left, 0.2f);
            EXPECT_FLOAT_EQ(window("Fill").bottom, 0.9f);
        }
        EXPECT_TRUE(bar->testFlag(gui_elements::GEF_GEOMETRY_DIRTY));
    }
    // Gone, the bar gives everything back.
    EXPECT_FLOAT_EQ(bar->getWidth(), 200.0f);
    EXPECT_FLOAT_EQ(window("Fill").right, 0.6f);
}

TEST_F(BarTest, AnOwnMaterialLeavesTheSharedOneAlone)
{
    SpecProgressBar progress("Fill", "Bar", "BarFill");
    EXPECT_EQ(bar->getMaterialName(), "BarFill");
    progress.setValue(50.0f);
    EXPECT_FLOAT_EQ(window("BarFill").right, 0.4f);
    EXPECT_FLOAT_EQ(window("Fill").right, 0.6f);
    // Switching material: the old one gets its window back, the new one takes it.
    progress.setMaterial("Other");
    EXPECT_FLOAT_EQ(window("BarFill").right, 0.6f);
    EXPECT_FLOAT_EQ(window("Other").left, 0.2f);
}

TEST_F(BarTest, PlacedBarsAndThermometersRestoreTheirElement)
{
    {
        // This overload takes the element name first and the material second, then left, top,
        // width and height in pixels.
        SpecProgressBar placed("Bar", "Fill", 10, 20, 300, 16);
        EXPECT_FLOAT_EQ(bar->getLeft(), 10.0f);
        EXPECT_FLOAT_EQ(placed.getFullWidth(), 300.0f);
        placed.setValue(10.0f);
        EXPECT_FLOAT_EQ(bar->getWidth(), 30.0f);
    }
    // The width given back is the one the bar placed, 300, not the fixture's 200.
    EXPECT_FLOAT_EQ(bar->getWidth(), 300.0f);
    {
        ThermometerBar thermometer("Bar");
        // The bottom is the top plus the height: 20 + 16 = 36.
        EXPECT_FLOAT_EQ(thermometer.getBottom(), 36.0f);
        bar->setPosition(1.0f, 2.0f);
        bar->setDimensions(3.0f, 4.0f);
    }
    EXPECT_FLOAT_EQ(bar->getLeft(), 10.0f);
    EXPECT_FLOAT_EQ(bar->getTop(), 20.0f);
    EXPECT_FLOAT_EQ(bar->getHeight(), 16.0f);
}

TEST_F(BarTest, AMissingElementIsLoggedAndTheBarDoesNothing)
{
    QCC::LogCapture log;
    SpecProgressBar missing("Fill", "Nowhere");
    missing.setValue(50.0f);
    missing.setMaterial("Other");
    ThermometerBar thermometer("Nowhere");
    EXPECT_TRUE(log.contains("no element \"Nowhere\""));
    EXPECT_FLOAT_EQ(window("Fill").right, 0.6f);
}

} // namespace
