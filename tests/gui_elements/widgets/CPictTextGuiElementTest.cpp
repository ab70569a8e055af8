/*
 * Tests for an element that lays out a text part and a picture part, each made from a named
 * template. Each test makes an element, sets parameters or templates on it, and checks how the
 * parts are placed. It also checks how the caption, colour and material reach the parts, and that
 * listeners added to the element reach each part. Parts can be replaced after listeners or a
 * material have been set, and the tests check that the new parts receive them.
 */
#include "gui_elements/widgets/CPictTextGuiElement.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using gui_elements::CPictTextGuiElement;
using gui_elements::GuiElement;
using testing_support::GuiToolkitScope;
using testing_support::Journal;
using testing_support::RecordingListener;

namespace {

// An element of 100 x 20 pixels with a text part and a picture part.
const char* const kPictTextTemplates = R"(
template container TextArea(PtText)
{
    metrics_mode pixels
    height 20
}
template container Panel(PtPicture)
{
    metrics_mode pixels
}
template container PictText(Pt)
{
    metrics_mode pixels
    width 100
    height 20
    text_element PtText
    picture_element PtPicture
}
template container PictText(PtTextOnly)
{
    metrics_mode pixels
    width 100
    height 20
    text_element PtText Two words
}
)";

// Parses the PictText templates once per test; each test then makes its elements from them by
// name.
class PictTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiToolkitScope::overlays()->parseScript(
            kPictTextTemplates, std::char_traits<char>::length(kPictTextTemplates), "pt.overlay");
    }
    CPictTextGuiElement* make(const std::string& templateName, const std::string& name)
    {
        auto* element = static_cast<CPictTextGuiElement*>(
            GuiToolkitScope::elements()->createElementFromTemplate(templateName, "", name, false));
        if (element != nullptr) {
            // Unlike the multi-string fixture, make does not call _update, so tests that read
            // layout call it after setting their parameters.
            overlay->add2D(element);
        }
        return element;
    }

    Journal journal;
    // The journal is declared before the listener, so it exists when the listener is built with a
    // reference to it.
    RecordingListener listener { "L", journal };
    GuiToolkitScope gui { 1000, 500 };
    gui_elements::Overlay* overlay = GuiToolkitScope::overlay("O");
};

// One layout case: parameters to set, then the expected picture rectangle and the text part's left
// edge and width, all in pixels.
struct Placement {
    const char* what;
    std::vector<std::pair<const char*, const char*>> parameters;
    float pictureLeft, pictureTop, pictureWidth, pictureHeight;
    float textLeft, textWidth;
};

TEST_F(PictTextTest, ThePictureRectangleAndTheModePlaceBothParts)
{
    // Worked numbers in a 100-pixel element: a picture 20 wide leaves the text 20 to 100, width
    // 80. A picture at 5 of width 20 ends at 25, leaving 75. In mode 2, a picture 32 wide sits at
    // 100 - 32 = 68. In mode 1 the text spans all 100 from 0.
    const Placement cases[] = {
        { "nothing given: the picture fills, the text is squeezed to the right edge", {}, 0, 0, 100, 20, 100,
            0 },
        { "a width: the text beside the picture", { { "picture_width", "20" } }, 0, 0, 20, 20, 20, 80 },
        { "a whole rectangle",
            { { "picture_left", "5" }, { "picture_top", "2" }, { "picture_width", "20" },
                { "picture_height", "16" } },
            5, 2, 20, 16, 25, 75 },
        { "mode 1: the text over the picture", { { "picture_mode", "1" }, { "picture_width", "20" } }, 0, 0,
            20, 20, 0, 100 },
        { "mode 2: the picture at the right edge", { { "picture_mode", "2" }, { "picture_width", "32" } }, 68,
            0, 32, 20, 0, 100 },
    };
    int n = 0;
    for (const Placement& c : cases) {
        // Each case gets its own name, Pt0 to Pt4, because every call to make registers a new
        // element.
        CPictTextGuiElement* element = make("Pt", "Pt" + std::to_string(n++));
        ASSERT_NE(element, nullptr);
        for (const auto& [name, value] : c.parameters) {
            element->setParameter(name, value);
        }
        // Layout is run after all parameters are set, so the rectangle reflects the whole case.
        element->_update();
        GuiElement* picture = element->getPicturePart();
        GuiElement* text = element->getTextPart();
        ASSERT_TRUE(picture != nullptr && text != nullptr) << c.what;
        EXPECT_FLOAT_EQ(picture->getLeft(), c.pictureLeft) << c.what;
        EXPECT_FLOAT_EQ(picture->getTop(), c.pictureTop) << c.what;
        EXPECT_FLOAT_EQ(picture->getWidth(), c.pictureWidth) << c.what;
        EXPECT_FLOAT_EQ(picture->getHeight(), c.pictureHeight) << c.what;
        EXPECT_FLOAT_EQ(text->getLeft(), c.textLeft) << c.what;
        EXPECT_FLOAT_EQ(text->getWidth(), c.textWidth) << c.what;
        // Every case expects the text part to keep the element's full 20-pixel height.
        EXPECT_FLOAT_EQ(text->getHeight(), 20.0f) << c.what;
    }
}

