/*
 * Turns the GUI's mouse and key events into actions on the strategic map. Mouse moves and presses
 * pick the map point under the mouse into g_lastPickedMapPoint, and presses and releases go to the
 * level's current control state, whose returned state replaces it. While cv_d_TreeForAdd is set,
 * clicks place or remove trees instead. Keys held or clicked only matter for Alt, which shows or
 * hides path lines; released keys go to handleReleasedKey, where most hotkeys need the hack or
 * cheat flags, debug mode or an exact modifier set. updateMapControls runs each frame to refresh
 * the picked point, the under-cursor lookups, the state's update and the cursor.
 */
#include "StrategicLevel/control/SLMapInput.h"

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLBudget.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/construction/SLConstructionStacks.h"
#include "StrategicLevel/construction/SLLocalConstructionStack.h"
#include "StrategicLevel/construction/SLScience.h"
#include "StrategicLevel/control/CSLSelectHelper.h"
#include "StrategicLevel/control/SLControlState.h"
#include "StrategicLevel/control/SLPersonSelectedState.h"
#include "StrategicLevel/control/SLSkillTargetStates.h"
#include "StrategicLevel/dialogs/SLStrategicWindows.h"
#include "StrategicLevel/hud/SLMiddlePanel.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "StrategicLevel/map/SLZoneBorders.h"
#include "StrategicLevel/visuals/SLPathRO.h"
#include "StrategicLevel/visuals/SLSkyFogLayers.h"
#include "StrategicLevel/visuals/SLUnitRadius.h"
#include "app/CTorvane.h"
#include "app/cursors/CMouseCursorFactory.h"
#include "app/messages/TMessage.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/math/Matrix4.h"
#include "foundation/text/StringUtils.h"
#include "gui_elements/events/GuiEvent.h"
#include "render/scene/CSceneManager.h"
#include "scenery/trees/CTacticTree.h"
#include "scenery/trees/CTreeContainer.h"

#include <string>
#include <vector>

