// The map controls in the running game (null back end) after "New campaign"
// from the main menu: the mini-map in its corner, the windows made and
// deleted in their order, a drag over the map that selects an own person,
// the speed keys on the numpad and the other keys of the map.
#include "StrategicLevel/actors/SLBudget.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/construction/SLLocalConstructionStack.h"
#include "StrategicLevel/control/CSLSelectHelper.h"
#include "StrategicLevel/control/SLControlState.h"
#include "StrategicLevel/control/SLMapInput.h"
#include "StrategicLevel/dialogs/SLFishInfoPanels.h"
#include "StrategicLevel/dialogs/SLStrategicWindows.h"
#include "StrategicLevel/hud/CSLMainBar.h"
#include "StrategicLevel/hud/SLLeftPanel.h"
#include "StrategicLevel/hud/SLMiddlePanel.h"
#include "StrategicLevel/hud/SLMiniMap.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "StrategicLevel/visuals/SLCamera.h"
#include "StrategicLevel/visuals/SLCityFish.h"
#include "StrategicLevel/visuals/SLFishInfoPanel.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "StrategicLevel/visuals/SLPathRO.h"
#include "StrategicLevel/visuals/SLSkyFogLayers.h"
#include "app/CTorvane.h"
#include "autotests/GUITestRunner.h"
#include "autotests/ObjectRepository.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/text/StringUtils.h"
#include "frontend/MainMenu.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/widgets/CListBoxGuiElement.h"
#include "render/scene/CSceneManager.h"
#include "scenery/trees/CTacticTree.h"
#include "scenery/trees/CTreeContainer.h"
#include "scenery/trees/CTreeManager.h"

