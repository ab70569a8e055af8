/*
 * Exercises the base GUI element through test elements and panels, inside a scope that supplies a
 * 1000 x 500 viewport, element and material registries and an overlay manager. The tests cover
 * default state, rounding to whole pixels, switching between relative and pixel metrics, alignment
 * against a parent, hit testing with a contain radius, event filtering by state, sounds, word
 * parameters, visibility, materials, translation, blinking and texture animation. Most tests drive
 * an element through setParameter and read it back with getParameter, so the string tables on both
 * sides must agree. Tests that move time set a manual clock before each update call.
 */
#include "gui_elements/elements/GuiElement.h"

#include "foundation/text/StringUtils.h"
#include "gui_elements/GuiTypes.h"
#include "gui_elements/containers/PanelGuiElement.h"
#include "gui_elements/events/EventTargets.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace gui_elements;
using testing_support::GuiToolkitScope;
using testing_support::Journal;
using testing_support::ManualGuiClock;
using testing_support::mouseEvent;
using testing_support::RecordingListener;
using testing_support::TestElement;

namespace {

// Each test gets a fresh toolkit scope, so registered elements and materials do not carry over
// between tests.
class GuiElementTest : public ::testing::Test {
protected:
    // 1000 x 500 pixels.
    GuiToolkitScope gui;
};

// Records sound names instead of playing them, so a test can compare the exact order and count of
// requests.
class FakeSoundPlayer : public gui_types::MediaCenter {
public:
    int32_t playGuiSound(const std::string& name, bool, float) override
    {
        played.push_back(name);
        // The returned handle is never inspected by these tests.
        return 1;
    }
    std::vector<std::string> played;
};

class FakeTranslator : public gui_types::StringInterface {
public:
    // Only the key IDS_Hi has a translation; any other key comes back unchanged, so an
    // untranslated text stays visible as its own key.
    WString getTextW(const WString& key) override { return key == u"IDS_Hi" ? u"Hello" : key; }
    WString getText(const std::string& key) override { return getTextW(stringToWide(key)); }
};

} // namespace

TEST_F(GuiElementTest, NewElementHasTheDocumentedDefaults)
{
    TestElement e("e");
    // The whole flag word is compared at once, so adding or removing any default flag breaks this
    // line.
    EXPECT_EQ(e.getFlags(), 0x7Eu);
    EXPECT_EQ(e.getTypeName(), "BasGuieElement");
    const Color c = e.getColour();
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 1.0f);
    EXPECT_EQ(c.b, 1.0f);
    EXPECT_EQ(c.a, 1.0f);
    // A negative radius is the default; the contain-radius test below shows that radius 0 also
    // leaves plain rectangle hit testing.
    EXPECT_EQ(e.getContainRadius(), -1.0f);
    EXPECT_EQ(e.getToolTipType(), 0);
    EXPECT_EQ(e.getRelativeLeft(), 0.0f);
    EXPECT_EQ(e.getPixelWidth(), 0.0f);
    EXPECT_EQ(e.getMetricsMode(), GMM_RELATIVE);
    // The base class creates no dictionary.
    EXPECT_EQ(e.getParamDictionary(), nullptr);
    // Without a dictionary, even a common name such as left is refused.
    EXPECT_FALSE(e.setParameter("left", "1"));
}