namespace {

// The button numbers of MouseEvent::button; press and release ignore any other button.
constexpr int32_t kLeftButton = 0;
constexpr int32_t kRightButton = 1;
constexpr uint32_t kShift = gui_elements::ME_BTN_SHIFT;
constexpr uint32_t kCtrl = gui_elements::ME_BTN_CTRL;
constexpr uint32_t kAlt = gui_elements::ME_BTN_ALT;
// Only these three bits count: modifiersOf drops every other bit, so the exact comparisons in
// handleReleasedKey, such as modifiers == kCtrl, see only Shift, Ctrl and Alt.
constexpr uint32_t kModifierMask = kShift | kCtrl | kAlt;

// The players manager's battle test modes the I key cycles through.
constexpr uint8_t kBattleTestAuto = 0x2;
// Together with the case where neither bit is set, which onTestModeKey announces as random battle,
// these make a cycle of three.
constexpr uint8_t kBattleTestManual = 0x4;
// The info-panel switches of the N key.
constexpr uint8_t kCityInfoSwitch = 0x1;
constexpr uint8_t kAltInfoSwitch = 0x2;
constexpr uint8_t kCtrlInfoSwitch = 0x8;
// The on-screen notices of the test keys.
constexpr int32_t kTestNoticeX = 5;
constexpr int32_t kTestNoticeY = 500;
constexpr uint16_t kTestNoticeFrames = 100;
constexpr uint32_t kTestNoticeColour = 0xFFFF0000;
// How often the cheat keys run a nation's daily work at once.
constexpr int32_t kCheatRepeats = 1000;
// Passed to SLScience::update as the integer 100, once on each of the kCheatRepeats passes.
constexpr float kCheatResearchStep = 100.0f;
constexpr float kCheatBudget = 100000.0f;
constexpr const char* kDebugSquads = "Garford_Russia|10";
// The passability grids a click toggles cells of while they are shown.
constexpr int32_t kPassabilityGrids[2] = { 2, 1 };

CTorvane* application()
{
    return CTorvane::getInstance();
}

// False when there is no application instance; handleReleasedKey also treats a true value as
// enabling the cheat keys.
bool hackHotkeys()
{
    const CTorvane* app = application();
    return app != nullptr && app->testFlag(APP_HACK_HOTKEYS);
}

bool cheatCodes()
{
    const CTorvane* app = application();
    return app != nullptr && app->testFlag(APP_CHEAT_CODES);
}

// The modal test of the map: a modal dialog, unless the main menu shows.
bool modalOpen()
{
    return isModalBlocking() && !isMainMenuVisible();
}

// The map point under a screen point in pixels (where the level's mouse
// events and the cursor are); the last one picked stays when the map cannot
// be picked there.
void pickMapPointAt(float x, float y)
{
    CStrategicMap* map = CStrategicMap::getInstance();
    Vector3 point;
    // The point is overwritten only when the pick succeeds, so a miss leaves the previous point in
    // place for every later handler.
    if (map != nullptr && map->pickMapPoint(x, y, point)) {
        g_lastPickedMapPoint = point;
    }
}

void setStateFrom(CStrategicLevel* level, SLControlState* next)
{
    // A null result means the current state stays; otherwise the level takes the new state.
    if (next != nullptr) {
        level->setControlState(next, false);
    }
}

// --- Tree placing ---

bool treePlacing()
{
    // -1 turns placing off; any other value is the tree type that createTree receives.
    return cv_d_TreeForAdd->intValue() != -1;
}

void placeTree(const CStrategicLevel* level)
{
    CTreeContainer* trees = CTreeContainer::getInstance();
    CTacticTree* tree = trees != nullptr
        ? trees->createTree(nullptr, g_lastPickedMapPoint, cv_d_TreeForAdd->intValue())
        : nullptr;
    if (tree == nullptr) {
        // An unknown type ends the placing mode.
        cv_d_TreeForAdd->setFromString("-1");
        return;
    }
    // Only the three diagonal entries are set to the level's tree scale; the rest stay as the
    // default-constructed matrix has them.
    Matrix4 scale;
    scale.m[0][0] = level->getTreesScale();
    scale.m[1][1] = level->getTreesScale();
    scale.m[2][2] = level->getTreesScale();
    tree->applyRenderTransform(scale);
}

void removeTreesAtCursor()
{
    CTreeContainer* trees = CTreeContainer::getInstance();
    if (trees == nullptr) {
        return;
    }
    CTreeContainer::cursorMapPoint = g_lastPickedMapPoint;
    std::vector<CTacticTree*> near;
    // The nearby trees are all collected first and only removed afterwards, so removing one does
    // not change the search.
    trees->findTreesNearCursor(near);
    for (CTacticTree* tree : near) {
        trees->removeTree(tree);
    }
}

// --- Mouse ---

void leftPress(CStrategicLevel* level, SLControlState* state, const gui_elements::MouseEvent& event)
{
    // In tree placing mode the left press does nothing else: no state handler, no passability
    // toggle and no rectangle selection.
    if (treePlacing()) {
        placeTree(level);
        return;
    }
    setStateFrom(level, state->onLButtonDown(g_lastPickedMapPoint));
    CStrategicMap* map = level->getStrategicMap();
    // Only single clicks toggle a cell, and only while grid 2 or grid 1 is shown; the break keeps
    // it to one toggle even when both are shown.
    if (event.clickCount == 1 && map != nullptr && map->getPassabilityMap() != nullptr) {
        for (int32_t grid : kPassabilityGrids) {
            if (map->isPassabilityShown(grid)) {
                map->getPassabilityMap()->toggleCellAt(g_lastPickedMapPoint);
                break;
            }
        }
    }
    const SLPlayer* me = level->getMyPlayer();
    CSLSelectHelper* selection = me != nullptr ? getMySelectHelper() : nullptr;
    const CMouseCursorFactory* cursors = CMouseCursorFactory::getInstance();
    // A selected person together with the "move" cursor means the press is an order, so no
    // rectangle selection starts.
    const bool ordering = selection != nullptr && selection->getSelectedPerson() != nullptr
        && cursors != nullptr && cursors->getCursorName() == "move";
    // Read again, because onLButtonDown may have replaced the state; a rectangle starts only when
    // the current state has no armed move or attack mode.
    SLControlState* current = level->getControlState();
    if (!ordering && current != nullptr && current->mode.empty()) {
        level->beginRectSelection();
    }
}

void press(CStrategicLevel* level, SLControlState* state, const gui_elements::MouseEvent& event)
{
    if (event.button == kLeftButton) {
        leftPress(level, state, event);
    } else if (event.button == kRightButton) {
        // In tree placing mode a right press removes the trees near the cursor and the state never
        // sees it.
        if (treePlacing()) {
            removeTreesAtCursor();
        } else {
            setStateFrom(level, state->onRButtonDown(g_lastPickedMapPoint));
        }
    }
}

void release(CStrategicLevel* level, SLControlState* state, gui_elements::MouseEvent* event)
{
    if (event->button == kLeftButton) {
        setStateFrom(level, state->onLButtonUp(g_lastPickedMapPoint));
        // The state handles the release before the rectangle is closed, using the point picked at
        // the press or the last move.
        level->endRectSelection(event);
    } else if (event->button == kRightButton) {
        // Unlike a left release, a right release picks the map point again at the event's own
        // pixel position.
        pickMapPointAt(event->x, event->y);
        setStateFrom(level, state->onRButtonUp(g_lastPickedMapPoint));
    }
}

// --- Keys ---

uint32_t modifiersOf(const gui_elements::KeyEvent& event)
{
    // Example: Ctrl+Shift with any other bits set gives exactly kShift | kCtrl.
    return event.modifiers & kModifierMask;
}

void testNotice(const char* text)
{
    // Without a message system the notice is dropped.
    if (TMessage* messages = TMessage::getInstance()) {
        messages->AddMessage(kTestNoticeX, kTestNoticeY, stringToWide(text), kTestNoticeFrames,
            kTestNoticeColour, false, false);
    }
}

// Toggles the boolean console variable, running its change callback; the
// new value. False when there is no such variable.
bool toggleVariable(const char* name)
{
    CVar* variable = findCVar(name);
    if (variable == nullptr) {
        logWarning("strategic keys: there is no console variable \"%s\"", name);
        return false;
    }
    // Flips the current value, so repeated presses alternate.
    const bool on = !variable->boolValue();
    variable->setBool(on);
    return on;
}

void toggleInfoSwitch(uint8_t bit)
{
    // Sets the bit when it is clear and clears it when it is set. Example: switches 0x1 with bit
    // 0x2 turns 0x2 on.
    setInfoPanelSwitch(bit, (getInfoPanelSwitches() & bit) == 0);
}

void onEscape(CStrategicLevel* level, gui_elements::KeyEvent* event)
{
    // The news on screen goes with the windows.
    if (SLMsgBox* news = SLMsgBox::getInstance(); news != nullptr && news->isShown()) {
        news->hide();
        // Each open window closes and marks the key as used, so one Escape closes all of them.
        event->consumed = true;
    }
    if (SLStrategicWindows* windows = level->getWindows()) {
        if (windows->getSciencePanel() != nullptr && windows->getSciencePanel()->isShown()) {
            windows->getSciencePanel()->hide();
            event->consumed = true;
        }
        // The diplomacy window stands in for the middle panel's page.
        if (windows->getDiplomacy() != nullptr && windows->getDiplomacy()->isShown()) {
            windows->getDiplomacy()->hide();
            // Shows the middle panel's current page again, with its current read-only flag.
            SLMiddlePanel::showPage(SLMiddlePanel::getPage(), SLMiddlePanel::isReadOnly());
            event->consumed = true;
        }
        if (windows->getStatistics() != nullptr && windows->getStatistics()->isShown()) {
            windows->getStatistics()->hide();
            event->consumed = true;
        }
    }
    SLControlState* state = level->getControlState();
    if (state == nullptr) {
        return;
    }
    // Escape always disarms the move or attack mode, even when it only closed windows.
    state->mode.clear();
    // Only a state that is picking a skill target goes back to SLPersonSelectedState, and only
    // while a person is still selected; the level takes ownership of the new state.
    const bool skillTarget = dynamic_cast<SLSelectPersonForSkillState*>(state) != nullptr;
    const CSLSelectHelper* selection = getMySelectHelper();
    if (skillTarget && selection != nullptr && selection->getSelectedPerson() != nullptr) {
        level->setControlState(new SLPersonSelectedState(selection->getSelectedPerson()), false);
    }
}

void onTab(CStrategicLevel* level)
{
    const int32_t index = level->switchToNextPlayer();
    // The text is based on the player after the switch; when there is none, the index is not
    // shown.
    const std::string text = level->getMyPlayer() != nullptr
        ? "Active player changed to: " + std::to_string(index)
        : std::string("UNKNOWN!!!");
    addApplicationMessage(stringToWide(text));
}

// The I key with Ctrl: Shift switches the automatic mode, otherwise the
// battle test mode goes from auto to manual to random and round again.
void onTestModeKey(CStrategicLevel* level, bool shift)
{
    SLPlayersManager* players = level->getPlayersManager();
    if (players == nullptr) {
        return;
    }
    if (shift) {
        // Shift flips only the automatic flag and leaves the battle test cycle as it is.
        const bool on = !players->testFlag(SLPM_MY_PLAYER_AI);
        players->setFlag(SLPM_MY_PLAYER_AI, on);
        testNotice(on ? "!!! Test mode enable !!!" : "!!! Test mode disable !!!");
        return;
    }
    // Trace: with auto set, the mode goes to manual; with manual set, both bits end up clear,
    // which is random; with neither set, it goes to auto.
    if (players->testFlag(kBattleTestAuto)) {
        players->setFlag(kBattleTestAuto, false);
        players->setFlag(kBattleTestManual, true);
        testNotice("!!! set test mode manual battle !!!");
    } else if (players->testFlag(kBattleTestManual)) {
        players->setFlag(kBattleTestManual, false);
        testNotice("!!! set test mode random battle !!!");
    } else {
        players->setFlag(kBattleTestAuto, true);
        testNotice("!!! set test mode auto battle !!!");
    }
}

// Radius circles of every person of the human player: shown where the
// person is selected or the level's flag 1 is set. (City armies carry no
// circles yet.)
void showAllRadii(CStrategicLevel* level)
{
    // The flag is flipped first, then read back as the value for the loop.
    level->setFlag(SL_SHOW_ALL_RADII, !level->testFlag(SL_SHOW_ALL_RADII));
    const bool all = level->testFlag(SL_SHOW_ALL_RADII);
    const SLPlayer* me = level->getMyPlayer();
    const SLPersonManager* persons = level->getPersonManager();
    if (me == nullptr || persons == nullptr) {
        return;
    }
    for (int32_t id : me->personIds) {
        SLPerson* person = persons->getPerson(id);
        if (person != nullptr && person->getRadiusSet() != nullptr) {
            // A selected person keeps its circles even when the flag is turned off.
            person->getRadiusSet()->setVisible(all || person->isSelected());
        }
    }
}

void toggleFog(CStrategicLevel* level)
{
    // The level's fog flips even when there is no scene manager; the scene's flag then copies the
    // level's new value.
    level->setFogEnabled(!level->isFogEnabled());
    const CTorvane* app = application();
    if (CSceneManager* scene = app != nullptr ? app->GetSceneManager() : nullptr) {
        scene->fogEnabled = level->isFogEnabled();
    }
}

void togglePassability(CStrategicLevel* level)
{
    if (CStrategicMap* map = level->getStrategicMap()) {
        // Only grid 1 is toggled here; while it is shown, leftPress toggles cells of the
        // passability map.
        map->showPassability(1, !map->isPassabilityShown(1));
    }
}

void toggleBorders(CStrategicLevel* level)
{
    const CStrategicMap* map = level->getStrategicMap();
    if (SLZoneBorders* borders = map != nullptr ? map->getZoneBorders() : nullptr) {
        borders->setVisible(!borders->isVisible());
    }
}

// The human player's construction queues run kCheatRepeats times: the
// nation's waiting queries, then each of its cities' own queue.
void runConstructionPasses(CStrategicLevel* level)
{
    SLPlayer* me = level->getMyPlayer();
    const SLCityManager* cities = level->getCityManager();
    if (me == nullptr || cities == nullptr) {
        return;
    }
    std::vector<SLCity*> mine;
    // The city list is taken once, before the passes, so a city the player gains during the passes
    // is not updated.
    cities->getCitiesOfPlayer(mine, me->getId());
    // Each of the 1000 passes first processes the nation's waiting queue, then runs the daily
    // update of every city's own queue.
    for (int32_t pass = 0; pass < kCheatRepeats; ++pass) {
        if (GlobalConstructionStack* queue = me->getConstructionStack()) {
            queue->processWaitingQueue();
        }
        for (SLCity* city : mine) {
            if (SLLocalConstructionStack* stack = city->getConstructionStack()) {
                stack->dailyUpdate();
            }
        }
    }
}

void runResearch(SLPlayer* me)
{
    if (SLScience* science = me->getScience()) {
        for (int32_t pass = 0; pass < kCheatRepeats; ++pass) {
            science->update(static_cast<int32_t>(kCheatResearchStep));
        }
    }
}

void toggleMapLayers(CStrategicLevel* level)
{
    const CStrategicMap* map = level->getStrategicMap();
    if (SLSkyFogLayers* layers = map != nullptr ? map->getSkyFogLayers() : nullptr) {
        layers->setEnabled(!layers->isEnabled());
    }
}

void toggleCityFigures(CStrategicLevel* level)
{
    if (SLCityManager* cities = level->getCityManager()) {
        cities->setFiguresVisible(!cities->areFiguresVisible());
    }
}

void addBothResources(SLPlayer* me, float amount)
{
    // Adds the same amount under resource indexes 0 and 1.
    me->addResource(0, 0, amount);
    me->addResource(0, 1, amount);
}

// One speed of "sl_StrategGameSpeeds" slower (-1) or faster (+1). The index
// is the application's running speed among them (0 while paused): the
// level's own index is only set once a speed was chosen.
void stepSpeed(int32_t step, gui_elements::KeyEvent* event)
{
    // The key counts as used even when the speed stays the same.
    event->consumed = true;
    CTorvane* app = application();
    if (app == nullptr) {
        return;
    }
    // Trace: while paused, +1 gives index 1; running at the speed of index 2, -1 gives 1. Only
    // indexes 0 to 3 read a speed, and any other index changes nothing.
    const int32_t index = (app->is_paused() ? 0 : CStrategicLevel::speedIndexOf(app->gameSpeed)) + step;
    if (index >= 0 && index <= 3) {
        app->SetGameSpeed(static_cast<int32_t>(cv_sl_StrategGameSpeeds->floatValue(index)));
    }
}

// The cheat keys on the numpad: Ctrl without Alt the first resource, Alt
// without Ctrl the second; 1000 with Shift, else 100.
void cheatResource(CStrategicLevel* level, uint32_t modifiers, float sign)
{
    SLPlayer* me = level->getMyPlayer();
    const bool ctrl = (modifiers & kCtrl) != 0;
    const bool alt = (modifiers & kAlt) != 0;
    // Both Ctrl and Alt, or neither, does nothing. Example: Ctrl+Shift with plus adds 1000 to
    // resource 0, and Alt with minus takes 100 from resource 1.
    if (me == nullptr || ctrl == alt) {
        return;
    }
    const float amount = (modifiers & kShift) != 0 ? 1000.0f : 100.0f;
    me->addResource(0, ctrl ? 0 : 1, sign * amount);
}

void addDebugSquads()
{
    const CSLSelectHelper* selection = getMySelectHelper();
    if (selection == nullptr) {
        return;
    }
    SLArmy* army = nullptr;
    // A selected person's army takes precedence over a selected city's army.
    if (const SLPerson* person = selection->getSelectedPerson()) {
        army = person->getArmy();
    } else if (const SLCity* city = selection->getSelectedCity()) {
        army = city->getArmy();
    }
    if (army != nullptr) {
        army->addSquads(kDebugSquads);
    }
}

void lookAtCapital(CStrategicLevel* level)
{
    const SLPlayer* me = level->getMyPlayer();
    if (const SLCity* capital = me != nullptr ? me->getCapital() : nullptr) {
        Vector3 point = capital->getFishPos();
        lookAtMapPoint(point);
    }
}

bool handleReleasedKey(CStrategicLevel* level, gui_elements::KeyEvent* event)
{
    const uint32_t modifiers = modifiersOf(*event);
    const bool hack = hackHotkeys();
    // The hack hotkeys also enable every cheat key.
    const bool cheats = hack || cheatCodes();
    switch (event->keyCode) {
    // Each listed key returns true, even when its modifiers or flags don't match; only keys not
    // listed return false.
    case SLKEY_ESCAPE:
        onEscape(level, event);
        return true;
    case SLKEY_TAB:
        if (hack && modifiers == (kShift | kCtrl)) {
            onTab(level);
        }
        return true;
    case SLKEY_W:
        if (cheats) {
            const bool on = toggleVariable("sl_cheatAlwaysWinAutoBattle");
            addApplicationMessage(
                stringToWide(std::string("Always win autobattle ") + (on ? "enabled" : "disabled")));
        }
        return true;
    case SLKEY_I:
        if (hack && (modifiers & kCtrl) != 0 && (modifiers & kAlt) == 0) {
            onTestModeKey(level, (modifiers & kShift) != 0);
        } else if (modifiers == 0) {
            toggleVariable("sl_IsPersonInfoVisible");
        }
        return true;
    case SLKEY_A:
        if (modifiers == kAlt) {
            showAllRadii(level);
        }
        return true;
    case SLKEY_F:
        if (inDebugMode() && modifiers == kCtrl) {
            toggleFog(level);
        } else if (modifiers == 0) {
            toggleVariable("sl_IsFortInfoVisible");
        }
        return true;
    case SLKEY_Z:
        if (inDebugMode() && modifiers == kCtrl) {
            togglePassability(level);
        }
        return true;
    case SLKEY_C:
        if (modifiers == 0) {
            // Plain C cycles the selection and needs no flags.
            if (CSLSelectHelper* selection = getMySelectHelper()) {
                selection->cycleSelection(CSLSelectHelper::Current);
            }
        } else if (hack && modifiers == kCtrl) {
            toggleMapLayers(level);
        } else if (hack && modifiers == kShift) {
            toggleCityFigures(level);
        }
        return true;
    case SLKEY_Q:
        if (cheats) {
            runConstructionPasses(level);
        }
        return true;
    case SLKEY_B:
        if (inDebugMode() && modifiers == 0) {
            toggleBorders(level);
        }
        return true;
    case SLKEY_N:
        if (modifiers == 0) {
            toggleInfoSwitch(kCityInfoSwitch);
            // The console variable follows the city info bit after the toggle.
            cv_sl_IsCityInfoVisible->setBool((getInfoPanelSwitches() & kCityInfoSwitch) != 0);
        } else if (modifiers == kAlt) {
            toggleInfoSwitch(kAltInfoSwitch);
        } else if (modifiers == kCtrl) {
            toggleInfoSwitch(kCtrlInfoSwitch);
        }
        return true;
    case SLKEY_F6:
        // F6 checks no modifiers: it adds 100000 of both resources, then runs the research and
        // construction passes.
        if (hack) {
            if (SLPlayer* me = level->getMyPlayer()) {
                addBothResources(me, kCheatBudget);
                runResearch(me);
                runConstructionPasses(level);
            }
        }
        return true;
    case SLKEY_F8:
        if (cheats && modifiers == kAlt) {
            level->quickUnitProduction = !level->quickUnitProduction;
            addApplicationMessage(stringToWide(std::string("Quick unit production ")
                + (level->quickUnitProduction ? "enabled" : "disabled")));
        }
        return true;
    case SLKEY_NUMPAD_MINUS:
        // With cheats on, these keys never change the speed, even when cheatResource ignores the
        // modifiers and does nothing.
        if (cheats) {
            cheatResource(level, modifiers, -1.0f);
        } else {
            stepSpeed(-1, event);
        }
        return true;
    case SLKEY_NUMPAD_PLUS:
        if (cheats) {
            cheatResource(level, modifiers, 1.0f);
        } else {
            stepSpeed(1, event);
        }
        return true;
    case SLKEY_NUMPAD_1:
        if (inDebugMode() && modifiers == 0) {
            addDebugSquads();
        }
        return true;
    case SLKEY_F11:
        if (inDebugMode() && modifiers == kCtrl) {
            openTestBrowser();
        }
        return true;
    case SLKEY_HOME:
        // Home works with any modifiers.
        lookAtCapital(level);
        return true;
    default:
        return false;
    }
}

} // namespace