#include "support/GameFolderSupport.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs the whole game from a game folder and starts a new campaign, so the keys and mouse go
// through the level as in play.
class StrategicInputRun : public testing_support::GameFolderTest {
protected:
    void SetUp() override
    {
        // Settings as tab-separated name and value lines: no start-up video, no fade-in, and
        // d_existHackHotKey off.
        makeGame("startUpVideo\tfalse\nfadeIn\tfalse\nd_existHackHotKey\tfalse\n");
        ASSERT_TRUE(application->StartUp(""));
        // Set for the whole run and cleared in TearDown, so it does not outlive the test.
        cv_d_grPerf->setBool(true);
        // The first tick makes the main menu, which must exist before a campaign can start from
        // it.
        application->Tick();
        ASSERT_NE(MainMenu::getInstance(), nullptr);
        ASSERT_TRUE(MainMenu::getInstance()->startNewCampaign());
        level = CStrategicLevel::getInstance();
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->getMyPlayer(), nullptr);
        // One more tick after the start, so the campaign's first frame has run before a test
        // begins.
        application->Tick();
    }
    void TearDown() override
    {
        cv_d_grPerf->setBool(false);
        GameFolderTest::TearDown();
    }

    // Keys are sent as releases unless told otherwise; the Alt test passes KE_HELD and KE_CLICKED
    // itself.
    void key(int32_t code, uint32_t modifiers = 0, int32_t id = gui_elements::KE_RELEASED)
    {
        gui_elements::KeyEvent event;
        event.id = id;
        event.keyCode = code;
        event.modifiers = modifiers;
        level->onKeyEvent(&event);
    }

    // The map point in the middle of the screen, with the camera over the
    // human nation's capital: where the camera stands after the first steps
    // of a campaign is not the test's business.
    bool pickScreenCentreOverCapital(Vector3& point)
    {
        const SLCity* capital = level->getMyPlayer()->getCapital();
        if (capital == nullptr) {
            return false;
        }
        // The tick after lookAt applies the camera move before the pick reads the screen centre.
        CStrategicLevel::getCamera()->lookAt(capital->getFishPos());
        application->Tick();
        // False when the screen centre is not over the map.
        return level->getStrategicMap()->pickMapPoint(screenWidth() * 0.5f, screenHeight() * 0.5f, point);
    }

    // The person serves the human nation and stands, with his figure, on the
    // map point in the middle of the screen (the camera over the capital).
    bool standForMeAtScreenCentre(SLPerson* person)
    {
        Vector3 point;
        if (!pickScreenCentreOverCapital(point)) {
            return false;
        }
        SLPlayer* me = level->getMyPlayer();
        // The person is given to my player and listed in its person ids, so selection and panels
        // treat it as mine.
        person->setPlayer(me);
        me->personIds.push_back(person->getId());
        // Placed with the base-class setPos, not walked there.
        person->SLMovableGameObject::setPos(point);
        // The returned figure is discarded; the call is made only for what getFish does to the
        // person.
        person->getFish();
        return true;
    }

    // A mouse event at a screen point in pixels, as the application hands
    // it to the level.
    void mouse(int32_t id, float x, float y, int32_t button = 0)
    {
        gui_elements::MouseEvent event;
        event.id = id;
        // Moves carry button -1 and click count -1; presses and releases carry the given button
        // with a click count of 1.
        event.button = id == gui_elements::ME_MOVED ? -1 : button;
        event.clickCount = id == gui_elements::ME_MOVED ? -1 : 1;
        event.x = x;
        event.y = y;
        // The application's cursor position follows the event, so code reading it sees the same
        // pixel.
        application->mousePos[0] = static_cast<int32_t>(x);
        application->mousePos[1] = static_cast<int32_t>(y);
        level->onMouseEvent(&event);
    }

    void drag(float x0, float y0, float x1, float y1)
    {
        // A full drag: a move to the start, a press, moves to the midpoint and to the end, then
        // the release.
        mouse(gui_elements::ME_MOVED, x0, y0);
        mouse(gui_elements::ME_PRESSED, x0, y0);
        mouse(gui_elements::ME_MOVED, (x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
        mouse(gui_elements::ME_MOVED, x1, y1);
        mouse(gui_elements::ME_RELEASED, x1, y1);
    }

    // A person of the human player standing on the map point under the screen point.
    SLPerson* myPersonAt(float x, float y)
    {
        Vector3 point;
        // EXPECT, not ASSERT, because the helper returns a value; a failed pick still places the
        // person.
        EXPECT_TRUE(level->getStrategicMap()->pickMapPoint(x, y, point));
        SLPlayer* me = level->getMyPlayer();
        SLPerson* person = level->getPersonManager()->addPerson(me->getId());
        // Placed, not walked: the middle of the screen may be a foreign
        // land, where a walking person would stop.
        person->SLMovableGameObject::setPos(point);
        me->personIds.push_back(person->getId());
        return person;
    }

    float screenWidth() const
    {
        return static_cast<float>(gui_elements::OverlayManager::getInstance()->getViewportWidth());
    }
    float screenHeight() const
    {
        return static_cast<float>(gui_elements::OverlayManager::getInstance()->getViewportHeight());
    }

    CStrategicLevel* level = nullptr;
};

TEST_F(StrategicInputRun, TheMiniMapShowsTheCampaignInTheBottomLeftCorner)
{
    SLMiniMap* miniMap = level->getStrategicMap()->getMiniMap();
    ASSERT_NE(miniMap, nullptr);
    // The mini-map must be in scene layer 16.
    const auto& layer = application->GetSceneManager()->getLayer(16);
    EXPECT_NE(std::find(layer.begin(), layer.end(), miniMap), layer.end());
    EXPECT_TRUE(miniMap->showCities && miniMap->showPersons && miniMap->showZones && miniMap->showRelations);
    // Its top edge sits 172 pixels plus kMargin above the bottom: on a 768-pixel screen at 596
    // minus kMargin.
    EXPECT_FLOAT_EQ(miniMap->getScreenOffset().y, screenHeight() - 172.0f - CSLMiniMapPanel::kMargin);
    // Every city of the campaign has an owner with an icon.
    EXPECT_EQ(miniMap->getLayerVertices(SLMiniMap::kCityLayer).size() / 6,
        static_cast<size_t>(level->getCityManager()->getCitiesCount()));
    ASSERT_TRUE(miniMap->getUnderlay());
    // Both change flags are already cleared: the politics and diplomacy changes were applied at
    // start.
    EXPECT_FALSE(level->getStrategicMap()->testFlag(SLMAP_POLITIC_CHANGED | SLMAP_DIPLOMACY_CHANGED));
}

TEST_F(StrategicInputRun, TheWindowsAreMadeAndDeletedInTheirOrder)
{
    SLStandInCalls::clear();
    level->deleteWindows();
    const std::vector<std::string> deleted = SLStandInCalls::recent(12);
    const std::vector<std::string> deleteOrder = { "delete SLLeftPanel", "delete SLMiddlePanel",
        "delete SLRightPanel", "delete CSLSwapArmiesDlg", "delete CSLCityBuildPanel", "delete SLSciencePanel",
        "delete SLBattleStatsDlg", "delete SLPersonFastSelectionGUI", "delete SLCaptivePersonsGUI",
        "delete SLStatisticsGUI", "delete SLMyCountryGUI", "delete SLPlayerDefeatGUI" };
    EXPECT_EQ(deleted, deleteOrder);
    // Bit 1 of the info panel switches is off while the windows are gone and on again once they
    // are made.
    EXPECT_EQ(getInfoPanelSwitches() & 1, 0);
    EXPECT_EQ(level->getMainBar(), nullptr);

    SLStandInCalls::clear();
    level->createWindows();
    const std::vector<std::string> made = SLStandInCalls::recent(13);
    const std::vector<std::string> makeOrder = { "new SLLeftPanel", "new SLMiddlePanel", "new SLRightPanel",
        "new CSLSwapArmiesDlg", "new CSLCityBuildPanel", "new SLSciencePanel", "new SLStatisticsGUI",
        "new SLMyCountryGUI", "new SLCaptivePersonsGUI", "new SLPlayerDefeatGUI", "new SLMsgBox",
        "new SLBattleStatsDlg", "new SLPersonFastSelectionGUI" };
    EXPECT_EQ(made, makeOrder);
    EXPECT_EQ(getInfoPanelSwitches() & 1, 1);
    ASSERT_NE(SLMiddlePanel::getInstance(), nullptr);
    EXPECT_NE(SLMsgBox::getInstance(), nullptr);

    // A second set-up makes nothing that is there already.
    SLStandInCalls::clear();
    // A second createWindows remakes only the message box; the other windows are kept.
    level->createWindows();
    EXPECT_EQ(SLStandInCalls::recent(13), std::vector<std::string> { "new SLMsgBox" });
}

// The level's mouse events are in pixels: a move picks the map point under
// the event itself, not under where the cursor stood at the last frame.
TEST_F(StrategicInputRun, AMoveOverTheMapPicksThePointUnderTheMouse)
{
    Vector3 centre;
    ASSERT_TRUE(pickScreenCentreOverCapital(centre));
    const float x = screenWidth() * 0.4f;
    const float y = screenHeight() * 0.55f;
    Vector3 expected;
    ASSERT_TRUE(level->getStrategicMap()->pickMapPoint(x, y, expected));
    // The two points must differ, or the check below would pass even with a stale pick.
    ASSERT_FALSE(expected == centre);
    g_lastPickedMapPoint = centre;
    mouse(gui_elements::ME_MOVED, x, y);
    EXPECT_EQ(g_lastPickedMapPoint, expected);
}

TEST_F(StrategicInputRun, ADragOverAnOwnPersonSelectsIt)
{
    const float w = screenWidth();
    const float h = screenHeight();
    // My person stands under the screen centre; the tick gives its figure a radius.
    SLPerson* mine = myPersonAt(w * 0.5f, h * 0.5f);
    application->Tick();
    // Far from the figure (a click near it picks it): a short drag selects nothing.
    ASSERT_GT(mine->getFish()->radius, 0.0f);
    // A 4-pixel drag in the top-left corner is too short for a rectangle and selects nothing.
    drag(w * 0.05f, h * 0.1f, w * 0.05f + 4.0f, h * 0.1f + 4.0f);
    CSLSelectHelper* selection = getMySelectHelper();
    EXPECT_EQ(selection->getSelectedPerson(), nullptr);
    // The rectangle is the one the mouse drew: it ends short of the figure.
    drag(w * 0.05f, h * 0.1f, w * 0.3f, h * 0.3f);
    EXPECT_EQ(selection->getSelectedPerson(), nullptr);

    // This rectangle covers the centre: the person is selected, the rectangle is ended with the
    // release, and the state changes.
    drag(w * 0.05f, h * 0.1f, w * 0.95f, h * 0.9f);
    EXPECT_EQ(selection->getSelectedPerson(), mine);
    EXPECT_FALSE(level->rectangleSelection);
    ASSERT_NE(level->getControlState(), nullptr);
    EXPECT_EQ(level->getControlState()->getName(), "PersonSelected");

    // A press on a person never starts a rectangle.
    mouse(gui_elements::ME_MOVED, w * 0.5f, h * 0.5f);
    mouse(gui_elements::ME_PRESSED, w * 0.5f, h * 0.5f);
    EXPECT_FALSE(level->rectangleSelection);
    mouse(gui_elements::ME_RELEASED, w * 0.5f, h * 0.5f);
}

TEST_F(StrategicInputRun, ADragOverOnlyForeignCitiesSelectsNothing)
{
    // The rectangle covers the left 60% of the screen; a selected city, if any, must be mine.
    drag(0.0f, screenHeight() * 0.1f, screenWidth() * 0.6f, screenHeight() * 0.9f);
    CSLSelectHelper* selection = getMySelectHelper();
    const SLCity* chosen = selection->getSelectedCity();
    EXPECT_TRUE(chosen == nullptr || chosen->getPlayerId() == level->getMyPlayer()->getId());
    EXPECT_EQ(selection->getSelectedPerson(), nullptr);
}

TEST_F(StrategicInputRun, NumpadPlusAndMinusChangeTheSpeedButton)
{
    // The campaign starts at normal speed; each plus steps up to the fastest and stops there, each
    // minus steps down to stop.
    ASSERT_EQ(level->getMainBar()->getSelectedSpeedButton(), "sl_mb/play");
    key(SLKEY_NUMPAD_PLUS);
    EXPECT_EQ(level->getMainBar()->getSelectedSpeedButton(), "sl_mb/ffwd");
    key(SLKEY_NUMPAD_PLUS);
    EXPECT_EQ(level->getMainBar()->getSelectedSpeedButton(), "sl_mb/fffwd");
    key(SLKEY_NUMPAD_PLUS);
    EXPECT_EQ(level->getMainBar()->getSelectedSpeedButton(), "sl_mb/fffwd") << "no speed above the fastest";
    key(SLKEY_NUMPAD_MINUS);
    key(SLKEY_NUMPAD_MINUS);
    EXPECT_EQ(level->getMainBar()->getSelectedSpeedButton(), "sl_mb/play");
    key(SLKEY_NUMPAD_MINUS);
    EXPECT_EQ(level->getMainBar()->getSelectedSpeedButton(), "sl_mb/stop");
}

TEST_F(StrategicInputRun, EscapeClosesTheSciencePanelAndInfoKeysSwitchThePanels)
{
    SLSciencePanel* science = level->getWindows()->getSciencePanel();
    science->show();
    gui_elements::KeyEvent escape;
    escape.id = gui_elements::KE_RELEASED;
    escape.keyCode = SLKEY_ESCAPE;
    level->onKeyEvent(&escape);
    EXPECT_FALSE(science->isShown());
    // Escape closing the science panel is consumed, so no other handler sees it.
    EXPECT_TRUE(escape.consumed);

    const bool persons = cv_sl_IsPersonInfoVisible->boolValue();
    key(SLKEY_I);
    EXPECT_NE(cv_sl_IsPersonInfoVisible->boolValue(), persons);
    const uint8_t switches = getInfoPanelSwitches();
    key(SLKEY_N);
    EXPECT_NE(getInfoPanelSwitches() & 1, switches & 1);
    EXPECT_EQ(cv_sl_IsCityInfoVisible->boolValue(), (getInfoPanelSwitches() & 1) != 0);
    // Alt+N flips bit 2 instead; Ctrl+Shift+N leaves bit 8 as it was.
    key(SLKEY_N, gui_elements::ME_BTN_ALT);
    EXPECT_NE(getInfoPanelSwitches() & 2, switches & 2);
    key(SLKEY_N, gui_elements::ME_BTN_CTRL | gui_elements::ME_BTN_SHIFT);
    EXPECT_EQ(getInfoPanelSwitches() & 8, switches & 8) << "Ctrl with Shift is no switch";
}

// Esc over the diplomacy window puts the middle panel's page back as it was
// (the page and its read-only flag) and takes the key.
TEST_F(StrategicInputRun, EscapeOverTheDiplomacyWindowShowsTheMiddlePanelsPageAgain)
{
    SLDiplomacyWindow* diplomacy = level->getWindows()->getDiplomacy();
    ASSERT_NE(diplomacy, nullptr);
    SLMiddlePanel::showPage(SLMiddlePanel::PageCity, true);
    diplomacy->show();
    gui_elements::KeyEvent escape;
    escape.id = gui_elements::KE_RELEASED;
    escape.keyCode = SLKEY_ESCAPE;
    level->onKeyEvent(&escape);
    EXPECT_TRUE(escape.consumed);
    EXPECT_FALSE(diplomacy->isShown());
    EXPECT_EQ(SLMiddlePanel::getPage(), SLMiddlePanel::PageCity);
    EXPECT_TRUE(SLMiddlePanel::isReadOnly());

    gui_elements::KeyEvent again;
    again.id = gui_elements::KE_RELEASED;
    again.keyCode = SLKEY_ESCAPE;
    level->onKeyEvent(&again);
    EXPECT_FALSE(again.consumed) << "nothing left to close";
    // The middle panel is put back to no page.
    SLMiddlePanel::showPage(SLMiddlePanel::PageNone, false);
}

TEST_F(StrategicInputRun, InfoPanelsHangOverTheirFiguresWhileTheirKeysLeaveThemOn)
{
    // SavedCVar restores the person info setting when the test ends.
    testing_support::SavedCVar personSwitch(cv_sl_IsPersonInfoVisible);
    cv_sl_IsPersonInfoVisible->setBool(true);
    setInfoPanelSwitch(1, true);
    SLPlayer* me = level->getMyPlayer();
    SLPerson* general = nullptr;
    // The first person with a table row who is not yet in the game is placed for me at the screen
    // centre.
    for (const auto& person : level->getPersonManager()->getAll()) {
        if (person->getTableRow() && !person->isInGame()) {
            general = person.get();
            break;
        }
    }
    ASSERT_NE(general, nullptr);
    ASSERT_TRUE(standForMeAtScreenCentre(general));
    application->Tick();

    SLFishInfoPanelManager* panels = level->getInfoPanels();
    ASSERT_NE(panels, nullptr);
    SLFishInfoPanel* panel = panels->findPersonPanel(general->getId());
    ASSERT_NE(panel, nullptr);
    gui_elements::GuiElement* element = panel->getElement();
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->isVisible());
    ASSERT_NE(panel->findPart("Name"), nullptr);
    ASSERT_NE(panel->findPart("Army"), nullptr);
    EXPECT_EQ(panel->findPart("Name")->getCaption(), general->getNameW());
    EXPECT_EQ(panel->findPart("Army")->getCaption(), intToWString(general->getArmy()->getCount()));
    // Its bottom edge on the projection of the point over the figure, its middle above it.
    const SLMovableFish* figure = general->getFish();
    // The point 20 units above the figure and one radius along z; its projection must fall within
    // 1 pixel of the panel's bottom middle.
    const Vector3 top = figure->getPos() + Vector3(0.0f, 20.0f, figure->radius);
    const Vector3 screen = application->strategicSceneManager->worldToScreen(top);
    EXPECT_NEAR(element->getLeft() + element->getWidth() * 0.5f, screen.x, 1.0f);
    EXPECT_NEAR(element->getTop() + element->getHeight(), screen.y, 1.0f);

    // Every city has its panel; the capital's shows its name.
    EXPECT_EQ(panels->getPanels(SLFishInfoPanelManager::Cities).size(),
        static_cast<size_t>(level->getCityManager()->getCitiesCount()));
    const SLCity* capital = me->getCapital();
    ASSERT_NE(capital, nullptr);
    SLFishInfoPanel* cityPanel = panels->findCityPanel(capital->getId());
    ASSERT_NE(cityPanel, nullptr);
    ASSERT_NE(cityPanel->getElement(), nullptr);
    EXPECT_TRUE(cityPanel->getElement()->isVisible());
    ASSERT_NE(cityPanel->findPart("Name"), nullptr);
    EXPECT_EQ(cityPanel->findPart("Name")->getCaption(), capital->getNameW());
    EXPECT_EQ(cityPanel->findPart("Army")->getCaption(), intToWString(capital->getArmy()->getCount()));

    // I and N put them away.
    key(SLKEY_I);
    key(SLKEY_N);
    application->Tick();
    EXPECT_FALSE(element->isVisible());
    EXPECT_FALSE(cityPanel->getElement()->isVisible());
}

