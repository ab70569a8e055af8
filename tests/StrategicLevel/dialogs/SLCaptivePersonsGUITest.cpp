// The prisoners panel and the defeat message in the running game on the
// null back end: the human nation's captives come up two at a time with
// their choices, the button carries the choices out (execution for the
// captives left alone), hire and watch are offered only where they may be,
// and a nation's death shows the defeat message, whose close button sends
// the human player back to the main menu.
#include "StrategicLevel/dialogs/SLCaptivePersonsGUI.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/dialogs/SLPlayerDefeatGUI.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "StrategicLevel/hud/SLMiddlePanel.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/widgets/CCheckBoxGuiElement.h"

#include "support/GameFolderSupport.h"
#include "support/SavedCVar.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The element with that name, looked up in the GUI manager.
gui_elements::GuiElement* element(const std::string& name)
{
    return gui_elements::GuiManager::getInstance()->findElement(name);
}

// Sends the listener the same action event a click would. The id is 1001 and the text names the
// pressed element, so handlers can tell sources apart by text alone.
void press(gui_elements::ActionListener* listener, const std::string& source)
{
    gui_elements::ActionEvent event;
    event.id = 1001;
    event.text = source;
    listener->actionPerformed(&event);
}

class PrisonersRun : public testing_support::GameFolderTest {
protected:
    void SetUp() override
    {
        // The config text holds tab-separated name and value lines. It starts the game straight
        // into the strategic level with quests disabled.
        makeGame("startUpVideo\tfalse\nstart\tstrateg\nd_existHackHotKey\ttrue\nfadeIn\tfalse\n"
                 "sl_quest_disable\ttrue\n");
        ASSERT_TRUE(application->StartUp(""));
        level = CStrategicLevel::getInstance();
        ASSERT_NE(level, nullptr);
        persons = SLPersonManager::getInstance();
        players = SLPlayersManager::getInstance();
        russia = players->getPlayerByNation("Russia");
        germany = players->getPlayerByNation("Germany");
        ASSERT_NE(russia, nullptr);
        ASSERT_NE(germany, nullptr);
        // Russia is made the human nation, so its captives are the ones the panel shows.
        level->setMyPlayerNum(russia->getId());
        panel = SLCaptivePersonsGUI::getInstance();
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override
    {
        // The base teardown runs first. Then the two cvars that the config switched on are reset
        // for later tests.
        GameFolderTest::TearDown();
        cv_d_existHackHotKey->setBool(false);
        cv_sl_quest_disable->setBool(false);
    }

    // German persons in the game, taken captive by Russia.
    std::vector<SLPerson*> germanCaptives(size_t count)
    {
        std::vector<SLPerson*> taken;
        for (const auto& person : persons->getAll()) {
            if (taken.size() == count) {
                break;
            }
            if (person->isInGame() && person->getPlayer() == germany) {
                russia->addCaptive(person.get());
                taken.push_back(person.get());
            }
        }
        return taken;
    }

    CStrategicLevel* level = nullptr;
    SLPersonManager* persons = nullptr;
    SLPlayersManager* players = nullptr;
    SLPlayer* russia = nullptr;
    SLPlayer* germany = nullptr;
    SLCaptivePersonsGUI* panel = nullptr;
};

TEST_F(PrisonersRun, TheHumanNationsCaptivesComeUpTwoAtATimeWithTheirNamesAndChoices)
{
    const std::vector<SLPerson*> captives = germanCaptives(3);
    ASSERT_EQ(captives.size(), 3U);
    // Processing Russia's captives opens the panel with the three new captives.
    russia->processCaptives();
    ASSERT_TRUE(panel->isShown());
    // Person slots are named by the panel prefix plus their index. Only slots 0 and 1 exist, which
    // is why the list is described as two at a time.
    const std::string first = std::string(SLCaptivePersonsGUI::kPersonPanel) + "0";
    const std::string second = std::string(SLCaptivePersonsGUI::kPersonPanel) + "1";
    ASSERT_NE(element(first + "/title"), nullptr);
    EXPECT_TRUE(element(second)->isVisible());
    // The title is built from a spec string filled with the captive's full name, his nation, and
    // the localized name of his political faction.
    EXPECT_EQ(element(first + "/title")->getCaption(),
        CStringTable::formatSpecString("IDS_FateOfPOWPersonCaption", captives[0]->getFullName(),
            germany->getNationW(),
            CStringTable::instance().getText(
                "IDS_" + CPoliticSystem::getFactionName(captives[0]->getPoliticType()))));
    // Execution is checked at first and cannot be unchecked by a click.
    auto* execution = dynamic_cast<gui_elements::CCheckBoxGuiElement*>(element(first + "/execution_chbox"));
    ASSERT_NE(execution, nullptr);
    EXPECT_TRUE(execution->isChecked());
    EXPECT_FALSE(execution->isEnabled());
    // Germany holds cities: watch is offered.
    EXPECT_TRUE(element(first + "/watch_chbox")->isVisible());
    // The first profession's slot shows its symbol and level.
    const SLProfession& profession = captives[0]->getAbilities()->getProfessions().at(0);
    EXPECT_EQ(
        element(first + "/profession_info_0/icon")->getMaterialName(), "sl_person_skills_" + profession.name);

    // A choice moves the check; the third captive comes up by scrolling.
    press(panel, first + "/pardon_chbox");
    EXPECT_EQ(panel->getChoice(captives[0]->getId()), "pardon_chbox");
    EXPECT_TRUE(execution->isEnabled());
    EXPECT_FALSE(execution->isChecked());
    // After scrolling by 2, slot 0 holds the third captive and slot 1 has nobody to show. The next
    // press on slot 0 therefore sets captives[2]'s choice.
    panel->scrolled(2);
    EXPECT_FALSE(element(second)->isVisible());
    press(panel, first + "/watch_chbox");
    EXPECT_EQ(panel->getChoice(captives[2]->getId()), "watch_chbox");
    // The second captive was never clicked, so he keeps the default execution choice.
    EXPECT_EQ(panel->getChoice(captives[1]->getId()), "execution_chbox");

    // The button carries out every choice, closes the panel and empties Russia's captive list.
    press(panel, SLCaptivePersonsGUI::kButton);
    EXPECT_FALSE(panel->isShown());
    EXPECT_TRUE(russia->captiveIds.empty());
    // Pardoned: home and alive.
    EXPECT_TRUE(captives[0]->isInGame());
    EXPECT_FALSE(captives[0]->isDead());
    EXPECT_EQ(captives[0]->getPlayer(), germany);
    // Left alone: executed unless he ran away on the way.
    const std::vector<int32_t>& serving = germany->personIds;
    const bool stillGerman = std::find(serving.begin(), serving.end(), captives[1]->getId()) != serving.end();
    EXPECT_NE(captives[1]->isDead(), stillGerman);
}

TEST_F(PrisonersRun, HireIsOfferedByTheCaptorsLikingOfTheCaptivesPoliticsAndItsLevels)
{
    const SLPerson* captive = germanCaptives(1).at(0);
    testing_support::SavedCVar most(cv_ai_slPersonMaxLevel);
    const int32_t levels = captive->getAbilities()->getLevelsSum();
    const int32_t type = captive->getPoliticType();
    // The captive's type must lie in the range the loop below walks, so the loop skips it exactly
    // once.
    ASSERT_GE(type, ptCommunism);
    ASSERT_LE(type, ptDemocracy);
    CPoliticSystem* politics = russia->getPoliticSystem();
    // v = most - levels + 1 = 10 throughout.
    cv_ai_slPersonMaxLevel->setInt(levels + 9);
    politics->setCurrentPolitics(type, false);
    EXPECT_TRUE(SLCaptivePersonsGUI::hireChanceSucceeds(russia, captive, 0.59f));
    EXPECT_FALSE(SLCaptivePersonsGUI::hireChanceSucceeds(russia, captive, 0.61f));
    for (int32_t system = ptCommunism; system <= ptDemocracy; ++system) {
        if (system == type) {
            continue;
        }
        politics->setCurrentPolitics(system, false);
        // The expected cut is 10 × factor. For a conformist type that is 0.4, tested at 0.39 and
        // 0.41. For an opportunist type it is 0.2. A dissident type has factor 0 and fails even at
        // 0.0.
        const float factor = politics->isConformistType(type) ? 0.04f
            : politics->isOpportunistType(type)               ? 0.02f
                                                              : 0.0f;
        SCOPED_TRACE(CPoliticSystem::getFactionName(system));
        EXPECT_EQ(SLCaptivePersonsGUI::hireChanceSucceeds(russia, captive, 0.0f), factor > 0.0f);
        if (factor > 0.0f) {
            EXPECT_TRUE(SLCaptivePersonsGUI::hireChanceSucceeds(russia, captive, 10.0f * factor - 0.01f));
            EXPECT_FALSE(SLCaptivePersonsGUI::hireChanceSucceeds(russia, captive, 10.0f * factor + 0.01f));
        }
    }
    // A maximum of 0 leaves v at 1 - levels: a captive of any level is never offered.
    cv_ai_slPersonMaxLevel->setInt(0);
    politics->setCurrentPolitics(type, false);
    EXPECT_EQ(SLCaptivePersonsGUI::hireChanceSucceeds(russia, captive, 0.0f), levels == 0);

    // A nation at its limit of persons is offered nobody.
    testing_support::SavedCVar hired(cv_ai_slMaxHiredPersons);
    // The level bar is lifted by 100 so that only the hire limit matters. The limit is set to
    // Russia's current person count, putting it at its limit.
    cv_ai_slPersonMaxLevel->setInt(levels + 100);
    cv_ai_slMaxHiredPersons->setInt(static_cast<int32_t>(russia->personIds.size()));
    // The earlier captive is still Russia's, so processing reopens the panel with him in slot 0.
    russia->processCaptives();
    ASSERT_TRUE(panel->isShown());
    EXPECT_FALSE(element(std::string(SLCaptivePersonsGUI::kPersonPanel) + "0/hire_chbox")->isVisible());
    EXPECT_EQ(panel->getHireOffers(), 0);
}

TEST_F(PrisonersRun, ADeadNationsDefeatIsShownAndClosingTheHumansSendsThePlayerToTheMenu)
{
    SLPlayerDefeatGUI* defeat = SLPlayerDefeatGUI::getInstance();
    ASSERT_NE(defeat, nullptr);
    ASSERT_FALSE(defeat->isShown());
    // A computer nation's death.
    germany->IsAlive = false;
    germany->makeDead();
    ASSERT_TRUE(defeat->isShown());
    EXPECT_EQ(element(SLPlayerDefeatGUI::kCaption)->getCaption(), germany->getNationW());
    EXPECT_EQ(element(SLPlayerDefeatGUI::kPanel)->getMaterialName(), "sl_defeat_dead_Germany");
    EXPECT_EQ(gui_elements::OverlayManager::getInstance()->getModalOverlay()->getName(),
        SLPlayerDefeatGUI::kOverlay);
    // The flag is cleared first, so the check after closing shows that the computer nation's
    // message does not raise it.
    application->setFlag(APP_SHOW_MAIN_MENU, false);
    press(defeat, SLPlayerDefeatGUI::kCloseButtons[1]);
    EXPECT_FALSE(defeat->isShown());
    EXPECT_FALSE(application->testFlag(APP_SHOW_MAIN_MENU));

    // The human nation's: its panels close.
    SLMiddlePanel::showPage(SLMiddlePanel::PageCity, false);
    SLRightPanel::setMode(SLRightPanel::ModeCity);
    russia->IsAlive = false;
    russia->makeDead();
    ASSERT_TRUE(defeat->isShown());
    EXPECT_EQ(SLMiddlePanel::getPage(), SLMiddlePanel::PageNone);
    EXPECT_EQ(SLRightPanel::getMode(), SLRightPanel::ModeEmpty);
    EXPECT_EQ(element(SLPlayerDefeatGUI::kPanel)->getMaterialName(), "sl_defeat_dead_Russia");
    EXPECT_TRUE(russia->personIds.empty());
    // Closing the human nation's message raises the flag that sends the player to the main menu.
    press(defeat, SLPlayerDefeatGUI::kCloseButtons[0]);
    EXPECT_FALSE(defeat->isShown());
    EXPECT_TRUE(application->testFlag(APP_SHOW_MAIN_MENU));
}

} // namespace