// The result wraps modulo 65536 into the signed 16-bit range: 40000 - 65536 = -25536, 32768
// becomes -32768 and -32769 becomes 32767. Infinity and NaN both give 0.
TEST(RoundToPixel, RoundsHalfAwayFromZeroAndWrapsAtSixteenBits)
{
    const struct {
        float in;
        float out;
    } cases[] = {
        { 10.5f, 11.0f },
        { -10.5f, -11.0f },
        { 10.49f, 10.0f },
        { 40000.0f, -25536.0f },
        { 32767.0f, 32767.0f },
        { 32768.0f, -32768.0f },
        { -32769.0f, 32767.0f },
        { std::numeric_limits<float>::infinity(), 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };
    for (const auto& c : cases) {
        // Streaming the input names the failing case, since all cases share one assertion.
        EXPECT_EQ(roundToPixel(c.in), c.out) << c.in;
    }
}

TEST_F(GuiElementTest, PixelParametersAreStoredAsWholePixels)
{
    // Rounding happens on the way in, so the getters and getParameter all return the already
    // rounded value.
    PanelGuiElement* p = GuiToolkitScope::panel("p");
    ASSERT_TRUE(p->setParameter("metrics_mode", "pixels"));
    p->setParameter("left", "10.5");
    p->setParameter("top", "-10.5");
    // 40000 is past the 16-bit range and is stored as -25536, as in the rounding table above.
    p->setParameter("width", "40000");
    EXPECT_EQ(p->getPixelLeft(), 11.0f);
    EXPECT_EQ(p->getPixelTop(), -11.0f);
    EXPECT_EQ(p->getPixelWidth(), -25536.0f);
    EXPECT_EQ(p->getParameter("left"), "11");
    EXPECT_EQ(p->getParameter("metrics_mode"), "pixels");
}

TEST_F(GuiElementTest, SwitchingMetricsConvertsOnlyTowardPixels)
{
    // The panel is created in relative metrics at left 0.25, top 0.5, width 30, height 20.
    PanelGuiElement* p = GuiToolkitScope::panel("p", 0.25f, 0.5f, 30.0f, 20.0f);
    EXPECT_EQ(p->getParameter("left"), "0.25");
    // The relative numbers are taken as pixel counts, not scaled.
    p->setParameter("metrics_mode", "pixels");
    // 0.25 rounds to 0, and 0.5 rounds half away from zero to 1.
    EXPECT_EQ(p->getPixelLeft(), 0.0f);
    EXPECT_EQ(p->getPixelTop(), 1.0f);
    EXPECT_EQ(p->getPixelWidth(), 30.0f);
    // Relative values are only recomputed from pixels on _updateFromParent, so this call must come
    // before the relative width is checked: 30 / 1000 = 0.03.
    p->_updateFromParent();
    EXPECT_FLOAT_EQ(p->getRelativeWidth(), 30.0f / 1000.0f);
    // Switching back to relative leaves 0.03 as it is; no conversion runs in this direction.
    p->setParameter("metrics_mode", "relative");
    EXPECT_FLOAT_EQ(p->getRelativeWidth(), 30.0f / 1000.0f);
    EXPECT_EQ(p->getParameter("metrics_mode"), "relative");
    // Words are compared exactly.
    p->setParameter("metrics_mode", "Pixels");
    EXPECT_EQ(p->getMetricsMode(), GMM_RELATIVE);
}

TEST_F(GuiElementTest, AlignmentPlacesTheElementAgainstItsParent)
{
    const struct {
        int32_t alignment;
        bool withParent;
        float left;
        float expected;
    } cases[] = {
        { GHA_LEFT, true, 0.1f, 0.3f }, { GHA_RIGHT, true, 0.1f, 0.7f }, { GHA_CENTER, true, 0.1f, 0.5f },
        { GHA_RIGHT, false, -0.25f, 0.75f },
        { 7, false, 0.4f, 0.0f }, // an unknown alignment leaves the value alone
    };
    for (const auto& c : cases) {
        // Parent spans 0.2 to 0.6 horizontally. Left alignment gives 0.2 + 0.1 = 0.3, right gives
        // 0.6 + 0.1 = 0.7, centre gives 0.4 + 0.1 = 0.5. Without a parent the right edge is 1.0,
        // so 1.0 - 0.25 = 0.75.
        PanelGuiElement* parent = GuiToolkitScope::panel("parent", 0.2f, 0.0f, 0.4f, 1.0f);
        PanelGuiElement* child = GuiToolkitScope::panel("child", c.left, 0.0f, 0.1f, 0.1f);
        if (c.withParent) {
            parent->addChild(child);
        }
        child->setHorizontalAlignment(c.alignment);
        EXPECT_FLOAT_EQ(child->_getDerivedLeft(false), c.expected) << c.alignment << " " << c.left;
        EXPECT_FLOAT_EQ(child->_getDerivedLeft(true), c.expected)
            << "relative metrics ignore the pixel request";
        // Both names are reused on the next pass, so they are destroyed and the pending list is
        // flushed before the loop repeats.
        GuiToolkitScope::elements()->destroyElement("child", ElementMap::Instances);
        GuiToolkitScope::elements()->destroyElement("parent", ElementMap::Instances);
        GuiToolkitScope::elements()->destroyPendingElements();
    }
}

TEST_F(GuiElementTest, VerticalAlignmentAndPixelDerivedValues)
{
    PanelGuiElement* p = GuiToolkitScope::panel("p");
    p->setMetricsMode(GMM_PIXELS);
    // Negative offsets combined with right and bottom alignment place the panel inward from the
    // far edges.
    p->setPosition(-100.0f, -50.0f);
    p->setVerticalAlignment(GVA_BOTTOM);
    p->setHorizontalAlignment(GHA_RIGHT);
    // Right: 1 - 100 / 1000 = 0.9. Bottom: 1 - 50 / 500 = 0.9. In pixels that is 900 and 450.
    EXPECT_FLOAT_EQ(p->_getDerivedLeft(false), 0.9f);
    EXPECT_FLOAT_EQ(p->_getDerivedTop(false), 0.9f);
    EXPECT_FLOAT_EQ(p->_getDerivedLeft(true), 900.0f);
    EXPECT_FLOAT_EQ(p->_getDerivedTop(true), 450.0f);
    EXPECT_EQ(p->getParameter("vert_align"), "bottom");
}

TEST_F(GuiElementTest, ZeroViewportKeepsPixelValues)
{
    // A zero viewport would otherwise mean dividing by zero when pixels are turned into relative
    // values.
    GuiToolkitScope::overlays()->setViewportSize(0, 0);
    PanelGuiElement* p = GuiToolkitScope::panel("p");
    p->setMetricsMode(GMM_PIXELS);
    p->setDimensions(200.0f, 100.0f);
    p->_updateFromParent();
    // With no viewport size the pixel counts are kept as the relative values, 200 and 100, instead
    // of becoming infinite.
    EXPECT_EQ(p->getRelativeWidth(), 200.0f);
    EXPECT_EQ(p->getRelativeHeight(), 100.0f);
    EXPECT_TRUE(std::isfinite(p->_getDerivedLeft(true)));
}

TEST_F(GuiElementTest, ContainRadiusTurnsTheSquareIntoACircle)
{
    // 100 x 100 pixels of a 1000 x 500 viewport.
    TestElement e("e");
    e.setMetricsMode(GMM_PIXELS);
    e.setDimensions(100.0f, 100.0f);
    e._updateFromParent();
    // 100 x 100 pixels is 0.1 x 0.2 in relative units. The point 2 pixels in from the top-left
    // corner lies inside the square but near its corner.
    const float cornerX = 2.0f / 1000.0f;
    const float cornerY = 2.0f / 500.0f;
    EXPECT_TRUE(e.contains(cornerX, cornerY));
    e.setContainRadius(1.0f);
    // With radius 1 the corner point is rejected while the centre (0.05, 0.1) is still accepted.
    EXPECT_FALSE(e.contains(cornerX, cornerY));
    EXPECT_TRUE(e.contains(0.05f, 0.1f));
    // The radius only removes area; a point outside the bounding square is never let back in.
    EXPECT_FALSE(e.contains(0.2f, 0.1f)) << "outside the square stays outside";
    // A radius of 0 switches the circle test off again, as the default negative value does.
    e.setContainRadius(0.0f);
    EXPECT_TRUE(e.contains(cornerX, cornerY));
}

TEST_F(GuiElementTest, HiddenDisabledAndTransparentElementsTakeWhatTheyShould)
{
    // Five mouse ids, four motion ids and one action make ten possible journal entries for a
    // normal element.
    const int32_t mouseIds[] = { ME_CLICKED, ME_PRESSED, ME_RELEASED, ME_ENTERED, ME_EXITED };
    const int32_t motionIds[] = { ME_MOVED, ME_WHEEL, ME_DRAGGED, ME_DRAG_MOVED };
    const struct {
        const char* state;
        bool hidden;
        bool disabled;
        bool transparent;
        bool mouse;
        bool motion;
    } cases[] = {
        { "normal", false, false, false, true, true },
        { "hidden", true, false, false, false, false },
        { "transparent", false, false, true, false, false },
        { "disabled", false, true, false, false, true },
    };
    // Expected totals: normal 10, hidden 0, transparent 0, disabled 4, because a disabled element
    // still takes the four motion events and marks them consumed.
    for (const auto& c : cases) {
        Journal journal;
        RecordingListener listener("L", journal);
        TestElement e("e");
        e.addMouseListener(&listener);
        e.addMouseMotionListener(&listener);
        e.addActionListener(&listener);
        if (c.hidden) {
            e.hide();
        }
        e.setEnabled(!c.disabled);
        // Transparency is set on every pass, with false for the other states, so each case tests a
        // single condition.
        e.setFlag(GEF_EVENT_TRANSPARENT, c.transparent);
        size_t expected = 0;
        for (int32_t id : mouseIds) {
            MouseEvent event = mouseEvent(id, 0, 0);
            e.processEvent(&event);
            expected += c.mouse ? 1 : 0;
        }
        for (int32_t id : motionIds) {
            MouseEvent event = mouseEvent(id, 0, 0);
            e.processEvent(&event);
            EXPECT_EQ(event.consumed, c.motion) << c.state;
            expected += c.motion ? 1 : 0;
        }
        ActionEvent action;
        action.id = AE_PERFORMED;
        e.processEvent(&action);
        expected += c.mouse ? 1 : 0;
        EXPECT_EQ(journal.size(), expected) << c.state;
        // The listener is a local of this pass, so it is removed before it goes out of scope.
        e.removeMouseListener(&listener);
        e.removeMouseMotionListener(&listener);
        e.removeActionListener(&listener);
    }
}

TEST_F(GuiElementTest, ConsumedEventsAreIgnoredAndMouseOverNeedsAListener)
{
    TestElement e("e");
    MouseEvent enter = mouseEvent(ME_ENTERED, 0, 0);
    e.processEvent(&enter);
    // Mouse-over is only tracked while the element has a mouse listener.
    EXPECT_FALSE(e.isMouseOver());

    Journal journal;
    RecordingListener listener("L", journal);
    e.addMouseListener(&listener);
    MouseEvent consumed = mouseEvent(ME_PRESSED, 0, 0);
    // An event already marked consumed reaches no listener.
    consumed.consumed = true;
    e.processEvent(&consumed);
    EXPECT_TRUE(journal.empty());
    e.processEvent(&enter);
    EXPECT_TRUE(e.isMouseOver());
    e.hide();
    // Hiding the element clears its mouse-over state.
    EXPECT_FALSE(e.isMouseOver());
    e.removeMouseListener(&listener);
}

TEST_F(GuiElementTest, PressAndEnterPlayTheirSounds)
{
    FakeSoundPlayer sounds;
    // The player is cleared again at the end, because the overlay manager outlives this stack
    // object.
    GuiToolkitScope::overlays()->setSoundPlayer(&sounds);
    Journal journal;
    RecordingListener listener("L", journal);
    PanelGuiElement* p = GuiToolkitScope::panel("p");
    p->addMouseListener(&listener);

    MouseEvent enter = mouseEvent(ME_ENTERED, 0, 0);
    p->processEvent(&enter);
    MouseEvent press = mouseEvent(ME_PRESSED, 0, 0);
    p->processEvent(&press);
    // Enter plays only with a sound table; press always asks (an empty key when none).
    EXPECT_EQ(sounds.played, std::vector<std::string>({ "" }));

    p->setParameter("sound", "press|click|enter|hover");
    p->processEvent(&enter);
    p->processEvent(&press);
    // With press mapped to click and enter to hover, the two events add hover and then click after
    // the earlier empty name.
    EXPECT_EQ(sounds.played, std::vector<std::string>({ "", "hover", "click" }));
    p->removeMouseListener(&listener);
    GuiToolkitScope::overlays()->setSoundPlayer(nullptr);
}

TEST_F(GuiElementTest, SoundTableTakesPairsOnly)
{
    PanelGuiElement* p = GuiToolkitScope::panel("p");
    // An odd number of fields is refused as a whole, and no partial pair is stored.
    p->setParameter("sound", "press|a|enter");
    EXPECT_EQ(p->getSoundTableText(), "");
    p->setParameter("sound", "press|a|enter|b");
    // The text lists pairs with a trailing separator; here enter comes before press, whatever
    // order they were set in.
    EXPECT_EQ(p->getSoundTableText(), "enter|b|press|a|");
    // A later setting merges into the table: press is replaced and enter is kept.
    p->setParameter("sound", "press|c");
    EXPECT_EQ(p->getSound("press"), "c");
    EXPECT_EQ(p->getSound("enter"), "b");
    EXPECT_EQ(p->getSound("nothing"), "");
    // What the getter writes, the setter reads back.
    PanelGuiElement* q = GuiToolkitScope::panel("q");
    // The getter's trailing separator must be accepted by the setter for this round trip to hold.
    q->setParameter("sound", p->getParameter("sound"));
    EXPECT_EQ(q->getSoundTableText(), p->getSoundTableText());
}

TEST_F(GuiElementTest, WordParametersFollowTheirTables)
{
    PanelGuiElement* p = GuiToolkitScope::panel("p");
    const struct {
        const char* name;
        const char* set;
        const char* get;
    } cases[] = {
        { "horz_align", "middle", "center" },
        { "horz_align", "right", "right" },
        { "horz_align", "left", "left" },
        { "vert_align", "Top", "center" },
        { "vert_align", "bottom", "bottom" },
        { "tooltip_type", "RIGHT", "free" },
        { "tooltip_type", "right", "right" },
        { "offset_by_press", "1", "true" },
        { "offset_by_press", "yes", "false" },
        { "event_transparent", "true", "true" },
        { "event_transparent", "maybe", "true" },
        { "event_transparent", "false", "false" },
        { "enable", "false", "false" },
        { "enable", "True", "false" },
        { "enable", "true", "true" },
        { "contain_radius", "2.5", "2.5" },
        { "caption", "Two words", "Two words" },
        { "tooltip", "A tip", "A tip" },
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(p->setParameter(c.name, c.set));
        EXPECT_EQ(p->getParameter(c.name), c.get) << c.name << " " << c.set;
    }
    EXPECT_EQ(p->getCaption(), u"Two words");
    // An unknown name reads as an empty string and cannot be set.
    EXPECT_EQ(p->getParameter("no_such_thing"), "");
    EXPECT_FALSE(p->setParameter("no_such_thing", "1"));
}

TEST_F(GuiElementTest, VisibilityFollowsParentsAndOverlay)
{
    PanelGuiElement* parent = GuiToolkitScope::panel("parent");
    PanelGuiElement* child = GuiToolkitScope::panel("child");
    parent->addChild(child);
    // The visible parameter reports visibility through the parent chain, while the child's own
    // flag stays set.
    EXPECT_EQ(child->getParameter("visible"), "true");
    parent->hide();
    EXPECT_EQ(child->getParameter("visible"), "false");
    EXPECT_TRUE(child->testFlag(GEF_VISIBLE));
    parent->setParameter("visible", "True");
    // Only lowercase true shows the element again; True leaves it hidden.
    EXPECT_FALSE(parent->testFlag(GEF_VISIBLE)) << "only the exact word counts";
    parent->setParameter("visible", "true");
    EXPECT_TRUE(child->isVisible());

    Overlay* overlay = GuiToolkitScope::overlays()->create("o");
    // A newly created overlay is not shown, so adding the parent to it hides the child until
    // show() is called.
    overlay->add2D(parent);
    EXPECT_FALSE(child->isVisible()) << "a hidden overlay hides its elements";
    overlay->show();
    EXPECT_TRUE(child->isVisible());
}

TEST_F(GuiElementTest, EmptyMaterialTextKeepsTheMaterial)
{
    GuiToolkitScope::materials()->create("Stone");
    PanelGuiElement* p = GuiToolkitScope::panel("p");
    p->setParameter("material", "Stone");
    ASSERT_NE(p->getMaterial(), nullptr);
    // An empty name keeps both the current name and the material.
    p->setParameter("material", "");
    EXPECT_EQ(p->getMaterialName(), "Stone");
    EXPECT_NE(p->getMaterial(), nullptr);
    // An unknown name is stored even though no material is found, which leaves the pointer null.
    p->setParameter("material", "NoSuchMaterial");
    EXPECT_EQ(p->getMaterial(), nullptr);
    EXPECT_EQ(p->getMaterialName(), "NoSuchMaterial");
}

TEST_F(GuiElementTest, TakingAMaterialSwitchesItsDepthCheckOff)
{
    Material* m = GuiToolkitScope::materials()->create("Deep");
    m->createTechnique()->createPass();
    ASSERT_TRUE(m->getFirstPass()->getDepthCheck());
    PanelGuiElement* p = GuiToolkitScope::panel("p");
    // The name is given in lowercase, and every pass of every technique of Deep is expected to
    // have its depth check turned off.
    p->setMaterialName("deep");
    for (const auto& technique : m->getTechniques()) {
        for (const auto& pass : technique->getPasses()) {
            EXPECT_FALSE(pass->getDepthCheck());
        }
    }
}

namespace {

// A widget with attributes of its own, bound through the generic commands.
class KnobElement : public TestElement {
public:
    // Binds three fields to named parameters with typed command objects, so setParameter and
    // getParameter can reach them without code of their own.
    explicit KnobElement(const std::string& name)
        : TestElement(name)
    {
        // The guard lets the class register its parameters only once; later instances share the
        // first dictionary, as a later test checks.
        if (createParamDictionary("KnobElementForTests")) {
            // The command objects are passed by address, so they are static and outlive the
            // constructor.
            static const CCmdFloat<KnobElement> turn(&KnobElement::getTurn, &KnobElement::setTurn);
            static const CCmdString<KnobElement> label(&KnobElement::getLabel, &KnobElement::setLabel);
            static const CCmdBool<KnobElement> locked(&KnobElement::isLocked, &KnobElement::setLocked);
            getParamDictionary()->addParameter(ParameterDef { "turn", "", PT_REAL }, &turn);
            getParamDictionary()->addParameter(ParameterDef { "label", "", PT_STRING }, &label);
            getParamDictionary()->addParameter(ParameterDef { "locked", "", PT_BOOL }, &locked);
        }
    }
    float getTurn() const { return m_turn; }
    void setTurn(float turn) { m_turn = turn; }
    const std::string& getLabel() const { return m_label; }
    void setLabel(const std::string& label) { m_label = label; }
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }

private:
    float m_turn = 0.0f;
    std::string m_label;
    bool m_locked = false;
};

} // namespace