namespace {
// Stays null until setTestBrowserOpener is called; openTestBrowser then warns and returns false.
TestBrowserOpener s_testBrowserOpener = nullptr;
} // namespace

void setTestBrowserOpener(TestBrowserOpener opener)
{
    s_testBrowserOpener = opener;
}

bool openTestBrowser()
{
    if (s_testBrowserOpener == nullptr) {
        logWarning("map keys: no test browser in this build");
        return false;
    }
    s_testBrowserOpener();
    return true;
}

void dispatchMapMouseEvent(CStrategicLevel* level, gui_elements::MouseEvent* event)
{
    if (level == nullptr || event == nullptr) {
        return;
    }
    if (CTorvane* app = application()) {
        app->GetMousePos();
    }
    // Moves pick the map point even when the GUI has used the event, so the point follows the
    // mouse everywhere.
    if (event->id == gui_elements::ME_MOVED) {
        pickMapPointAt(event->x, event->y);
    }
    if (event->consumed) {
        return;
    }
    SLControlState* state = level->getControlState();
    if (event->id == gui_elements::ME_MOVED) {
        // Moves update an open rectangle selection and never reach the control state.
        if (level->rectangleSelection) {
            level->updateRectSelection(event, false);
        }
        return;
    }
    // Only presses and releases continue, and they are dropped when there is no state or a modal
    // dialog is blocking.
    if ((event->id != gui_elements::ME_PRESSED && event->id != gui_elements::ME_RELEASED) || state == nullptr
        || modalOpen()) {
        return;
    }
    if (event->id == gui_elements::ME_PRESSED) {
        pickMapPointAt(event->x, event->y);
    }
    // The modifiers are set for the handlers only during this dispatch and cleared afterwards.
    setControlModifiers(event->modifiers);
    if (event->id == gui_elements::ME_PRESSED) {
        press(level, state, *event);
    } else {
        release(level, state, event);
    }
    setControlModifiers(0);
}

