/*
 * Tests the person-selected control state on the small map: a left click on an own person enters
 * it and fills the panels, and later clicks turn into queued orders, refusal boxes or Yes/No
 * questions. Every click goes through ControlTest::click, which sets the picked map point, updates
 * the map controls and then sends events 501 and 502 to the level, so the state sees the mouse
 * where the click lands. Question boxes carry their answers as script text, read back with
 * getLastControlBox and, where needed, run in the fixture's script manager to see what a Yes would
 * call.
 */
#include "ControlTestSupport.h"

#include "StrategicLevel/actors/SLPersonActionCmds.h"
#include "StrategicLevel/actors/SLPersonSeaRoute.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLTimerCmds.h"
#include "StrategicLevel/construction/SLCityBuildings.h"
#include "StrategicLevel/control/SLPersonSelectedState.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/hud/SLMiddlePanel.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "commands/blocks/CommandIF.h"
#include "foundation/text/LuaQuote.h"
#include "gamegui/texts/CStringTable.h"
#include "support/TempDir.h"
#include "support/WideTextFiles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace control_test;

namespace {

// Fixed click targets on the small map; kInAlba is also where selectMine places the person, so a
// click there picks the person's own figure.
const Vector3 kInAlba(200.0f, 0.0f, -100.0f);
const Vector3 kInBria(300.0f, 0.0f, -120.0f);
const Vector3 kInEsta(440.0f, 0.0f, -300.0f);

// Each wide character is cut down to one char, so only plain ASCII texts such as string-table keys
// and these city names compare correctly.
std::string narrow(const WString& text)
{
    return std::string(text.begin(), text.end());
}

class PersonStateTest : public ControlTest {
protected:
    // My person at Alba, selected by a left click.
    SLPerson* selectMine()
    {
        // The left click lands on the person's own position, so the pick finds its figure and
        // selects it.
        SLPerson* mine = addPerson(kArland, kInAlba);
        click(0, mine->getPos());
        return mine;
    }

    SLPersonSelectedState* state() const
    {
        // Null whenever the level is in another control state, which is why the tests assert on it
        // before using it.
        return dynamic_cast<SLPersonSelectedState*>(level->getControlState());
    }
};

} // namespace

TEST_F(PersonStateTest, ALeftClickSelectsMyPersonAndAnOrderWalksItThere)
{
    SLPerson* mine = selectMine();
    ASSERT_NE(state(), nullptr);
    EXPECT_EQ(state()->getName(), "PersonSelected");
    EXPECT_EQ(helper()->getSelectedPerson(), mine);
    EXPECT_TRUE(mine->isSelected());
    EXPECT_EQ(SLMiddlePanel::getPage(), SLMiddlePanel::PagePerson);
    EXPECT_EQ(SLRightPanel::getMode(), SLRightPanel::ModePerson);

    // Neither general nor leader: it walks at twice its factor.
    mine->speedFactor = 2.0f;
    // The right click on a free map point becomes the move order.
    click(1, kInBria);
    ObjectCmdQueue<SLPerson>* queue = mine->getActionQueue();
    ASSERT_EQ(queue->getCommandCount(), 1u);
    auto* order = dynamic_cast<SLGoToPointActionCmd*>(queue->getCurrentCommand());
    ASSERT_NE(order, nullptr);
    // The label names the state's point-click handler, so the test knows the order came from that
    // path and not from another.
    EXPECT_EQ(order->getLabel(), "SLPersonSelectedState::onPointClick");
    EXPECT_TRUE(mine->isMoving());
    EXPECT_TRUE(mine->isShowPath());
    EXPECT_FALSE(mine->hasFlag(SLPERSON_CROSS_FOREIGN));

    // The cap of 500 updates stops the loop if the person never arrives. With speedFactor 2 no
    // update may move it more than 4 units in the x-z plane, and more than 20 updates show the
    // walk was spread over frames and not made in one jump.
    int steps = 0;
    while (mine->isMoving() && steps < 500) {
        const Vector3 before = mine->getPos();
        persons->update();
        EXPECT_LE(std::hypot(mine->getPos().x - before.x, mine->getPos().z - before.z), 4.0f + 1e-3f);
        ++steps;
    }
    EXPECT_GT(steps, 20);
    EXPECT_FALSE(mine->isMoving());
    // Arrival counts within 8 units of the clicked point, not exactly on it.
    EXPECT_LT(std::hypot(mine->getPos().x - kInBria.x, mine->getPos().z - kInBria.z), 8.0f);
    EXPECT_EQ(mine->getFish()->getAnimation(), "stay");
    // One more update is needed after the person stops before the finished order leaves the queue.
    persons->update();
    EXPECT_TRUE(queue->isEmpty());
}

