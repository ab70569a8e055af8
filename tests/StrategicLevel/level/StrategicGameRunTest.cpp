// The strategic game in the running application on the null back end: the
// start straight into the strategic level, a game played, saved, played on
// and loaded again, and the keys that save and load.
#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLEventManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/control/CSLSelectHelper.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/diplomacy/SLQuestManager.h"
#include "StrategicLevel/hud/CSLMainBar.h"
#include "StrategicLevel/hud/SLHintManager.h"
#include "StrategicLevel/hud/SLMiddlePanel.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/GameDate.h"
#include "StrategicLevel/map/SLFastPathFinder.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "StrategicLevel/visuals/SLCamera.h"
#include "StrategicLevel/visuals/SLFishInfoPanel.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "StrategicLevel/visuals/SLPathDebugRoutes.h"
#include "StrategicLevel/visuals/SLPathRO.h"
#include "app/CTorvane.h"
#include "app/input/CDirectInput8.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"
#include "frontend/MainMenu.h"
#include "gamegui/MsgBox.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/manager/GuiManager.h"
#include "scenery/trees/CTreeContainer.h"

#include "support/GameFolderSupport.h"

#include <gtest/gtest.h>

namespace {

class StrategicGameRun : public testing_support::GameFolderTest {
protected:
    void SetUp() override
    {
        makeGame("startUpVideo\tfalse\nstart\tstrateg\nd_existHackHotKey\ttrue\nfadeIn\tfalse\n");
        // Subclasses set profileNation before calling this SetUp; empty means no profile file and
        // the game's own choice of nation.
        if (!profileNation.empty()) {
            writeProfileNation(profileNation);
        }
        ASSERT_TRUE(application->StartUp(""));
        // Switched on after StartUp for every case and back off in TearDown before the base
        // teardown.
        cv_d_grPerf->setBool(true);
        level = CStrategicLevel::getInstance();
        ASSERT_NE(level, nullptr);
    }
    void TearDown() override
    {
        cv_d_grPerf->setBool(false);
        GameFolderTest::TearDown();
        // The configuration's switches outlive the game: the next case starts clean.
        cv_d_existHackHotKey->setBool(false);
    }

    // The first person of the table not yet in the game (no rebel), now
    // serving the human nation; null when there is none.
    SLPerson* hireIdlePersonForMe()
    {
        for (const auto& person : level->getPersonManager()->getAll()) {
            // Rebels are skipped, as are people already in the game or without a table row. The
            // hire is recorded on both sides, the person's player and the player's personIds, but
            // the person's position is left as it is.
            if (person->getTableRow() && !person->isInGame() && person->getNation() != "Rebel") {
                SLPlayer* me = level->getMyPlayer();
                person->setPlayer(me);
                me->personIds.push_back(person->getId());
                return person.get();
            }
        }
        return nullptr;
    }

    // Ticks until the date has moved on by the days (or the ticks run out).
    void playDays(int32_t days)
    {
        // The target is fixed before the loop; the 100000 cap keeps a stalled clock from hanging
        // the case, and callers check the counters themselves.
        const int32_t until = level->getDayCounter() + days;
        for (int i = 0; i < 100000 && level->getDayCounter() < until; ++i) {
            application->Tick();
        }
    }

    void pressKey(int32_t code)
    {
        // Only a release is sent, straight to the level's key handler, without going through the
        // input device.
        gui_elements::KeyEvent event;
        event.id = gui_elements::KE_RELEASED;
        event.keyCode = code;
        level->onKeyEvent(&event);
    }

    // The profile of the game folder, kept from an earlier run, names the nation.
    void writeProfileNation(const std::string& nation)
    {
        // The profile is written before StartUp, which is why subclasses set the nation ahead of
        // the base SetUp.
        std::filesystem::create_directories(temp.path() / "save" / "default");
        const Attr::AttributeHandle root = Attr::createAttribute("UserProfile", Attr::TYPE_OBJECT);
        const Attr::AttributeHandle data = Attr::createChild(root, Attr::TYPE_OBJECT, "UserData");
        Attr::createChild(data, Attr::TYPE_STRING, "Nation")->setValueString(nation);
        ASSERT_TRUE(Attr::saveToXmlFile(
            (temp.path() / "save" / "default" / "proData.xml").string(), root, false, false));
    }

