// The floating info panels' base and their manager: one element per panel,
// made on first show from its template inside its overlay and gone with the
// panel; the manager's three lists and their order.
#include "StrategicLevel/visuals/SLFishInfoPanel.h"

#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/dialogs/SLFishInfoPanels.h"

#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"

#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using testing_support::GuiToolkitScope;

namespace {

constexpr const char* kTemplates = "template element Panel(InfoTemplate)\n"
                                   "{\n"
                                   "    metrics_mode pixels\n"
                                   "    width 100\n"
                                   "    height 20\n"
                                   "}\n";

class CountingPanel : public SLFishInfoPanel {
public:
    explicit CountingPanel(const std::string& name)
        : SLFishInfoPanel(name, "InfoOvl", "InfoTemplate")
    {
    }
    void update() override { ++updates; }
    void updatePosition() override { placeAbove(Vector3(10.0f, 0.0f, -10.0f)); }
    int updates = 0;
};

class SLFishInfoPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gui.overlays()->parseScript(kTemplates, std::char_traits<char>::length(kTemplates), "info.overlay");
        overlay = gui.overlays()->create("InfoOvl");
        ASSERT_NE(overlay, nullptr);
        overlay->show();
    }
    size_t rootsNamed(const std::string& name) const
    {
        const auto& roots = overlay->getRootElements();
        return static_cast<size_t>(std::count_if(roots.begin(), roots.end(),
            [&name](const gui_elements::GuiElement* e) { return e->getName() == name; }));
    }

    GuiToolkitScope gui;
    gui_elements::Overlay* overlay = nullptr;
};

// The panel's element is made lazily: it does not exist after construction or after a hide, only
// after the first show, and later shows reuse it.
TEST_F(SLFishInfoPanelTest, ShowMakesOneElementInTheOverlayAndThePanelTakesItAlong)
{
    auto panel = std::make_unique<CountingPanel>("Info/1");
    EXPECT_EQ(panel->getOverlay(), overlay);
    EXPECT_EQ(panel->getElement(), nullptr) << "no element before the first show";
    // A hide before any show must not make the element either.
    panel->hide();
    EXPECT_EQ(panel->getElement(), nullptr);

    panel->show();
    gui_elements::GuiElement* element = panel->getElement();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getName(), "Info/1");
    EXPECT_FLOAT_EQ(element->getWidth(), 100.0f) << "made from its template";
    EXPECT_TRUE(element->isVisible());
    panel->show();
    EXPECT_EQ(panel->getElement(), element);
    // rootsNamed counts the overlay's root elements, so this proves the second show reused the
    // element instead of adding a duplicate beside it.
    EXPECT_EQ(rootsNamed("Info/1"), 1u) << "a second show makes no second element";

    panel->hide();
    EXPECT_FALSE(element->isVisible());
    panel->show();
    EXPECT_EQ(panel->getElement(), element);
    EXPECT_TRUE(element->isVisible());

    // Destroying the panel removes its element from both the overlay's roots and the element
    // manager's lookup, so a new panel of the same name would start clean.
    panel.reset();
    EXPECT_EQ(rootsNamed("Info/1"), 0u);
    EXPECT_EQ(gui.elements()->findElement("Info/1"), nullptr);
}

// Each case breaks one of the two lookups the panel makes on show, the overlay by name or the
// template by name; either way show leaves the element null.
TEST_F(SLFishInfoPanelTest, APanelWithoutItsOverlayOrTemplateMakesNothing)
{
    const struct {
        const char* overlayName;
        const char* templateName;
    } cases[] = { { "NoSuchOvl", "InfoTemplate" }, { "InfoOvl", "NoSuchTemplate" } };
    for (const auto& c : cases) {
        // A local panel type that inherits the base constructor, so the overlay and template names
        // can vary per case; update and updatePosition do nothing here.
        struct Panel : SLFishInfoPanel {
            using SLFishInfoPanel::SLFishInfoPanel;
            void update() override { }
            void updatePosition() override { }
        } panel("Info/x", c.overlayName, c.templateName);
        panel.show();
        EXPECT_EQ(panel.getElement(), nullptr) << c.overlayName << " " << c.templateName;
    }
}

// CountingPanel's updatePosition calls placeAbove, but before the first show there is no element,
// and after a hide the element keeps the position set by hand (7, 9).
TEST_F(SLFishInfoPanelTest, PlacingAHiddenOrUnmadePanelMovesNothing)
{
    CountingPanel panel("Info/2");
    panel.updatePosition();
    panel.show();
    panel.getElement()->setPosition(7.0f, 9.0f);
    panel.hide();
    panel.updatePosition();
    EXPECT_FLOAT_EQ(panel.getElement()->getLeft(), 7.0f);
    EXPECT_FLOAT_EQ(panel.getElement()->getTop(), 9.0f);
}