TEST_F(PersonStateTest, APersonLeavingTheGameLeavesItsStateAndItsPanels)
{
    SLPerson* mine = selectMine();
    ASSERT_NE(state(), nullptr);
    mine->removeFromGame();
    // The state goes at the level's next step (here: the next state set).
    level->setControlState(nullptr, false);
    ASSERT_NE(level->getControlState(), nullptr);
    EXPECT_EQ(level->getControlState()->getName(), "Common");
    EXPECT_FALSE(mine->isSelected());
    EXPECT_TRUE(helper()->getSelectedPersons().empty());
    EXPECT_EQ(SLMiddlePanel::getPage(), SLMiddlePanel::PageNone);
    // The base-class getFish is called by name so the test reads the figure the person still
    // holds, which is expected to be gone.
    EXPECT_EQ(mine->SLMovableGameObject::getFish(), nullptr);
}

TEST_F(PersonStateTest, AnotherOrderReplacesTheFirstAtTheFront)
{
    SLPerson* mine = selectMine();
    click(1, kInBria);
    // Beyond the person's own figure, which a click would pick.
    const Vector3 second(240.0f, 0.0f, -240.0f);
    // A second right click while the first order is running.
    click(1, second);
    ObjectCmdQueue<SLPerson>* queue = mine->getActionQueue();
    // Still a single command, and it points at the second point: the new order takes the first
    // one's place instead of queueing behind it.
    ASSERT_EQ(queue->getCommandCount(), 1u);
    auto* order = dynamic_cast<SLGoToPointActionCmd*>(queue->getCurrentCommand());
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->getPoint(), second);
}

TEST_F(PersonStateTest, WithoutShiftAnArmysWayDoesNotCrossNeutralLand)
{
    SLPerson* mine = selectMine();
    mine->setArmyPresence(true, 2, true, 40.0f);
    // Without modifiers the route to kInEsta is refused outright: nothing queued, no walking.
    click(1, kInEsta);
    EXPECT_TRUE(mine->getActionQueue()->isEmpty());
    EXPECT_FALSE(mine->isMoving());
    // The same click with Shift lets the route cross and the order is queued.
    click(1, kInEsta, gui_elements::ME_BTN_SHIFT);
    EXPECT_EQ(mine->getActionQueue()->getCommandCount(), 1u);
    EXPECT_TRUE(mine->isMoving());
}

TEST_F(PersonStateTest, RefusalsShowTheirBoxes)
{
    struct Case {
        const char* what;
        uint32_t flag;
        bool myArmy;
        int32_t otherPlayer; // -1: no other person
        bool otherArmy;
        const char* key;
    };
    const Case cases[] = {
        { "not movable", SLPERSON_NOT_MOVABLE, true, -1, false, "IDS_OnPersonMoveDisabled" },
        { "fort mode", SLPERSON_FORT_MODE, true, -1, false, "IDS_OnPersonMoveDuringFortMode" },
        { "my civil person", 0, true, kArland, false, "IDS_MSG_OnForcesExchangeWithCivilPerson" },
        { "foreign, no army of mine", 0, false, kBorsk, true, "IDS_MSG_PersonHasNotLandSquadsForAttack" },
        { "foreign civil person", 0, true, kBorsk, false, "IDS_MSG_OnAttackCivilPerson" },
    };
    for (const Case& c : cases) {
        SLPerson* mine = addPerson(kArland, kInAlba);
        // A case without my army gets zero squads, which is what the "no army of mine" case needs.
        mine->setArmyPresence(c.myArmy, c.myArmy ? 2 : 0, c.myArmy, 40.0f);
        click(0, mine->getPos());
        // The flag is set after the selecting click, so only the order is refused, not the
        // selection.
        mine->setFlag(c.flag, true);
        Vector3 target = kInBria;
        if (c.otherPlayer >= 0) {
            // The other person stands 120 units away along z from Alba, so the right click picks
            // its figure instead of an empty point.
            SLPerson* other = addPerson(c.otherPlayer, kInAlba + Vector3(0.0f, 0.0f, -120.0f));
            other->setArmyPresence(c.otherArmy, 1, c.otherArmy, 30.0f);
            target = other->getPos();
        }
        // Cleared so the last box read below can only come from this case's click.
        clearControlBoxes();
        click(1, target);
        // Kind 0 is the plain message box, unlike the kind 1 question boxes with Yes/No actions
        // seen in the tests below.
        EXPECT_EQ(getLastControlBox().kind, 0) << c.what;
        EXPECT_EQ(narrow(getLastControlBox().text), c.key) << c.what;
        EXPECT_TRUE(mine->getActionQueue()->isEmpty()) << c.what;
        // Each case resets what it changed: the flag, the control state back to common, and both
        // players' person lists, so the next case starts with none listed.
        mine->setFlag(c.flag, false);
        level->setControlState(new SLCommonControlState(), false);
        players->getPlayer(kArland)->personIds.clear();
        players->getPlayer(kBorsk)->personIds.clear();
    }
}