    std::string profileNation;
    CStrategicLevel* level = nullptr;
};

// The same with Russia, whose campaign has historic quests.
class StrategicGameOfRussia : public StrategicGameRun {
protected:
    void SetUp() override
    {
        // Must come first: the base SetUp reads it to write the profile.
        profileNation = "Russia";
        StrategicGameRun::SetUp();
    }
};

// The same with the Ottoman Empire, whose campaign has no historic quests.
class StrategicGameOfTheOttomans : public StrategicGameRun {
protected:
    void SetUp() override
    {
        profileNation = "Ottoman";
        StrategicGameRun::SetUp();
    }
};

TEST_F(StrategicGameRun, TheStartModeOpensTheStrategicMapOfANewGame)
{
    EXPECT_EQ(application->levelType, LEVEL_STRATEGIC);
    EXPECT_EQ(formatDate(level->getDate(), "%d.%d.%d"), "4.8.1914");
    // A new game starts with exactly these three flags.
    EXPECT_EQ(level->getFlags(), SL_WAR_VIDEO_1 | SL_WAR_VIDEO_2 | SL_LANDING_VIDEO);
    ASSERT_NE(level->getStrategicMap(), nullptr);
    EXPECT_GT(level->getStrategicMap()->getWidth(), 0.0f);
    EXPECT_TRUE(level->getFastPathFinder()->isGraphBuilt());
    SLCamera* camera = CStrategicLevel::getCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(level->getMainBar(), nullptr);
    // The woods of the strategic trees file stand in the strategic scene.
    ASSERT_NE(CTreeContainer::getInstance(), nullptr);
    EXPECT_GT(CTreeContainer::getInstance()->treeCount(), 1000u);
    // One tick lets the main bar show its running speed.
    application->Tick();
    EXPECT_EQ(level->getMainBar()->getSelectedSpeedButton(), "sl_mb/play");
}

TEST_F(StrategicGameRun, ALoadBringsBackTheDateCountersAndCameraOfTheSave)
{
    playDays(2);
    SLCamera* camera = CStrategicLevel::getCamera();
    ASSERT_NE(camera, nullptr);
    // Moved before the save so the load must bring back a camera that differs from the start.
    camera->pan(120.0f, 80.0f);
    const Vector3 savedEye = camera->getPosition();
    const SYSTEMTIME savedDate = level->getDate();
    const int32_t savedDays = level->getDayCounter();
    const int32_t savedWeeks = level->getWeekCounter();
    // The key the F5 case checks for its save message: a quick save of this moment.
    pressKey(63);

    playDays(3);
    camera->pan(-300.0f, 0.0f);
    // The state must differ before the load, or the checks below would prove nothing.
    ASSERT_NE(formatDate(level->getDate(), "%d.%d.%d"), formatDate(savedDate, "%d.%d.%d"));

    level->quickLoad();
    // quickLoad replaces the level, so the level and the camera are fetched again and the old
    // pointers are not used.
    level = CStrategicLevel::getInstance();
    camera = CStrategicLevel::getCamera();
    EXPECT_EQ(formatDate(level->getDate(), "%d.%d.%d %d:%d"), formatDate(savedDate, "%d.%d.%d %d:%d"));
    EXPECT_EQ(level->getDayCounter(), savedDays);
    EXPECT_EQ(level->getWeekCounter(), savedWeeks);
    EXPECT_NEAR((camera->getPosition() - savedEye).length(), 0.0f, 0.01f);
    // A loaded game waits paused, its speed remembered.
    EXPECT_TRUE(application->is_paused());
    EXPECT_EQ(level->getMainBar()->getSelectedSpeedButton(), "sl_mb/stop");
    // No extra daily chain on the first step after the load.
    application->set_pause(false);
    application->Tick();
    // Unpaused, one tick must not advance the day counter past the saved one.
    EXPECT_EQ(level->getDayCounter(), savedDays);
}

// The names of a list's quests, in order.
std::vector<std::string> questIds(const SLQuestList& list)
{
    // Keeps the list's order, so comparisons catch reordering as well as loss.
    std::vector<std::string> ids;
    for (const auto& quest : list) {
        ids.push_back(quest->getId());
    }
    return ids;
}

std::vector<std::string> eventNames(const SLEventManager& events)
{
    std::vector<std::string> names;
    for (const SLHistoricEvent& event : events.getEvents()) {
        names.push_back(event.name);
    }
    return names;
}

TEST_F(StrategicGameOfRussia, ALoadBringsBackTheQuestsEventsAndMessagesOfTheSave)
{
    ASSERT_EQ(level->getMyPlayer()->getNation(), "Russia");
    playDays(2);
    SLQuestManager* quests = level->getQuestManager();
    ASSERT_NE(quests, nullptr);
    // Russia's historic quests wait, the first made active by hand.
    ASSERT_EQ(questIds(quests->historicQuests),
        (std::vector<std::string> { "Russia_Koenigsberg", "Russia_Lemberg" }));
    // The front quest is moved by hand; the emptied slot is then erased from the historic list.
    quests->activeQuests.push_back(std::move(quests->historicQuests.front()));
    quests->historicQuests.erase(quests->historicQuests.begin());
    // A reference to the quest object, not to its slot, so it still reaches the quest after it
    // moves to completedQuests below.
    SLQuest& active = *quests->activeQuests.front();
    active.status = QUEST_ACTIVE;
    active.time = 7;
    active.endDate = level->getDate();
    const std::string today = formatDate(level->getDate(), "%d.%d.%d");
    active.scriptParams.setNumber("kills", 3.0);
    SLMessage* message = level->getMessageManager()->addMessage(SLMessage::Military, "IDS_MSG_OnCityCapture");
    // A non-ASCII text and a script call, so the save must carry wide text and the script
    // unchanged.
    message->addArgument("city", u"Liège", "sl_game_msg_log_on_city_click('Liege')");
    message->source = u"Germany";
    // The game posts its own news too (the capitals of the start): ours is the last.
    const size_t savedMessages = level->getMessageManager()->getMessages().size();
    const std::vector<std::string> savedEvents = eventNames(*level->getEventManager());
    ASSERT_GT(savedEvents.size(), 10u);
    EXPECT_EQ(level->getEventManager()->getTableName(), "HistoricEvents1914");
    pressKey(63);

    // Play on and change all three.
    playDays(3);
    // Status, lists, messages and events are all changed after the save; the load must undo every
    // one.
    active.status = QUEST_FULFILLED;
    quests->completedQuests.push_back(std::move(quests->activeQuests.front()));
    quests->activeQuests.clear();
    level->getMessageManager()->addMessage(SLMessage::General, "IDS_MSG_OnSetCapital");
    level->getEventManager()->clearEvents();

    level->quickLoad();
    // The loaded level is a new instance, so its quest manager is fetched again too.
    level = CStrategicLevel::getInstance();
    quests = level->getQuestManager();
    EXPECT_EQ(questIds(quests->historicQuests), (std::vector<std::string> { "Russia_Lemberg" }));
    ASSERT_EQ(questIds(quests->activeQuests), (std::vector<std::string> { "Russia_Koenigsberg" }));
    EXPECT_TRUE(quests->completedQuests.empty());
    const SLQuest& loaded = *quests->activeQuests.front();
    EXPECT_EQ(loaded.status, QUEST_ACTIVE);
    EXPECT_EQ(loaded.time, 7);
    EXPECT_EQ(formatDate(loaded.endDate, "%d.%d.%d"), today);
    EXPECT_EQ(loaded.scriptParams["kills"].getNumber(), 3.0);
    EXPECT_EQ(eventNames(*level->getEventManager()), savedEvents);
    const auto& messages = level->getMessageManager()->getMessages();
    ASSERT_EQ(messages.size(), savedMessages);
    const SLMessage& last = *messages.back();
    EXPECT_EQ(last.type, SLMessage::Military);
    EXPECT_EQ(last.textKey, "IDS_MSG_OnCityCapture");
    EXPECT_EQ(last.source, u"Germany");
    EXPECT_EQ(formatDate(last.date, "%d.%d.%d"), today);
    ASSERT_EQ(last.arguments.size(), 1u);
    EXPECT_EQ(last.arguments[0]->name, "city");
    EXPECT_EQ(last.arguments[0]->value, u"Liège");
    EXPECT_EQ(last.arguments[0]->script, "sl_game_msg_log_on_city_click('Liege')");
}

TEST_F(StrategicGameOfRussia, AHistoricQuestOf1914StartsOnItsDate)
{
    SLQuestManager* quests = level->getQuestManager();
    ASSERT_NE(quests, nullptr);
    ASSERT_FALSE(quests->historicQuests.empty());
    ASSERT_EQ(quests->historicQuests.front()->getId(), "Russia_Koenigsberg");
    // Checks the formatted date every tick up to 200000 ticks and returns the date it stopped at,
    // so a failed ASSERT shows how far the clock got.
    const auto playUntil = [&](const std::string& date) {
        for (int i = 0; i < 200000 && formatDate(level->getDate(), "%d.%d.%d") != date; ++i) {
            // The historic events' boxes stop the clock: read and closed.
            if (isModalBlocking()) {
                MsgBox::closeWith("MsgBox/OK");
            }
            application->Tick();
        }
        return formatDate(level->getDate(), "%d.%d.%d");
    };
    // The 16th of August passes with the quest waiting.
    ASSERT_EQ(playUntil("16.8.1914"), "16.8.1914");
    // The quest is still waiting on the 16th and must be active by the 17th.
    EXPECT_FALSE(quests->isQuestActive("Russia_Koenigsberg"));
    ASSERT_EQ(playUntil("17.8.1914"), "17.8.1914");
    ASSERT_TRUE(quests->isQuestActive("Russia_Koenigsberg"));
    const SLQuest& quest = *quests->findQuest("Russia_Koenigsberg", quests->activeQuests);
    EXPECT_EQ(quest.status, QUEST_ACTIVE);
    // The end date is the day before the same date a month on: 17.8 to 16.9.
    EXPECT_EQ(formatDate(quest.endDate, "%d.%d.%d"), "16.9.1914");
    // Announced in a box of its own.
    EXPECT_TRUE(MsgBoxHT::instance().isShown());
}

// The wars of the record come from the campaign's script on their days: the
// start of 4 August, Austria-Hungary's later declarations, the Ottoman entry
// at the end of October; a relation changed before its day stays as it is.
// The game runs as the Ottoman Empire, which has no historic quests to read.
TEST_F(StrategicGameOfTheOttomans, TheWarsOfTheRecordBeginOnTheirDays)
{
    CRelationsManager* relations = CRelationsManager::getInstance();
    SLPlayersManager* players = SLPlayersManager::getInstance();
    ASSERT_NE(relations, nullptr);
    ASSERT_NE(players, nullptr);
    // Gives -1 where no relation exists, so a missing pair fails the comparison instead of
    // dereferencing null.
    const auto type = [&](const char* a, const char* b) {
        const SLRelation* relation
            = relations->getRelation(players->getPlayerIdByNation(a), players->getPlayerIdByNation(b));
        return relation != nullptr ? relation->type : -1;
    };
    const auto playUntil = [&](const std::string& date) {
        // A larger tick cap than the Russian case, since this run goes on into November.
        for (int i = 0; i < 400000 && formatDate(level->getDate(), "%d.%d.%d") != date; ++i) {
            if (isModalBlocking()) {
                MsgBox::closeWith("MsgBox/OK");
            }
            application->Tick();
        }
        return formatDate(level->getDate(), "%d.%d.%d");
    };
    EXPECT_EQ(type("AustriaHungary", "Serbia"), rtOpponents);
    EXPECT_EQ(type("Germany", "Russia"), rtOpponents);
    EXPECT_EQ(type("Germany", "Belgium"), rtOpponents);
    EXPECT_EQ(type("AustriaHungary", "Russia"), rtNeutral);
    EXPECT_EQ(type("Germany", "Serbia"), rtNeutral);
    EXPECT_NE(type("Belgium", "Russia"), rtAllies);
    // Raised before the long runs; the tick cap of playUntil still bounds each run.
    level->setGameSpeed(25);
    ASSERT_EQ(playUntil("5.8.1914"), "5.8.1914");
    // Austria-Hungary and Russia are still at peace on the 5th and at war by the 7th.
    EXPECT_EQ(type("AustriaHungary", "Russia"), rtNeutral);
    ASSERT_EQ(playUntil("7.8.1914"), "7.8.1914");
    EXPECT_EQ(type("AustriaHungary", "Russia"), rtOpponents);
    EXPECT_EQ(type("Germany", "Serbia"), rtOpponents);
    // Changed before the 12th: the record's war of that day does not come.
    ScriptMgr::ScriptManager::getInstance()->doString(
        "sl_set_relation_type('AustriaHungary', 'England', 'Allies', 0)");
    ASSERT_EQ(playUntil("13.8.1914"), "13.8.1914");
    EXPECT_EQ(type("AustriaHungary", "France"), rtOpponents);
    EXPECT_EQ(type("AustriaHungary", "England"), rtAllies);
    // Set from one side, the alliance must read the same from the other.
    EXPECT_EQ(type("England", "AustriaHungary"), rtAllies);
    ASSERT_EQ(playUntil("29.8.1914"), "29.8.1914");
    EXPECT_EQ(type("AustriaHungary", "Belgium"), rtOpponents);
    ASSERT_EQ(playUntil("27.10.1914"), "27.10.1914");
    // Until the 27th of October the Ottomans stay neutral to all five.
    for (const char* other : { "Russia", "England", "France", "Germany", "Serbia" }) {
        EXPECT_EQ(type("Ottoman", other), rtNeutral) << other;
    }
    ASSERT_EQ(playUntil("1.11.1914"), "1.11.1914");
    for (const char* other : { "Russia", "England", "France" }) {
        EXPECT_EQ(type("Ottoman", other), rtOpponents) << other;
        EXPECT_EQ(type(other, "Ottoman"), rtOpponents) << other;
    }
    EXPECT_EQ(type("Ottoman", "Germany"), rtAllies);
}

TEST_F(StrategicGameRun, TheHintNamesTheCityUnderTheCursorAndNothingOverThePanels)
{
    application->Tick();
    const SLCity* city = level->getCityManager()->getCity("Paris");
    ASSERT_NE(city, nullptr);
    // The picked point is set to the city's position and the three selection helpers are refreshed
    // in turn; the hint is built from their results.
    g_lastPickedMapPoint = city->getFishPos();
    CSLSelectHelper::getPersonUnderCursor(nullptr, true);
    ASSERT_EQ(CSLSelectHelper::getCityUnderCursor(true), city);
    CSLSelectHelper::getFortUnderCursor(true);
    CStringTable& texts = CStringTable::instance();
    // Name, then the capital label only when the city holds a residence, then the owner's nation,
    // each joined by a comma and space.
    WString expected = texts.getText("IDS_Paris") + u", ";
    if (city->hasResidence()) {
        expected += texts.getText("IDS_Capital") + u", ";
    }
    expected += city->getPlayer()->getNationW();

    // The mouse in the middle of the map, then over the main bar.
    CDirectInput8* input = CDirectInput8::getInstance();
    ASSERT_NE(input, nullptr);
    // Halfway across and 60% down: over the map, where the hint must show.
    input->mouse.CurPos = Vector3(application->screenSize[0] * 0.5f, application->screenSize[1] * 0.6f, 0.0f);
    level->updateGameObjectsHints();
    EXPECT_TRUE(level->getHintManager()->isShown());
    EXPECT_EQ(level->getHintManager()->getText(), expected);
    level->getHintManager()->update();

    // Two pixels from the top: over the panels, where the hint must go away.
    input->mouse.CurPos = Vector3(application->screenSize[0] * 0.5f, 2.0f, 0.0f);
    level->updateGameObjectsHints();
    EXPECT_FALSE(level->getHintManager()->isShown());
}

// The hint is made in pixels: it stands below and right of the cursor in
// pixels of the screen, and at the right and bottom edges it opens the
// other way.
TEST_F(StrategicGameRun, TheHintStandsBesideTheCursorAndStaysOnTheScreen)
{
    application->Tick();
    SLHintManager* hints = level->getHintManager();
    gui_elements::GuiElement* element = hints->getElement();
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(element->getMetricsMode(), gui_elements::GMM_PIXELS);
    CDirectInput8* input = CDirectInput8::getInstance();
    ASSERT_NE(input, nullptr);
    const float w = static_cast<float>(application->screenSize[0]);
    const float h = static_cast<float>(application->screenSize[1]);
    // The hint must be narrower than the screen, or the right-edge expectation w minus width would
    // be negative.
    ASSERT_GT(w, element->getWidth());
    // A negative left stands for the right edge less the hint's width, which
    // the hint takes from its text.
    struct Case {
        const char* where;
        float x, y;
        float left, top;
    };
    const Case cases[] = {
        { "middle", 0.5f * w, 0.5f * h, 0.5f * w + 0.015f * w, 0.5f * h + 0.03f * h },
        { "right edge", w - 2.0f, 0.5f * h, -1.0f, 0.5f * h + 0.03f * h },
        { "bottom", 0.5f * w, 0.95f * h, 0.5f * w + 0.015f * w, 0.95f * h - 0.06f * h },
        { "top left", 0.0f, 0.0f, 0.015f * w, 0.03f * h },
    };
    for (const Case& c : cases) {
        input->mouse.CurPos = Vector3(c.x, c.y, 0.0f);
        hints->showHint(u"Paris");
        hints->update();
        EXPECT_TRUE(element->isVisible()) << c.where;
        // The -1 left of the right-edge case is resolved to the screen width minus the hint's
        // width, within one pixel.
        EXPECT_NEAR(element->getLeft(), c.left < 0.0f ? w - element->getWidth() : c.left, 1.0f) << c.where;
        EXPECT_NEAR(element->getTop(), c.top, 1.0f) << c.where;
    }
}

TEST_F(StrategicGameRun, TheHintNamesThePersonUnderTheCursorWithFactionAndNation)
{
    application->Tick();
    SLPerson* general = hireIdlePersonForMe();
    ASSERT_NE(general, nullptr);
    SLPlayer* me = level->getMyPlayer();
    const SLCity* paris = level->getCityManager()->getCity("Paris");
    ASSERT_NE(paris, nullptr);
    // Set 90 units along z from Paris; the picked point then comes from the person's fish, so the
    // person, not the city, is under the cursor.
    general->SLMovableGameObject::setPos(paris->getFishPos() + Vector3(0.0f, 0.0f, -90.0f));
    g_lastPickedMapPoint = general->getFish()->getPos();
    ASSERT_EQ(CSLSelectHelper::getPersonUnderCursor(nullptr, true), general);
    CStringTable& texts = CStringTable::instance();
    // Name, faction text and nation, joined by a comma and space.
    const WString expected = general->getNameText(false) + u", "
        + texts.getText("IDS_Person_" + CPoliticSystem::getFactionName(general->getPoliticType())) + u", "
        + me->getNationW();

    CDirectInput8* input = CDirectInput8::getInstance();
    ASSERT_NE(input, nullptr);
    input->mouse.CurPos = Vector3(application->screenSize[0] * 0.5f, application->screenSize[1] * 0.6f, 0.0f);
    level->updateGameObjectsHints();
    EXPECT_TRUE(level->getHintManager()->isShown());
    EXPECT_EQ(level->getHintManager()->getText(), expected);
}

// In debug mode the person's hint goes on with what the AI reckons of him:
// his army's force and, while he has one, his war task.
TEST_F(StrategicGameRun, InDebugModeThePersonHintAddsHisArmysPowerAndHisWarTask)
{
    application->Tick();
    SLPerson* general = hireIdlePersonForMe();
    ASSERT_NE(general, nullptr);
    SLPlayer* me = level->getMyPlayer();
    ASSERT_NE(general->getArmy(), nullptr);
    // Three squads of his own nation's infantry give the army a cost above zero.
    ASSERT_TRUE(general->getArmy()->addSquads("Infantry_" + me->getNation() + "|3"));
    const SLCity* paris = level->getCityManager()->getCity("Paris");
    ASSERT_NE(paris, nullptr);
    general->SLMovableGameObject::setPos(paris->getFishPos() + Vector3(0.0f, 0.0f, -90.0f));
    g_lastPickedMapPoint = general->getFish()->getPos();
    ASSERT_EQ(CSLSelectHelper::getPersonUnderCursor(nullptr, true), general);
    CDirectInput8* input = CDirectInput8::getInstance();
    ASSERT_NE(input, nullptr);
    input->mouse.CurPos = Vector3(application->screenSize[0] * 0.5f, application->screenSize[1] * 0.6f, 0.0f);
    const auto hint = [&] {
        level->updateGameObjectsHints();
        return wideToString(level->getHintManager()->getText());
    };
    const std::string plain = hint();
    ASSERT_EQ(plain.find("Power"), std::string::npos) << "no debug lines outside debug mode";

    float cost = 0.0f;
    general->getArmy()->getApparentCountAndCost(me->getId(), &cost);
    ASSERT_GT(cost, 0.0f);
    // The cost is cut to a whole number: a cost of 1234.9 prints as "Power: 1234".
    const std::string power = "\nPower: " + std::to_string(static_cast<int64_t>(cost));
    application->debugMode = true;
    // With no task only the power line is added.
    EXPECT_EQ(hint(), plain + power) << "without a task, no task line";

    SLWarAI* war = me->getAI()->getWarAI();
    SLWarAITask* task = war->createTask(ttFort, "Paris");
    general->setTaskAI(task);
    EXPECT_EQ(hint(), plain + power + "\nTask: ttFort Paris");
    // The task and debug mode are set back before the case ends.
    general->setTaskAI(nullptr);
    application->debugMode = false;
}

TEST_F(StrategicGameRun, F9AsksFirstAndYesLoadsTheQuickSave)
{
    playDays(1);
    pressKey(63);
    const int32_t savedDays = level->getDayCounter();
    playDays(2);
    pressKey(67);
    // The key the F9 case is named for opens a confirmation box first.
    EXPECT_EQ(MsgBox::getText(), CStringTable::instance().getText("IDS_LoadingConfirmation"));
    // While the box waits nothing is loaded: the counter still shows the two days played since the
    // save.
    EXPECT_EQ(level->getDayCounter(), savedDays + 2);
    MsgBox::closeWith("MsgBox/Yes");
    // Yes loads the save; the level is a new instance, so it is fetched again.
    EXPECT_EQ(CStrategicLevel::getInstance()->getDayCounter(), savedDays);
}

TEST_F(StrategicGameRun, TheMiddlePanelsHideAndShowButtonsSlideItAwayAndBackFrameByFrame)
{
    SLMiddlePanel* middle = SLMiddlePanel::getInstance();
    ASSERT_NE(middle, nullptr);
    ASSERT_FALSE(middle->isHidden());
    const auto press = [&](const char* button) {
        // The panel is driven as if its button were clicked: an action event whose text is the
        // button's name.
        gui_elements::ActionEvent click;
        click.text = button;
        middle->actionPerformed(&click);
    };
    const auto slideOut = [&] {
        // Ticks until the slide ends, at most 200 frames.
        for (int frame = 0; frame < 200 && middle->isSliding(); ++frame) {
            application->Tick();
        }
    };

    press("sl_middle/hide");
    ASSERT_TRUE(middle->isSliding());
    slideOut();
    EXPECT_FALSE(middle->isSliding());
    EXPECT_TRUE(middle->isHidden());

    // The panel takes presses again once its slide has ended.
    press("sl_middle/show");
    ASSERT_TRUE(middle->isSliding());
    slideOut();
    EXPECT_FALSE(middle->isSliding());
    EXPECT_FALSE(middle->isHidden());
}

TEST_F(StrategicGameRun, WhileTreesArePlacedTheFrameTakesTheMapsHintAway)
{
    SLHintManager* hints = level->getHintManager();
    hints->showHint(u"Paris");
    hints->update();
    ASSERT_TRUE(hints->isVisible());
    // With d_TreeForAdd at 0 for a single frame and back at -1 afterwards, that frame must have
    // removed the hint shown just before it.
    cv_d_TreeForAdd->setInt(0);
    hints->showHint(u"Paris");
    level->oneCadrUpdate(0.03f);
    cv_d_TreeForAdd->setInt(-1);
    EXPECT_FALSE(hints->isVisible());
    EXPECT_FALSE(hints->isShown());
}

TEST_F(StrategicGameRun, AFortificationThatGoesAwayTakesItsFloatingPanelAlong)
{
    SLCity* city = nullptr;
    // The first fortification that belongs to a city; the case needs a city whose panel can be
    // looked up.
    for (SLFortification* fort : SLFortification::getAll()) {
        if (fort->getCity() != nullptr) {
            city = fort->getCity();
            break;
        }
    }
    ASSERT_NE(city, nullptr);
    SLFishInfoPanelManager* panels = level->getInfoPanels();
    ASSERT_NE(panels, nullptr);
    ASSERT_NE(panels->findFortificationPanel(city->getId()), nullptr);
    const size_t before = panels->getPanels(SLFishInfoPanelManager::Fortifications).size();
    // Removing the fortification must remove exactly its panel.
    city->setFortification(nullptr);
    EXPECT_EQ(panels->findFortificationPanel(city->getId()), nullptr);
    EXPECT_EQ(panels->getPanels(SLFishInfoPanelManager::Fortifications).size(), before - 1);
    // The panels' frame work runs without it.
    application->Tick();
}

TEST_F(StrategicGameRun, TheRouteFindersDebugDisplayDrawsTheGraphOrOneRouteFromTheScripts)
{
    SLFastPathFinder* finder = SLFastPathFinder::getInstance();
    ASSERT_NE(finder, nullptr);
    // The cast fails, giving null, unless the finder's display is the level's route display.
    auto* rows = dynamic_cast<SLPathDebugRoutes*>(finder->getDebugDisplay());
    ASSERT_NE(rows, nullptr) << "the level gives the finder no display";
    size_t links = 0;
    // Links are summed as each node stores them; showing the whole graph must draw one route per
    // stored link.
    for (int32_t id = 0; id < finder->getNodeCount(); ++id) {
        links += finder->getNode(id)->links.size();
    }
    ASSERT_GT(links, 0u);
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();

    ASSERT_EQ(scripts->doString("sl_fast_path_finder_show_debug()"), 0);
    ASSERT_EQ(rows->getRouteCount(), links);
    EXPECT_EQ(rows->getRoutes().front()->getTexture(), "st_path_point.tga");
    EXPECT_TRUE(rows->getRoutes().front()->isShown());
    EXPECT_EQ(rows->getRoutes().front()->getLayer(), SLPathDebugRoutes::kRenderLayer);

    std::vector<int32_t> ids;
    const SLCityManager* cities = level->getCityManager();
    ASSERT_TRUE(finder->findPathByPos(cities->getCity("Paris")->getFishPos(),
        cities->getCity("Berlin")->getFishPos(), &ids, SLFastPathFinder::LandAndSea));
    // At least two nodes make at least one segment; the display draws one route per segment, so 5
    // nodes give 4 routes.
    ASSERT_GE(ids.size(), 2u);
    ASSERT_EQ(scripts->doString("sl_fast_path_finder_show_path_debug('Paris', 'Berlin')"), 0);
    EXPECT_EQ(rows->getRouteCount(), ids.size() - 1);
    EXPECT_EQ(rows->getRoutes().front()->getTexture(), "st_path_point_blue.tga");
    EXPECT_FALSE(rows->getRoutes().front()->getDots().empty());

    ASSERT_EQ(scripts->doString("sl_fast_path_finder_hide_debug()"), 0);
    EXPECT_EQ(rows->getRouteCount(), 0u);
    // A table where a city name belongs must make the script call fail.
    EXPECT_NE(scripts->doString("sl_fast_path_finder_show_path_debug({}, 'Berlin')"), 0);
}

TEST_F(StrategicGameOfRussia, HomeLooksAtTheCapitalAndF9BringsTheCameraBackAsSaved)
{
    SLCamera* camera = CStrategicLevel::getCamera();
    const SLCity* capital = level->getMyPlayer()->getCapital();
    ASSERT_NE(capital, nullptr);
    EXPECT_EQ(capital->getName(), "Petrograd");
    // Panned away first, so the key must bring the view back to the capital within one unit in x
    // and z.
    camera->pan(-400.0f, -300.0f);
    pressKey(199);
    const Vector3 seen = camera->getViewGroundPoint();
    EXPECT_NEAR(seen.x, capital->getFishPos().x, 1.0f);
    EXPECT_NEAR(seen.z, capital->getFishPos().z, 1.0f);

    camera->pan(150.0f, -220.0f);
    const Vector3 savedEye = camera->getPosition();
    // Save, move the camera, then ask to load and answer Yes.
    pressKey(63);
    camera->pan(-300.0f, 100.0f);
    pressKey(67);
    MsgBox::closeWith("MsgBox/Yes");
    // Five ticks run before the camera is fetched anew from the loaded level.
    for (int i = 0; i < 5; ++i) {
        application->Tick();
    }
    camera = CStrategicLevel::getCamera();
    EXPECT_NEAR((camera->getPosition() - savedEye).length(), 0.0f, 0.01f);
}

TEST_F(StrategicGameRun, F5SaysInTheLogThatItSavedOrWhyItDidNot)
{
    const auto lastNews = [this] {
        const auto& messages = level->getMessageManager()->getMessages();
        // An empty string when the log holds no messages yet.
        return messages.empty() ? std::string() : messages.back()->getKey();
    };
    pressKey(63);
    EXPECT_EQ(lastNews(), "IDS_MSG_QuickSaveDone");
    const int32_t savedDays = level->getDayCounter();

    // A box waits for its answer: nothing is saved, and the log says why.
    playDays(1);
    // A box left waiting for its answer.
    MsgBox::show(1, u"?", "MsgBox/Yes|");
    pressKey(63);
    EXPECT_EQ(lastNews(), "IDS_MSG_QuickSaveWhileBox");
    MsgBox::closeWith("MsgBox/No");
    // The load must still bring back the first save's day, so the refused save wrote nothing.
    level->quickLoad();
    EXPECT_EQ(CStrategicLevel::getInstance()->getDayCounter(), savedDays);
}

class NewCampaignFromTheMenu : public testing_support::GameFolderTest { };

TEST_F(NewCampaignFromTheMenu, TheMenusCampaignEntryStartsRussiasCampaign)
{
    // No strategic start here: the game opens in the main menu, with no strategic level yet.
    makeGame("startUpVideo\tfalse\nfadeIn\tfalse\nd_existHackHotKey\tfalse\n");
    ASSERT_TRUE(application->StartUp(""));
    cv_d_grPerf->setBool(true);
    application->Tick();
    ASSERT_NE(MainMenu::getInstance(), nullptr);
    ASSERT_TRUE(MainMenu::getInstance()->isVisible());
    EXPECT_EQ(CStrategicLevel::getInstance(), nullptr);
    // The menu's new campaign builds the level and hides the menu; the profile-less game plays
    // Russia.
    ASSERT_TRUE(MainMenu::getInstance()->startNewCampaign());
    cv_d_grPerf->setBool(false);
    EXPECT_FALSE(MainMenu::getInstance()->isVisible());
    CStrategicLevel* level = CStrategicLevel::getInstance();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->getMyPlayer(), nullptr);
    EXPECT_EQ(level->getMyPlayer()->getNation(), "Russia");
    EXPECT_EQ(formatDate(level->getDate(), "%d.%d.%d"), "4.8.1914");
    // The start script gave the cities their garrisons; the main bar counts them.
    const int32_t squads = level->getMyPlayer()->getSquadsCount();
    EXPECT_GT(squads, 50);
    level->UpdateMainBar();
    const gui_elements::GuiElement* count
        = gui_elements::GuiManager::getInstance()->findElement("sl_mb/unions_text");
    ASSERT_NE(count, nullptr);
    // The main bar's text must show the squad count as a plain number.
    EXPECT_EQ(count->getCaption(), stringToWide(std::to_string(squads)));
}

} // namespace
