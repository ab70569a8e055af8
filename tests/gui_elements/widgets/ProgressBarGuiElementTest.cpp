/*
 * Tests the progress bar widget through the toolkit scope. SetUp registers a fill panel template
 * and a label text-area template, both in pixels with material "Fill". makeBar places a 204 x 24
 * bar named "Bar" on overlay "O". The tests cover the parameter defaults and dictionary order, how
 * setProgress clamps, adds and refuses NaN, and where the progress part sits on horizontal and
 * vertical bars. They also cover how d_position text is read, and how the text and progress parts
 * are built from those templates, stacked, hidden, replaced, destroyed and given event
 * transparency.
 */
#include "gui_elements/widgets/ProgressBarGuiElement.h"

#include "foundation/log/Log.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using gui_elements::ElementMap;
using gui_elements::GuiElement;
using gui_elements::ProgressBarGuiElement;
using testing_support::GuiToolkitScope;

namespace {

class ProgressBarTest : public ::testing::Test {
protected:
    // The templates must be registered before any test names them in progress_element or
    // text_element. "NoSuchTemplate" is the one name that is never registered.
    void SetUp() override
    {
        // The material is created before the two templates are given it by name.
        GuiToolkitScope::materials()->create("Fill");
        GuiElement* fill = GuiToolkitScope::elements()->createAndRegisterElement(
            "FillTpl", "Panel", ElementMap::Templates);
        fill->setParameter("metrics_mode", "pixels");
        fill->setMaterialName("Fill");
        GuiElement* label = GuiToolkitScope::elements()->createAndRegisterElement(
            "LabelTpl", "TextArea", ElementMap::Templates);
        label->setParameter("metrics_mode", "pixels");
        label->setMaterialName("Fill");
    }

    // A 204 x 24 pixel bar: with the default margins of 2 its inside is 200 x 20.
    ProgressBarGuiElement* makeBar(const char* name = "Bar")
    {
        // The cast assumes the "ProgressBar" type name makes a ProgressBarGuiElement, which the
        // first test checks through getTypeName.
        auto* b = static_cast<ProgressBarGuiElement*>(GuiToolkitScope::elements()->createAndRegisterElement(
            name, "ProgressBar", ElementMap::Instances));
        // Pixel metrics make the sizes set here, and every expected width, height and offset in
        // the tests, whole pixels.
        b->setParameter("metrics_mode", "pixels");
        b->setPosition(10, 10);
        b->setDimensions(204, 24);
        overlay->add2D(b);
        return b;
    }

    // Members are built in declaration order, so the toolkit scope exists before the overlay's
    // initializer calls GuiToolkitScope::overlay.
    GuiToolkitScope gui { 1000, 500 };
    gui_elements::Overlay* overlay = GuiToolkitScope::overlay("O");
};

TEST_F(ProgressBarTest, TypeDictionaryAndParameters)
{
    ProgressBarGuiElement* b = makeBar();
    EXPECT_EQ(b->getTypeName(), "ProgressBar");
    EXPECT_EQ(b->getParamDictionaryName(), "ProgressBarGuiElement");
    EXPECT_EQ(b->getParameter("horizontal"), "true");
    EXPECT_EQ(b->getParameter("d_position"), "2 2");
    EXPECT_EQ(b->getParameter("text_element"), "");
    // A fresh bar reports these defaults: horizontal, a 2 2 margin, and no text template.
    EXPECT_EQ(b->getParameter("border_size"), "0 0 0 0") << "the border panel's parameters come first";
    // The bar's own four parameters must be the last four dictionary entries, in this exact order.
    // ASSERT_GE keeps the index arithmetic from underflowing on a shorter list.
    const auto& definitions = b->getParamDictionary()->getParameters();
    ASSERT_GE(definitions.size(), 4u);
    const char* const ours[] = { "text_element", "progress_element", "d_position", "horizontal" };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(definitions[definitions.size() - 4 + i].name, ours[i]);
    }
}