// The skill influences on a person and on a city show as icons on their
// panels, first to last as far as there is room, each with the influence's
// name and its author as tooltip, given by the panels' icon hint.
TEST_F(StrategicInputRun, InfoPanelIconsShowTheSkillInfluencesOnTheirObjects)
{
    testing_support::SavedCVar personSwitch(cv_sl_IsPersonInfoVisible);
    cv_sl_IsPersonInfoVisible->setBool(true);
    setInfoPanelSwitch(1, true);
    SLPlayer* me = level->getMyPlayer();
    std::vector<SLPerson*> generals;
    for (const auto& person : level->getPersonManager()->getAll()) {
        // The first two table persons not yet in the game: one gets the influences, the other is
        // their author.
        if (person->getTableRow() && !person->isInGame() && generals.size() < 2) {
            generals.push_back(person.get());
        }
    }
    ASSERT_EQ(generals.size(), 2u);
    SLPerson* general = generals[0];
    const SLPerson* author = generals[1];
    ASSERT_TRUE(standForMeAtScreenCentre(general));
    SLCity* capital = me->getCapital();
    ASSERT_NE(capital, nullptr);
    const char* const names[] = { "Agitation", "Sabotage", "Propaganda", "Bribery", "Espionage" };
    for (const char* name : names) {
        // Five influences by the author, so every icon slot is filled; the loop below reads
        // names[slot], so there are at most five slots.
        general->setSkillInfluence(name, author->getId(), -1, true);
    }
    // An influence with author -1 on the capital.
    capital->getSkillInfluences()->setSkillInfluence("Sabotage", -1, -1, true);
    application->Tick();

    SLFishInfoPanelManager* panels = level->getInfoPanels();
    const SLFishInfoPanel* panel = panels->findPersonPanel(general->getId());
    const SLFishInfoPanel* cityPanel = panels->findCityPanel(capital->getId());
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(cityPanel, nullptr);
    CStringTable& texts = CStringTable::instance();
    for (int32_t slot = 0; slot < kInfoPanelIcons; ++slot) {
        const std::string part = "Icon" + std::to_string(slot);
        const gui_elements::GuiElement* icon = panel->findPart(part.c_str());
        ASSERT_NE(icon, nullptr) << part;
        EXPECT_TRUE(icon->isVisible()) << part;
        // The tooltip is the influence's text, a line break and the author's name.
        EXPECT_EQ(icon->getToolTip(), texts.getText(names[slot]) + u"\n" + author->getNameW()) << part;
        EXPECT_EQ(icon->getToolTipListener(), panels->getIconHint()) << part;
    }
    const gui_elements::GuiElement* cityIcon = cityPanel->findPart("Icon0");
    ASSERT_NE(cityIcon, nullptr);
    EXPECT_TRUE(cityIcon->isVisible());
    EXPECT_EQ(cityIcon->getToolTip(), texts.getText("Sabotage")) << "no author, no second line";
    EXPECT_FALSE(cityPanel->findPart("Icon1")->isVisible());

    // Only the icons take the mouse: the hint finds them, the map the rest.
    gui_elements::GuiElement* icon = panel->findPart("Icon0");
    gui_elements::GuiElement* window = panels->getIconHint()->createToolTip(icon);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getCaption(), icon->getToolTip());
    panel->getElement()->_update();
    const gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    const float width = static_cast<float>(overlays->getViewportWidth());
    const float height = static_cast<float>(overlays->getViewportHeight());
    // The element's centre in pixels is turned into fractions of the viewport, which findElementAt
    // takes.
    const auto centre = [&](gui_elements::GuiElement* e) {
        return panel->getOverlay()->findElementAt((e->_getDerivedLeft(true) + e->getWidth() * 0.5f) / width,
            (e->_getDerivedTop(true) + e->getHeight() * 0.5f) / height, true);
    };
    gui_elements::GuiElement* hit = centre(icon);
    EXPECT_EQ(hit, icon) << (hit != nullptr ? hit->getName() : std::string("none"));
    // The name part does not take the mouse, so the overlay finds nothing there.
    hit = centre(panel->findPart("Name"));
    EXPECT_EQ(hit, nullptr) << (hit != nullptr ? hit->getName() : std::string("none"));

    // An influence gone takes its icon along; the rest move up.
    general->setSkillInfluence("Agitation", author->getId(), -1, false);
    // All influences are cleared and only Bribery is set again: it moves up into the first slot.
    for (const char* name : names) {
        if (std::string(name) != "Agitation") {
            general->setSkillInfluence(name, author->getId(), -1, false);
        }
    }
    general->setSkillInfluence("Bribery", author->getId(), -1, true);
    application->Tick();
    EXPECT_TRUE(panel->findPart("Icon0")->isVisible());
    EXPECT_EQ(panel->findPart("Icon0")->getToolTip(), texts.getText("Bribery") + u"\n" + author->getNameW());
    EXPECT_FALSE(panel->findPart("Icon1")->isVisible());
}