TEST_F(PersonStateTest, AttackingANeutralCityAsksFirst)
{
    SLPerson* mine = selectMine();
    mine->setArmyPresence(true, 3, true, 40.0f);
    // A neutral city as target asks first: kind 1 with a Yes action.
    click(1, cityPos("Esta"));
    const SLControlBox& box = getLastControlBox();
    EXPECT_EQ(box.kind, 1);
    EXPECT_EQ(narrow(box.text), "IDS_MSG_OnAttackNeutral");
    // rfind with position 0 is a prefix test: the Yes part must start with the attack on city
    // IDS_Esta by person 0.
    EXPECT_EQ(box.actions.rfind("MsgBox/Yes|SLPersMan:get_person(0):attack_city(\"IDS_Esta\")", 0), 0u)
        << box.actions;
    // Nothing is queued before the answer.
    EXPECT_TRUE(mine->getActionQueue()->isEmpty());
}

TEST_F(PersonStateTest, AnEnemyCityIsAttackedAtOnce)
{
    // A mutual opponent relation makes Dova's owner an enemy, so no question is asked.
    relations->setRelationTypeMutual(kArland, kBorsk, rtOpponents, -100.0f);
    SLPerson* mine = selectMine();
    mine->setArmyPresence(true, 3, true, 40.0f);
    click(1, cityPos("Dova"));
    EXPECT_EQ(getControlBoxCount(), 0);
    // The march towards the city, watched for a change of owner, then the attack.
    const AbstractCmdQueue* queue = mine->getActionQueue();
    // Two commands: a CommandBlockOR for the march, ended by arrival or a change of owner, then a
    // CommandIF whose true branch holds the SLAttackCityActionCmd.
    ASSERT_EQ(queue->getCommandCount(), 2u);
    EXPECT_EQ(queue->getCommands().front()->getTypeName(), "CommandBlockOR");
    const auto* follow = dynamic_cast<CommandIF*>(queue->getCommands().back());
    ASSERT_NE(follow, nullptr);
    ASSERT_NE(follow->getCommandOnTrue(), nullptr);
    EXPECT_NE(follow->getCommandOnTrue()->peekSubQueue()->findCommand("SLAttackCityActionCmd"), nullptr);
}