// Without allowFull a result is capped at 0.95, so both 1.0 and 0.96 read back as 0.95. Added
// values are clamped too: 0.5 - 0.8 gives 0, and 0.9 + 0.5 with allowFull gives 1. Infinities
// clamp to 0 or 1. A NaN value leaves the earlier 0.4 unchanged, whether it is set or added.
TEST_F(ProgressBarTest, FractionsAreClampedAndKeptShortOfFullUnlessAllowed)
{
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct {
        float start;
        float value;
        bool add;
        bool allowFull;
        float expected;
    } cases[] = {
        { 0.0f, 1.0f, false, false, 0.95f },
        { 0.0f, 1.0f, false, true, 1.0f },
        { 0.0f, 0.96f, false, false, 0.95f },
        { 0.0f, 0.95f, false, false, 0.95f },
        { 0.3f, 0.3f, true, false, 0.6f },
        { 0.5f, -0.2f, false, false, 0.0f },
        { 0.5f, -0.8f, true, false, 0.0f },
        { 0.9f, 0.5f, true, true, 1.0f },
        { 0.4f, 7.0f, false, true, 1.0f },
        { 0.4f, kInf, false, true, 1.0f },
        { 0.4f, -kInf, true, true, 0.0f },
        { 0.4f, kNaN, false, true, 0.4f },
        { 0.4f, kNaN, true, true, 0.4f },
    };
    for (const auto& c : cases) {
        ProgressBarGuiElement* b = makeBar();
        // The start is set with allowFull true, so a start such as 0.9 is stored as given instead
        // of being capped at 0.95.
        b->setProgress(c.start, false, true);
        b->setProgress(c.value, c.add, c.allowFull);
        EXPECT_FLOAT_EQ(b->getProgress(), c.expected)
            << "from " << c.start << " value " << c.value << " add " << c.add << " full " << c.allowFull;
        // Each bar is destroyed at the end of its case, because the next makeBar reuses the name
        // "Bar".
        GuiToolkitScope::elements()->destroyElement(b->getName(), ElementMap::Instances);
    }
}

TEST_F(ProgressBarTest, NaNIsRefusedWithAWarning)
{
    ProgressBarGuiElement* b = makeBar();
    b->setProgress(0.5f, false, false);
    // The capture begins after the valid 0.5 call, so only the NaN call's output is searched. The
    // warning must quote the bar's name.
    QCC::LogCapture log;
    b->setProgress(std::nanf(""), false, false);
    EXPECT_FLOAT_EQ(b->getProgress(), 0.5f);
    EXPECT_TRUE(log.contains("progress bar \"Bar\"", "WARNING"));
}

TEST_F(ProgressBarTest, HorizontalPartGrowsRightFromTheLeftMargin)
{
    ProgressBarGuiElement* b = makeBar();
    b->setParameter("progress_element", "FillTpl");
    // The part is a child of the bar, named as the bar's name plus "/ProgressPart".
    GuiElement* part = b->getProgressPart();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getName(), "Bar/ProgressPart");
    EXPECT_EQ(part->getParent(), b);
    EXPECT_FLOAT_EQ(part->getWidth(), 0.0f);
    b->setProgress(0.25f, false, false);
    // 0.25 of the 200-pixel inside is 50. The height is 24 minus two margins of 2, which is 20,
    // and the part sits at the 2-pixel margin.
    EXPECT_FLOAT_EQ(part->getWidth(), 50.0f);
    EXPECT_FLOAT_EQ(part->getHeight(), 20.0f);
    EXPECT_FLOAT_EQ(part->getLeft(), 2.0f);
    EXPECT_FLOAT_EQ(part->getTop(), 2.0f);

    // A resize alone leaves the part as it was; updateProgress follows the new size.
    b->setDimensions(404, 24);
    EXPECT_FLOAT_EQ(part->getWidth(), 50.0f);
    // After the resize the inside is 404 - 4 = 400 pixels wide, so 0.25 gives 100.
    b->updateProgress();
    EXPECT_FLOAT_EQ(part->getWidth(), 100.0f);
}

// With d_position "4 2", the 24 x 104 bar has an inside of 16 x 100, so 0.5 gives a height of 50.
// The part hangs from the bottom margin: 104 - 2 - 50 = 52. The progress template is set last,
// after the orientation and margins.
TEST_F(ProgressBarTest, VerticalPartGrowsUpFromTheBottomMargin)
{
    ProgressBarGuiElement* b = makeBar();
    b->setDimensions(24, 104);
    b->setParameter("horizontal", "false");
    b->setParameter("d_position", "4 2");
    b->setParameter("progress_element", "FillTpl");
    b->setProgress(0.5f, false, false);
    GuiElement* part = b->getProgressPart();
    ASSERT_NE(part, nullptr);
    EXPECT_FLOAT_EQ(part->getWidth(), 16.0f);
    EXPECT_FLOAT_EQ(part->getHeight(), 50.0f);
    EXPECT_FLOAT_EQ(part->getLeft(), 4.0f);
    EXPECT_FLOAT_EQ(part->getTop(), 104.0f - 2.0f - 50.0f);
}