TEST_F(StrategicInputRun, CheatKeysRunTheirWorkOnlyWithTheirSwitches)
{
    SLSkyFogLayers* layers = level->getStrategicMap()->getSkyFogLayers();
    ASSERT_NE(layers, nullptr);
    SLPlayer* me = level->getMyPlayer();
    SLCity* capital = me->getCapital();
    ASSERT_NE(capital, nullptr);
    SLLocalConstructionStack* stack = capital->getConstructionStack();
    ASSERT_NE(stack, nullptr);
    // A large amount of two resources, so ordering a squad does not fail for lack of funds.
    me->addResource(0, 0, 1.0e6f);
    me->addResource(0, 1, 1.0e6f);
    // Clears the queries first, so success means this order queued something.
    const auto order = [&] {
        stack->squadQueries.clear();
        return stack->orderSquad(stack, "Infantry_" + me->getNation(), false) && !stack->squadQueries.empty();
    };

    // Without the switches nothing happens.
    const bool fog = layers->isEnabled();
    key(SLKEY_C, gui_elements::ME_BTN_CTRL);
    EXPECT_EQ(layers->isEnabled(), fog);
    ASSERT_TRUE(order());
    // Without the flag Q leaves the queued squad.
    key(SLKEY_Q);
    EXPECT_FALSE(stack->squadQueries.empty());

    // The flag is set by hand, since the game settings turned the hotkeys off; it is cleared again
    // at the end.
    application->setFlag(APP_HACK_HOTKEYS, true);
    key(SLKEY_C, gui_elements::ME_BTN_CTRL);
    EXPECT_NE(layers->isEnabled(), fog) << "Ctrl+C switches the map layers";
    key(SLKEY_C, gui_elements::ME_BTN_CTRL);
    EXPECT_EQ(layers->isEnabled(), fog);
    // Q runs the queues a thousand days: the squad is done.
    key(SLKEY_Q);
    EXPECT_TRUE(stack->squadQueries.empty());
    // The thousand days may leave news boxes open, which hold the keys.
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    // At most 20 modal boxes are hidden; none may remain, as one would take the keys meant for the
    // map.
    for (int i = 0; i < 20 && overlays->getModalOverlay() != nullptr; ++i) {
        overlays->getModalOverlay()->hide();
    }
    ASSERT_EQ(overlays->getModalOverlay(), nullptr);
    // F6 fills the budget, then runs the queues the same way.
    ASSERT_TRUE(order());
    const float industry = me->getBudget()->getResource(0, 0);
    key(SLKEY_F6);
    EXPECT_TRUE(stack->squadQueries.empty());
    // F6 raised the first resource and finished the squad.
    EXPECT_GT(me->getBudget()->getResource(0, 0), industry);
    application->setFlag(APP_HACK_HOTKEYS, false);
}