TEST_F(PersonStateTest, QuotedTextsInTheActionsStayTexts)
{
    SLCity* evil = map->getCityManager()->addCity("Evil",
        SLPlayersManager::getInstance()->getPlayerIdByNation("Neutral"), Vector3(480.0f, 0.0f, -480.0f));
    ASSERT_NE(evil, nullptr);
    // The zone id holds a double quote, a closing parenthesis, a quoted word and a Lua comment
    // marker; the script must still pass it as one string.
    evil->ZoneId = "IDS_\") got = 'hacked' --";
    SLPerson* mine = selectMine();
    mine->setArmyPresence(true, 3, true, 40.0f);
    click(1, evil->getFishPos());
    const std::string& actions = getLastControlBox().actions;
    ASSERT_EQ(actions.rfind("MsgBox/Yes|", 0), 0u) << actions;
    // A stub SLPersMan whose attack_city stores its city argument in the global got, so running
    // the Yes action shows exactly what string arrived.
    ASSERT_EQ(scripts->doString("SLPersMan = { get_person = function(self, id) return { attack_city = "
                                "function(self, city) got = city end } end } got = nil"),
        0);
    // Only the script after the "MsgBox/Yes|" prefix is run; got then equal to the zone id means
    // the quoting kept the text whole.
    EXPECT_EQ(scripts->doString(actions.substr(std::string("MsgBox/Yes|").size())), 0);
    EXPECT_EQ(scripts->getGlobal("got").getString(), evil->getZoneId());
    // declareWarAction builds its call with luaQuote for the nation name.
    EXPECT_EQ(declareWarAction(4, players->getPlayer(kBorsk)),
        "SLPersMan:get_person(4):declare_war(" + luaQuote("Borsk") + ")");
}

TEST_F(PersonStateTest, ArmedModesAndTheirCursors)
{
    SLPerson* mine = selectMine();
    mine->setArmyPresence(true, 3, true, 40.0f);
    // The move mode is armed by hand; its cursor shows it, and the next left click orders the move
    // and disarms it.
    state()->mode = "move";
    EXPECT_EQ(state()->getCursorName(), "move");
    click(0, kInBria);
    EXPECT_EQ(mine->getActionQueue()->getCommandCount(), 1u);
    EXPECT_EQ(state()->mode, "");

    SLPerson* friendOfMine = addPerson(kArland, kInAlba + Vector3(0.0f, 0.0f, -120.0f));
    friendOfMine->setArmyPresence(true, 1, true, 30.0f);
    // In attack mode a left click on my own armed person is not turned into a forces exchange.
    state()->mode = "attack";
    EXPECT_EQ(state()->getCursorName(), "attack");
    click(0, friendOfMine->getPos());
    EXPECT_EQ(mine->getActionQueue()->findCommand("SLForcesExchangeActionCmd"), nullptr);
    // A right click cancels the armed mode and orders nothing.
    click(1, kInBria);
    EXPECT_EQ(state()->mode, "");
    // With no mode armed, a right click on my own armed person queues the forces exchange.
    click(1, friendOfMine->getPos());
    EXPECT_NE(mine->getActionQueue()->findCommand("SLForcesExchangeActionCmd"), nullptr);

    // The mouse over Dova while Borsk is not an ally shows the attack cursor; alliance or the
    // mouse over the GUI turn it back to "default".
    g_lastPickedMapPoint = cityPos("Dova");
    updateMapControls(level.get());
    EXPECT_EQ(state()->getCursorName(), "attack_game");
    relations->setRelationTypeMutual(kArland, kBorsk, rtAllies, 100.0f);
    EXPECT_EQ(state()->getCursorName(), "default");
    setMouseOverGui(true);
    EXPECT_EQ(state()->getCursorName(), "default");
}

TEST_F(PersonStateTest, AForeignPersonUnderEvaluationIsShownReadOnly)
{
    SLPerson* spied = addPerson(kBorsk, kInAlba);
    // A "FullEvaluation" daily timer on the Borsk person lets its click show it read-only while
    // the state stays "Common".
    spied->addDailyProcess(new SLPersonTimerCmd("FullEvaluation", 5, "", LuaPlus::LuaObject()));
    SLPerson* foreign = addPerson(kBorsk, kInBria);
    click(0, spied->getPos());
    EXPECT_EQ(level->getControlState()->getName(), "Common");
    EXPECT_EQ(helper()->getSelectedPerson(), spied);
    EXPECT_TRUE(SLMiddlePanel::isReadOnly());
    // A click on another foreign person leaves the first one selected.
    click(0, foreign->getPos());
    EXPECT_EQ(level->getControlState()->getName(), "Common");
    EXPECT_EQ(helper()->getSelectedPerson(), spied);
}

TEST_F(PersonStateTest, TheWarStartVideoLineComesOnce)
{
    level->setFlag(SL_WAR_VIDEO_1, true);
    // The script is handed out once: a second take finds nothing.
    EXPECT_EQ(level->takeWarStartVideoScript(), "SL:play_video('InGameVideo.FirstWarStart')");
    EXPECT_EQ(level->takeWarStartVideoScript(), "");
    level->setFlag(SL_WAR_VIDEO_2, true);
    // Flag SL_WAR_VIDEO_2 with this year on the level's date still yields no script.
    level->getDate().wYear = 1939;
    EXPECT_EQ(level->takeWarStartVideoScript(), "");
}