TEST_F(GuiElementTest, GenericCommandsReadAndWriteWidgetFields)
{
    KnobElement knob("knob");
    EXPECT_TRUE(knob.setParameter("turn", "0.125"));
    EXPECT_TRUE(knob.setParameter("label", "Volume up"));
    EXPECT_TRUE(knob.setParameter("locked", "1"));
    EXPECT_EQ(knob.getTurn(), 0.125f);
    EXPECT_EQ(knob.getParameter("turn"), "0.125");
    EXPECT_EQ(knob.getParameter("label"), "Volume up");
    EXPECT_EQ(knob.getParameter("locked"), "true");
    // Text that does not parse as a number stores 0.
    knob.setParameter("turn", "abc");
    EXPECT_EQ(knob.getParameter("turn"), "0");

    // Copying goes through every parameter of the dictionary, in order.
    KnobElement copy("copy");
    // Exponent form is accepted, so 1e+006 becomes 1000000.
    knob.setParameter("turn", "1e+006");
    // Copying reads each parameter from the source through its getter and writes it to the copy
    // through its setter.
    knob.copyParametersTo(&copy);
    EXPECT_EQ(copy.getTurn(), 1000000.0f);
    EXPECT_EQ(copy.getLabel(), "Volume up");
    EXPECT_TRUE(copy.isLocked());
}