TEST_F(StrategicInputRun, HeldAltShowsTheOtherPersonsPathsUntilItIsLetGo)
{
    const float w = screenWidth();
    const float h = screenHeight();
    SLPerson* walker = myPersonAt(w * 0.5f, h * 0.5f);
    ASSERT_NE(walker->getPathRender(), nullptr);
    // Held Alt shows my person's path; the Alt release sent as KE_CLICKED without modifiers hides
    // it.
    key(SLKEY_LEFT_ALT, gui_elements::ME_BTN_ALT, gui_elements::KE_HELD);
    EXPECT_TRUE(walker->getPathRender()->isShown());
    key(SLKEY_LEFT_ALT, 0, gui_elements::KE_CLICKED);
    EXPECT_FALSE(walker->getPathRender()->isShown());
}

TEST_F(StrategicInputRun, TreePlacingPutsATreeWhereTheLeftButtonGoesDown)
{
    CTreeContainer* trees = CTreeContainer::getInstance();
    ASSERT_NE(trees, nullptr);
    ASSERT_FALSE(trees->getList(0).empty());
    const size_t before = trees->treeCount();
    const int32_t type = trees->getList(0).front()->getType()->gameId;
    // A tree type taken from the first list, so the press places a known type.
    cv_d_TreeForAdd->setFromString(std::to_string(type).c_str());
    mouse(gui_elements::ME_MOVED, screenWidth() * 0.5f, screenHeight() * 0.5f);
    // A left press with a tree type set places a tree and starts no rectangle.
    mouse(gui_elements::ME_PRESSED, screenWidth() * 0.5f, screenHeight() * 0.5f);
    EXPECT_EQ(trees->treeCount(), before + 1);
    EXPECT_FALSE(level->rectangleSelection);
    // A right press at the same spot removes a tree.
    mouse(gui_elements::ME_PRESSED, screenWidth() * 0.5f, screenHeight() * 0.5f, 1);
    EXPECT_LE(trees->treeCount(), before);
    cv_d_TreeForAdd->setFromString("999999");
    // An unknown type id ends the placing: the setting goes to -1.
    mouse(gui_elements::ME_PRESSED, screenWidth() * 0.5f, screenHeight() * 0.5f);
    EXPECT_EQ(cv_d_TreeForAdd->intValue(), -1) << "an unknown tree type ends the placing";
}