bool dispatchMapKeyEvent(CStrategicLevel* level, gui_elements::KeyEvent* event)
{
    if (level == nullptr || event == nullptr || modalOpen()) {
        return false;
    }
    const bool altKey = event->keyCode == SLKEY_LEFT_ALT || event->keyCode == SLKEY_RIGHT_ALT;
    // Held and clicked events use only Alt: held shows the paths and clicked hides them; other
    // keys return false.
    if (event->id == gui_elements::KE_HELD || event->id == gui_elements::KE_CLICKED) {
        if (!altKey) {
            return false;
        }
        if (SLPlayer* me = level->getMyPlayer()) {
            const CSLSelectHelper* selection = getMySelectHelper();
            showPersonsPaths(me, event->id == gui_elements::KE_HELD,
                selection != nullptr ? selection->getSelectedPerson() : nullptr);
        }
        return true;
    }
    // Only released keys reach the hotkeys; any other event id is left unused.
    if (event->id != gui_elements::KE_RELEASED) {
        return false;
    }
    return handleReleasedKey(level, event);
}

void showPersonsPaths(SLPlayer* player, bool on, const SLPerson* except)
{
    const SLPersonManager* persons = SLPersonManager::getInstance();
    if (player == nullptr || persons == nullptr) {
        return;
    }
    for (int32_t id : player->personIds) {
        SLPerson* person = persons->getPerson(id);
        // The person passed as except is skipped entirely, as is any person without a path render.
        SLPathRO* path = person != nullptr && person != except ? person->getPathRender() : nullptr;
        if (path == nullptr) {
            continue;
        }
        // A selected person keeps the path its selection shows.
        if (on) {
            path->show();
        } else if (!person->isSelected()) {
            path->hide();
        }
    }
}

void updateMapControls(CStrategicLevel* level)
{
    if (level == nullptr) {
        return;
    }
    // Order each frame: the GUI hover check, a new pick at the cursor, then the under-cursor
    // lookups, so the state's update sees the current hover.
    updateMouseOverGui();
    if (const CMouseCursorFactory* cursors = CMouseCursorFactory::getInstance()) {
        pickMapPointAt(cursors->getMousePosition().x, cursors->getMousePosition().y);
    }
    CSLSelectHelper::getPersonUnderCursor(nullptr, true);
    CSLSelectHelper::getCityUnderCursor(true);
    CSLSelectHelper::getFortUnderCursor(true);
    SLControlState* state = level->getControlState();
    if (state == nullptr) {
        return;
    }
    state->update();
    CMouseCursorFactory* cursors = CMouseCursorFactory::getInstance();
    const std::string cursor = state->getCursorName();
    // The cursor changes only when the state names one and it differs from the current one; an
    // empty name keeps the current cursor.
    if (cursors != nullptr && !cursor.empty() && cursors->getCursorName() != cursor) {
        cursors->SetCursor(cursor);
    }
}