// The manager registers itself as the instance on construction and keeps separate lists per kind;
// only the Cities list is checked here.
TEST_F(SLFishInfoPanelTest, TheManagerKeepsItsListsInOrderAndRemovesOnlyWhatItHolds)
{
    SLCityManager cities;
    SLCity* paris = cities.addCity("Paris", 0, Vector3(1.0f, 0.0f, -1.0f));
    SLCity* lyon = cities.addCity("Lyon", 0, Vector3(2.0f, 0.0f, -2.0f));
    SLCity* brest = cities.addCity("Brest", 0, Vector3(3.0f, 0.0f, -3.0f));
    SLPersonManager persons;
    SLPerson* nobody = persons.addPerson(0);
    ASSERT_FALSE(nobody->getTableRow());

    SLFishInfoPanelManager panels;
    EXPECT_EQ(SLFishInfoPanelManager::getInstance(), &panels);
    ASSERT_NE(panels.getIconHint(), nullptr);
    // A person whose getTableRow is false, or a null person, gets no panel and the manager returns
    // null.
    EXPECT_EQ(panels.createPersonPanel(nobody), nullptr) << "a person of no table row has no panel";
    EXPECT_EQ(panels.createPersonPanel(nullptr), nullptr);
    SLFishInfoPanel* first = panels.createCityPanel(paris);
    SLFishInfoPanel* second = panels.createCityPanel(lyon);
    SLFishInfoPanel* third = panels.createCityPanel(brest);
    EXPECT_EQ(panels.findCityPanel(lyon->getId()), second);

    CountingPanel stranger("Info/3");
    // Removing a panel the manager does not hold, or null, leaves its lists unchanged at three.
    panels.removePanel(&stranger);
    panels.removePanel(nullptr);
    ASSERT_EQ(panels.getPanels(SLFishInfoPanelManager::Cities).size(), 3u);

    // Removing the middle panel keeps the others in their insertion order, first then third.
    panels.removePanel(second);
    const auto& left = panels.getPanels(SLFishInfoPanelManager::Cities);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].get(), first);
    EXPECT_EQ(left[1].get(), third);
    EXPECT_EQ(panels.findCityPanel(lyon->getId()), nullptr);

    // Every city without a panel gets one, once.
    panels.createMissingPanels();
    // The second call finds every city already has a panel, so the count stays at three; lyon has
    // a panel again.
    panels.createMissingPanels();
    EXPECT_EQ(panels.getPanels(SLFishInfoPanelManager::Cities).size(), 3u);
    EXPECT_NE(panels.findCityPanel(lyon->getId()), nullptr);
}

// The influence icons' hint: the HUD's hint window made once from its
// template with the icon's text, hidden again on release; an icon without
// a text gets the plain tooltip.
TEST_F(SLFishInfoPanelTest, TheIconHintShowsTheIconsTextInOneHintWindow)
{
    // The hint's window is made from this template, which is 260 wide, so the width below shows
    // which template was used.
    static constexpr const char* kHint = "template element TextArea(templ_game_tooltip)\n"
                                         "{\n"
                                         "    metrics_mode pixels\n"
                                         "    width 260\n"
                                         "    height 40\n"
                                         "}\n";
    gui.overlays()->parseScript(kHint, std::char_traits<char>::length(kHint), "hint.overlay");
    gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance();
    // Two icons made from the panel template; the hint reads their tooltip text and never owns
    // them.
    gui_elements::GuiElement* first
        = elements->createElementFromTemplate("InfoTemplate", "", "Icon/1", false);
    gui_elements::GuiElement* second
        = elements->createElementFromTemplate("InfoTemplate", "", "Icon/2", false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->setToolTip(u"Agitation\nGeneral Brun");
    second->setToolTip(u"Sabotage");

    auto hint = std::make_unique<SLSkillInfluenceIconHint>();
    EXPECT_EQ(SLSkillInfluenceIconHint::getInstance(), hint.get());
    gui_elements::GuiElement* window = hint->createToolTip(first);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), SLSkillInfluenceIconHint::kWindowName);
    EXPECT_FLOAT_EQ(window->getWidth(), 260.0f) << "made from the hint's template";
    EXPECT_EQ(window->getCaption(), u"Agitation\nGeneral Brun");
    window->show();
    // Releasing the tooltip hides the shared window instead of destroying it.
    hint->releaseToolTip(first, window);
    EXPECT_FALSE(window->isVisible());
    // The same window is handed out for the second icon, with its caption replaced by that icon's
    // text.
    EXPECT_EQ(hint->createToolTip(second), window) << "one window for every icon";
    EXPECT_EQ(window->getCaption(), u"Sabotage");

    // With an empty tooltip text the hint returns null, leaving the icon to the plain tooltip.
    second->setToolTip(WString());
    EXPECT_EQ(hint->createToolTip(second), nullptr) << "no text: the plain tooltip";
    EXPECT_EQ(hint->createToolTip(nullptr), nullptr);

    // The hint owns its window: destroying the hint destroys the window.
    hint.reset();
    EXPECT_EQ(elements->findElement(SLSkillInfluenceIconHint::kWindowName), nullptr) << "gone with the hint";
    // The test made the icons, so it destroys them itself, from the Instances map.
    elements->destroyElement("Icon/1", gui_elements::ElementMap::Instances);
    elements->destroyElement("Icon/2", gui_elements::ElementMap::Instances);
}

} // namespace