TEST_F(PictTextTest, CaptionColourAndMaterialPassToTheParts)
{
    CPictTextGuiElement* element = make("PtTextOnly", "Label");
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->getTextPart(), nullptr);
    EXPECT_EQ(element->getTextPart()->getName(), "Label/TextPart");
    EXPECT_EQ(element->getCaption(), u"Two words");
    // The text_element value holds the template name and the caption as one string; the words
    // after the name become the caption.
    EXPECT_EQ(element->getParameter("text_element"), "PtText Two words");

    // The material waits for a picture part and goes to it when it comes.
    element->setParameter("picture_material", "flag");
    EXPECT_EQ(element->getParameter("picture_material"), "flag");
    element->setPictureTemplate("PtPicture");
    ASSERT_NE(element->getPicturePart(), nullptr);
    EXPECT_EQ(element->getPicturePart()->getMaterialName(), "flag");
    // The text lies in front of the picture made after it.
    EXPECT_EQ(element->getChildIterator().front(), element->getTextPart());

    const Color red { 1.0f, 0.0f, 0.0f, 1.0f };
    element->setColour(red);
    // Full red with alpha 1 packs to 0xFFFF0000, so the colour reached the text part unchanged.
    EXPECT_EQ(colorToARGB(element->getTextPart()->getColour()), 0xFFFF0000u);
    element->setCaption(u"New");
    EXPECT_EQ(element->getTextPart()->getCaption(), u"New");

    // Without a text part the element keeps its own caption and colour.
    element->setTextTemplate("");
    EXPECT_EQ(element->getTextPart(), nullptr);
    element->setCaption(u"ignored");
    EXPECT_EQ(element->getCaption(), u"");
    EXPECT_EQ(colorToARGB(element->getColour()), 0xFFFF0000u);
}

TEST_F(PictTextTest, ListenersReachThePartsMadeBeforeAndAfterThem)
{
    CPictTextGuiElement* element = make("Pt", "Flag");
    ASSERT_NE(element, nullptr);
    // Listeners added to the element are passed to both parts that already exist.
    element->addMouseListener(&listener);
    element->addActionListener(&listener);
    EXPECT_NE(element->getTextPart()->getMouseListener(), nullptr);
    EXPECT_NE(element->getPicturePart()->getActionListener(), nullptr);

    // A new picture part gets them too; the old one is gone with its listeners.
    element->setPictureTemplate("PtPicture");
    GuiElement* picture = element->getPicturePart();
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture->getMouseListener(), nullptr);
    EXPECT_NE(picture->getActionListener(), nullptr);

    gui_elements::MouseEvent click = testing_support::mouseEvent(gui_elements::ME_CLICKED, 0.0f, 0.0f);
    click.source = picture->asPositionTarget();
    // A click on the picture part reaches the recording listener once, as one journal entry.
    picture->processEvent(&click);
    EXPECT_EQ(journal, (Journal { "L:500" }));

    // Removal clears the listeners from both parts and from the element itself.
    element->removeMouseListener(&listener);
    element->removeActionListener(&listener);
    EXPECT_EQ(element->getTextPart()->getMouseListener(), nullptr);
    EXPECT_EQ(picture->getMouseListener(), nullptr);
    EXPECT_EQ(picture->getActionListener(), nullptr);
    EXPECT_EQ(element->getMouseListener(), nullptr);
}

} // namespace