// A missing second number is read as 2, extra spaces are skipped, and empty text reads back as "2
// 2".
TEST_F(ProgressBarTest, MarginTextFillsMissingNumbersWithTwo)
{
    const struct {
        const char* text;
        const char* read;
    } cases[] = {
        { "5", "5 2" },
        { "5 7", "5 7" },
        { "  3   4  ", "3 4" },
        { "", "2 2" },
    };
    for (const auto& c : cases) {
        ProgressBarGuiElement* b = makeBar();
        b->setParameter("d_position", c.text);
        EXPECT_EQ(b->getParameter("d_position"), c.read) << '"' << c.text << '"';
        GuiToolkitScope::elements()->destroyElement(b->getName(), ElementMap::Instances);
    }
}

// The label covers the whole 204 x 24 bar, not the margin-reduced inside. Its material is cleared
// even though the template has "Fill". setText sets its caption.
TEST_F(ProgressBarTest, TextPartIsSizedCaptionedAndInFront)
{
    ProgressBarGuiElement* b = makeBar();
    b->setParameter("text_element", "LabelTpl");
    GuiElement* text = b->getTextPart();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getName(), "Bar/TextPart");
    EXPECT_EQ(text->getMaterialName(), "");
    b->setText(u"Loading");
    EXPECT_EQ(text->getCaption(), u"Loading");
    EXPECT_FLOAT_EQ(text->getWidth(), 204.0f);
    EXPECT_FLOAT_EQ(text->getHeight(), 24.0f);

    // A progress part made later goes behind the label.
    b->setParameter("progress_element", "FillTpl");
    EXPECT_EQ(b->getChildAt(0), text);
    EXPECT_EQ(b->getChildAt(1), b->getProgressPart());
}

// Once the label has been hidden on a vertical bar, turning the bar horizontal again does not show
// it.
TEST_F(ProgressBarTest, TextOnAVerticalBarIsHiddenAndStaysHidden)
{
    ProgressBarGuiElement* b = makeBar();
    b->setParameter("horizontal", "false");
    b->setParameter("text_element", "LabelTpl");
    ASSERT_NE(b->getTextPart(), nullptr);
    EXPECT_FALSE(b->getTextPart()->isVisible());
    b->setParameter("horizontal", "true");
    EXPECT_FALSE(b->getTextPart()->isVisible());
}

// setText with no text part, and an empty template name, leave everything as it was: the old
// template and part remain. Setting the same template again replaces the part, so one child
// remains. An unknown template removes the part and leaves no children, and setProgress still runs
// without a part. destroyChildren clears both part pointers and unregisters the instance name.
TEST_F(ProgressBarTest, TemplatesReplaceTheirPartsAndEmptyNamesChangeNothing)
{
    ProgressBarGuiElement* b = makeBar();
    b->setText(u"no part: nothing happens");
    b->setParameter("progress_element", "FillTpl");
    b->setParameter("progress_element", "");
    EXPECT_EQ(b->getProgressTemplate(), "FillTpl");
    ASSERT_NE(b->getProgressPart(), nullptr);
    b->setParameter("progress_element", "FillTpl");
    EXPECT_EQ(b->getChildCount(), 1u) << "the old part is destroyed";
    b->setParameter("progress_element", "NoSuchTemplate");
    EXPECT_EQ(b->getProgressPart(), nullptr);
    EXPECT_EQ(b->getChildCount(), 0u);
    b->setProgress(0.5f, false, false);

    b->setParameter("progress_element", "FillTpl");
    b->setParameter("text_element", "LabelTpl");
    b->destroyChildren();
    EXPECT_EQ(b->getProgressPart(), nullptr);
    EXPECT_EQ(b->getTextPart(), nullptr);
    EXPECT_EQ(GuiToolkitScope::elements()->findElement(ElementMap::Instances, "Bar/ProgressPart"), nullptr);
}

// The flag is set before the part exists, so the part takes it from the bar when it is created.
TEST_F(ProgressBarTest, ProgressPartCopiesEventTransparency)
{
    ProgressBarGuiElement* b = makeBar();
    b->setFlag(gui_elements::GEF_EVENT_TRANSPARENT, true);
    b->setParameter("progress_element", "FillTpl");
    ASSERT_NE(b->getProgressPart(), nullptr);
    EXPECT_TRUE(b->getProgressPart()->isEventTransparent());
}

} // namespace