TEST_F(StrategicInputRun, TabWithHackHotkeysMakesTheNextLivingNationTheHumanOne)
{
    const int32_t before = level->getMyPlayerNum();
    // Shift+Ctrl+Tab does nothing while the hotkeys flag is off.
    key(SLKEY_TAB, gui_elements::ME_BTN_SHIFT | gui_elements::ME_BTN_CTRL);
    EXPECT_EQ(level->getMyPlayerNum(), before) << "hack hotkeys are off";
    application->setFlag(APP_HACK_HOTKEYS, true);
    key(SLKEY_TAB, gui_elements::ME_BTN_SHIFT | gui_elements::ME_BTN_CTRL);
    // With the flag, another nation becomes mine, and it must be alive.
    EXPECT_NE(level->getMyPlayerNum(), before);
    EXPECT_TRUE(level->getMyPlayer()->isAlive());
    application->setFlag(APP_HACK_HOTKEYS, false);
}

TEST_F(StrategicInputRun, ShiftCWithHackHotkeysSwitchesTheCityFigures)
{
    SLCityManager* cities = level->getCityManager();
    ASSERT_TRUE(cities->areFiguresVisible());
    // Shift+C with the hotkeys flag flips the city figures; with Ctrl added it does nothing.
    key(SLKEY_C, gui_elements::ME_BTN_SHIFT);
    EXPECT_TRUE(cities->areFiguresVisible()) << "hack hotkeys are off";
    application->setFlag(APP_HACK_HOTKEYS, true);
    key(SLKEY_C, gui_elements::ME_BTN_SHIFT);
    EXPECT_FALSE(cities->areFiguresVisible());
    EXPECT_FALSE(level->getMyPlayer()->getCapital()->getFish()->visible);
    key(SLKEY_C, gui_elements::ME_BTN_SHIFT | gui_elements::ME_BTN_CTRL);
    EXPECT_FALSE(cities->areFiguresVisible()) << "Shift only";
    key(SLKEY_C, gui_elements::ME_BTN_SHIFT);
    EXPECT_TRUE(cities->areFiguresVisible());
    EXPECT_TRUE(level->getMyPlayer()->getCapital()->getFish()->visible);
    application->setFlag(APP_HACK_HOTKEYS, false);
}