TEST_F(PersonStateTest, LeavingThePersonStateUnselectsItsPerson)
{
    SLPerson* mine = selectMine();
    // A left click 100 units east of Bria picks no figure and leaves the person state.
    click(0, kInBria + Vector3(100.0f, 0.0f, 0.0f));
    EXPECT_EQ(level->getControlState()->getName(), "Common");
    EXPECT_FALSE(mine->isSelected());
    EXPECT_EQ(helper()->getSelectedPerson(), nullptr);
}

TEST_F(PersonStateTest, WarAndLandingQuestionsCarryTheTableActions)
{
    SLPerson* mine = addPerson(kArland, kInAlba);
    level->setFlag(SL_WAR_VIDEO_1, true);
    // With SL_WAR_VIDEO_1 set, the first war question's Yes also plays the first-war video.
    confirmWarDeclaration(mine->getId(), players->getPlayer(kBorsk));
    EXPECT_EQ(getLastControlBox().kind, 1);
    EXPECT_EQ(getLastControlBox().actions,
        "MsgBox/Yes|SLPersMan:get_person(0):declare_war(\"Borsk\") set_pause(false) "
        "SL:play_video('InGameVideo.FirstWarStart')|MsgBox/No|SLPersMan:get_person(0):stop() "
        "set_pause(false)");
    // The video script was taken by the first question, so the second one's Yes lacks it.
    confirmWarDeclaration(mine->getId(), players->getPlayer(kBorsk));
    EXPECT_EQ(getLastControlBox().actions,
        "MsgBox/Yes|SLPersMan:get_person(0):declare_war(\"Borsk\") set_pause(false)|MsgBox/No|"
        "SLPersMan:get_person(0):stop() set_pause(false)");

    // This sea movement question to Cora carries only the No action.
    confirmSeaMovement(mine->getId(), cityId("Cora"));
    EXPECT_EQ(getLastControlBox().kind, 1);
    EXPECT_EQ(getLastControlBox().actions, "MsgBox/No|SLPersMan:get_person(0):stop() set_pause(false)");
    EXPECT_EQ(attackPersonAction(3, 8), "SLPersMan:get_person(3):attack_person(8)");
    // With true the call comes with a leading space so it can be appended to other script text.
    EXPECT_EQ(seaMovementCall(3, 2, true), " sl_confirm_sea_movement(3,2)");
}

TEST_F(PersonStateTest, ALandingNeedsAskingOnlyAtANavalBaseWithoutALandRoute)
{
    SLPerson* general = addPerson(kBorsk, cityPos("Dova"));
    general->setArmyPresence(true, 2, true, 40.0f);
    SLCity* island = city("Fira");
    SLCity* coast = city("Alba");
    // Fira has no naval base yet, so no question.
    EXPECT_FALSE(needsSeaMovementConfirmation(island, general)); // no naval base
    island->getBuildings()->completeBuilding("NavalBase", false);
    coast->getBuildings()->completeBuilding("NavalBase", false);
    // With naval bases on Fira and Alba, the landing at Fira asks first.
    EXPECT_TRUE(needsSeaMovementConfirmation(island, general));
    // The coast lies behind a nation the general may not cross ...
    EXPECT_TRUE(needsSeaMovementConfirmation(coast, general));
    // ... unless the two are at war: an army crosses an enemy's land.
    relations->setRelationTypeMutual(kArland, kBorsk, rtOpponents, 0.0f);
    EXPECT_FALSE(needsSeaMovementConfirmation(coast, general));
    relations->setRelationTypeMutual(kArland, kBorsk, rtNeutral, 0.0f);
    general->setArmyPresence(true, 0, false, 0.0f);
    // An army presence of zero squads needs no question.
    EXPECT_FALSE(needsSeaMovementConfirmation(island, general)); // no squads
    general->setArmyPresence(true, 2, true, 40.0f);
    relations->setRelationTypeMutual(kArland, kBorsk, rtAllies, 100.0f);
    // Allies need no question either.
    EXPECT_FALSE(needsSeaMovementConfirmation(island, general));
}