TEST_F(GuiElementTest, ElementsOfOneClassShareOneDictionary)
{
    KnobElement first("first");
    KnobElement second("second");
    ASSERT_EQ(first.getParamDictionary(), second.getParamDictionary());
    static const CCmdBool<KnobElement> extra(&KnobElement::isLocked, &KnobElement::setLocked);
    // A parameter added through one instance is at once usable on another, which proves the two
    // share one dictionary object.
    first.getParamDictionary()->addParameter(ParameterDef { "extra_lock", "", PT_BOOL }, &extra);
    EXPECT_TRUE(second.setParameter("extra_lock", "true"));
    EXPECT_TRUE(second.isLocked());
    // Panels use a dictionary named after their class.
    EXPECT_EQ(GuiToolkitScope::panel("p")->getParamDictionaryName(), "PanelGuiElement");
}

TEST_F(GuiElementTest, CaptionAndTooltipAreTranslatedWhileTheSwitchIsOn)
{
    FakeTranslator translator;
    OverlayManager* overlays = GuiToolkitScope::overlays();
    PanelGuiElement* p = GuiToolkitScope::panel("p");
    p->setCaption(u"IDS_Hi");
    p->setToolTip(u"IDS_Hi");
    // The base-class version is called by qualified name, so any override in the panel is
    // bypassed.
    EXPECT_FALSE(p->GuiElement::translateTexts()) << "no translator yet";
    overlays->setTextTranslator(&translator);
    overlays->setTranslateOnCreate(false);
    EXPECT_FALSE(p->GuiElement::translateTexts());
    overlays->setTranslateOnCreate(true);
    // Translation needs both a translator and the translate-on-create switch on; with either
    // missing the call returns false and the texts stay as keys.
    EXPECT_TRUE(p->GuiElement::translateTexts());
    EXPECT_EQ(p->getCaption(), u"Hello");
    EXPECT_EQ(p->getToolTip(), u"Hello");
    // The translator is a local, so it is unset before it goes out of scope.
    overlays->setTextTranslator(nullptr);
}