// Ctrl+F11 in debug mode opens a test browser of its own each time: kept by
// the object repository without a name, shown with the top-level tests.
TEST_F(StrategicInputRun, CtrlF11InDebugModeOpensANewTestBrowser)
{
    // The counts are read first, so only the runners this test adds are checked.
    auto& keeper = ObjectRepository::keeper<GUITestRunner>::instance();
    const size_t before = keeper.objects.size();
    const size_t namedBefore = keeper.names.size();
    key(SLKEY_F11, gui_elements::ME_BTN_CTRL);
    EXPECT_EQ(keeper.objects.size(), before) << "outside debug mode";
    application->debugMode = true;
    // Shift+Ctrl+F11 opens nothing even in debug mode.
    key(SLKEY_F11, gui_elements::ME_BTN_SHIFT | gui_elements::ME_BTN_CTRL);
    EXPECT_EQ(keeper.objects.size(), before) << "Ctrl only";
    key(SLKEY_F11, gui_elements::ME_BTN_CTRL);
    key(SLKEY_F11, gui_elements::ME_BTN_CTRL);
    application->debugMode = false;
    // Two presses give two runners, with different names and none of them named in the keeper.
    ASSERT_EQ(keeper.objects.size(), before + 2);
    EXPECT_EQ(keeper.names.size(), namedBefore);
    EXPECT_NE(keeper.objCleaner, nullptr);
    // The keeper has a cleaner and is listed as a persistent keeper of the repository.
    EXPECT_EQ(ObjectRepository::instance().persistentKeepers.count(&keeper), 1u);
    const GUITestRunner* first = keeper.objects[before];
    const GUITestRunner* second = keeper.objects[before + 1];
    EXPECT_NE(first->getName(), second->getName());
    for (const GUITestRunner* runner : { first, second }) {
        EXPECT_TRUE(runner->isVisible());
        ASSERT_NE(runner->getOverlay(), nullptr);
        EXPECT_TRUE(runner->getOverlay()->isShown());
        EXPECT_EQ(runner->getOverlay()->getZOrder(), GUITestRunner::kOverlayZOrder);
        ASSERT_NE(runner->getPanel(), nullptr);
        EXPECT_EQ(runner->getPanel()->getName(), runner->getName());
        ASSERT_NE(runner->getListBox(), nullptr);
        std::vector<std::string> names;
        // Each runner's list box holds the top-level autotests, in the order
        // collectTopLevelAutotestNames gives.
        collectTopLevelAutotestNames(names);
        ASSERT_FALSE(names.empty());
        ASSERT_EQ(runner->getListBox()->getItemCount(), static_cast<int32_t>(names.size()));
        EXPECT_EQ(wideToString(runner->getListBox()->getItemCaption(0)), names.front());
    }
    // The runners are removed so they do not stay into the next test.
    keeper.clean(nullptr);
}