TEST_F(PersonStateTest, APointOverTheSeaSailsFromTheLandingPortAndAsksItsOwner)
{
    // My army on the island: Alba on the coast is reached by sea, mine, unasked.
    SLPerson* mine = addPerson(kArland, cityPos("Fira"));
    mine->setArmyPresence(true, 2, true, 40.0f);
    click(0, mine->getPos());
    ASSERT_NE(state(), nullptr);
    // onPointClick is called directly with a point off my person: the route runs by sea to Alba
    // and the order is queued without a box.
    state()->onPointClick(kInAlba);
    ASSERT_NE(mine->getSeaRoute(), nullptr);
    EXPECT_EQ(mine->getSeaRoute()->getDestinationPort(), city("Alba"));
    EXPECT_FALSE(mine->getActionQueue()->isEmpty());
    const int32_t boxes = getControlBoxCount();

    // Borsk's naval base at Cora: a war to declare, then the landing to confirm.
    city("Cora")->getBuildings()->completeBuilding("NavalBase", false);
    // 8 units east of Cora's figure, so the click is a point, not the city; with Cora's naval base
    // the route lands there and a box is expected.
    state()->onPointClick(cityPos("Cora") + Vector3(8.0f, 0.0f, 0.0f));
    ASSERT_EQ(mine->getSeaRoute()->getDestinationPort(), city("Cora"));
    ASSERT_GT(getControlBoxCount(), boxes);
    // The Yes part declares war on Borsk and then calls sl_confirm_sea_movement with Cora's id,
    // with no separator between the two calls.
    EXPECT_EQ(getLastControlBox().actions,
        "MsgBox/Yes|SLPersMan:get_person(0):declare_war(\"Borsk\")sl_confirm_sea_movement(0,"
            + std::to_string(cityId("Cora")) + ")|MsgBox/No|SLPersMan:get_person(0):stop() set_pause(false)");
}

TEST_F(PersonStateTest, TheLandingQuestionNamesThePortAsThePlayerReadsIt)
{
    testing_support::TempDir dir;
    const std::string texts = dir.file("SpecStrings.st");
    // A temporary string table: a header line, then one key and its text with the %arg1%
    // placeholder.
    testing_support::writeWideFile(
        texts, { u"h", u"IDS_MSG_OnMyPlayerSeaMovementConfirmation", u"Land at %arg1%?" });
    ASSERT_TRUE(g_specStringTable.load(texts.c_str()));
    SLPerson* mine = addPerson(kArland, kInAlba);
    const std::string shown = narrow(city("Cora")->getNameW());
    // Cora's shown name must differ from its internal name, or the check below could not tell them
    // apart.
    ASSERT_NE(shown, city("Cora")->getName());
    confirmSeaMovement(mine->getId(), cityId("Cora"));
    // Emptied before the check, which is safe because the box text was built already; later tests
    // see no loaded table.
    g_specStringTable.load(nullptr); // empty again
    EXPECT_EQ(narrow(getLastControlBox().text), "Land at " + shown + "?");
}

TEST_F(PersonStateTest, WithTheShipGridOnDisplayAPointOverTheSeaOnlyShowsTheGridsRoute)
{
    SLPerson* mine = addPerson(kArland, cityPos("Fira"));
    mine->setArmyPresence(true, 2, true, 40.0f);
    click(0, mine->getPos());
    ASSERT_NE(state(), nullptr);
    CStrategicPassabilityMap* passability = CStrategicMap::getInstance()->getPassabilityMap();
    // Display mode 1 is set for this click only and put back to 0 right after it.
    passability->setDisplayMode(1);
    state()->onPointClick(kInAlba);
    passability->setDisplayMode(0);
    // With that mode on, the click plans the sea route and queues nothing; the route ends within 1
    // unit of Alba's position.
    EXPECT_TRUE(mine->getActionQueue()->isEmpty());
    ASSERT_FALSE(mine->getSeaRoute()->getRoute().empty());
    EXPECT_NEAR(mine->getSeaRoute()->getRoute().back().x, cityPos("Alba").x, 1.0f);
    EXPECT_NEAR(mine->getSeaRoute()->getRoute().back().z, cityPos("Alba").z, 1.0f);
}