TEST_F(GuiElementTest, LightingBlinksAtItsIntervalUntilItsDurationEnds)
{
    ManualGuiClock clock;
    clock.set(1000);
    PanelGuiElement* p = GuiToolkitScope::panel("p", 0, 0, 0.1f, 0.1f);
    p->setLighting(true);
    // Lighting cannot start before a lighting material has created the child.
    EXPECT_FALSE(p->testFlag(GEF_LIGHTING)) << "no lighting child, no blink";

    GuiToolkitScope::materials()->create("Glow");
    p->setLightingMaterial("Glow");
    GuiElement* light = p->getLightingChild();
    ASSERT_NE(light, nullptr);
    // The child is named after its parent plus _lighting. It starts hidden and event-transparent,
    // and it is not in the element registry.
    EXPECT_EQ(light->getName(), "p_lighting");
    EXPECT_FALSE(light->testFlag(GEF_VISIBLE));
    EXPECT_TRUE(light->isEventTransparent());
    EXPECT_EQ(GuiToolkitScope::elements()->findElement("p_lighting"), nullptr) << "not registered";

    // Started at 1000 with a 500 interval and 1200 duration: shown from 1000 to 1499, hidden from
    // 1500 to 1999, shown again at 2000, and at 2200 (1000 + 1200) blinking stops and the light
    // stays hidden.
    p->setBlinkTiming(500, 1200);
    p->setLighting(true);
    EXPECT_TRUE(p->testFlag(GEF_LIGHTING));
    EXPECT_TRUE(light->testFlag(GEF_VISIBLE));
    const struct {
        uint32_t at;
        bool visible;
        bool blinking;
    } steps[] = {
        { 1400, true, true },
        { 1500, false, true },
        { 1999, false, true },
        { 2000, true, true },
        { 2200, false, false },
        { 2600, false, false },
    };
    for (const auto& s : steps) {
        clock.set(s.at);
        p->_update();
        EXPECT_EQ(light->testFlag(GEF_VISIBLE), s.visible) << s.at;
        EXPECT_EQ(p->testFlag(GEF_LIGHTING), s.blinking) << s.at;
    }
    // Switching lighting off hides the child and clears the flag, even right after it was switched
    // on.
    p->setLighting(true);
    p->setLighting(false);
    EXPECT_FALSE(light->testFlag(GEF_VISIBLE));
    EXPECT_FALSE(p->testFlag(GEF_LIGHTING));
}

TEST_F(GuiElementTest, AnimatedTexturesStepWhenTheirFrameTimeHasPassed)
{
    ManualGuiClock clock;
    clock.set(0);
    Material* flame = GuiToolkitScope::materials()->create("Flame");
    // Three frames, each with a frame time of 100.
    flame->getFirstPass()->createTextureUnit()->setAnimatedTextureName("fire.dds", 3, 100.0f);
    PanelGuiElement* p = GuiToolkitScope::panel("p", 0, 0, 0.1f, 0.1f);
    p->setMaterialName("Flame");
    GuiRenderQueue queue;
    const struct {
        uint32_t at;
        int32_t frame;
    } steps[] = { { 100, 0 }, { 101, 1 }, { 150, 1 }, { 202, 2 }, { 303, 0 } };
    for (const auto& s : steps) {
        clock.set(s.at);
        // Animation advances during render-queue updates, so this call, not _update, drives the
        // frame.
        p->_updateRenderQueue(queue);
        EXPECT_EQ(p->getAnimationFrame(), s.frame) << s.at;
    }
}