TEST_F(StrategicInputRun, TheNewsBoxGoesAwayOnAClickOrEscapeAndHasNoEmptyBarBelow)
{
    SLMsgBox* news = SLMsgBox::getInstance();
    ASSERT_NE(news, nullptr);
    gui_elements::GuiManager* gui = gui_elements::GuiManager::getInstance();
    // There is no element named "sl_msg_box"; the box listens to clicks on its background element.
    EXPECT_EQ(gui->findElement("sl_msg_box"), nullptr);
    gui_elements::GuiElement* background = gui->findElement(SLMsgBox::kBackground);
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(background->getMouseListener(), news);

    SLMsgBox::showMessage(u"News", u"Title", u"Text", WString(), SLMsgBox::kBackground);
    ASSERT_TRUE(news->isShown());
    // Escape hides the shown news box.
    key(SLKEY_ESCAPE);
    EXPECT_FALSE(news->isShown());

    SLMsgBox::showMessage(u"News", u"Title", u"Text", WString(), SLMsgBox::kBackground);
    ASSERT_TRUE(news->isShown());
    gui_elements::MouseEvent click;
    click.id = gui_elements::ME_CLICKED;
    // A click on the background hides the box and is consumed.
    background->getMouseListener()->mouseClicked(&click);
    EXPECT_FALSE(news->isShown());
    EXPECT_TRUE(click.consumed);
}

} // namespace
