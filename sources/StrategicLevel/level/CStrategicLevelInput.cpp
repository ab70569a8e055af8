// The strategic level's side of the map controls: the object panels put
// back to their empty state, the rectangle selection (a drag over open map
// selects the own person, else the city, else the fortification inside it),
// and the switch of the human player by the test key.
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/control/CSLSelectHelper.h"
#include "StrategicLevel/control/SLControlState.h"
#include "StrategicLevel/control/SLPersonSelectedState.h"
#include "StrategicLevel/control/SLSkillTargetStates.h"
#include "StrategicLevel/hud/CSLMainBar.h"
#include "StrategicLevel/hud/SLMiddlePanel.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/visuals/SLFishInfoPanel.h"
#include "app/CTorvane.h"
#include "gui_elements/events/GuiEvent.h"
#include "render/primitives/ScreenDraw.h"
#include "render/scene/CSceneManager.h"

#include <cmath>

namespace {

// A rectangle counts from this distance (map units, over x and z) on.
constexpr float kMinRectSize = 20.0f;

// In debug mode every owner passes, even with a null player; otherwise the id must equal the human
// player's id, and a null player never matches.
bool ownedOrDebug(int32_t playerId, const SLPlayer* me)
{
    return inDebugMode() || (me != nullptr && playerId == me->getId());
}

bool farEnough(const Vector3& start)
{
    // The distance is measured on the map plane from the start to the point last picked under the
    // cursor, and height is ignored. Start (0,_,0) with picked (12,_,16) gives 20, which just
    // reaches kMinRectSize.
    const float dx = g_lastPickedMapPoint.x - start.x;
    const float dz = g_lastPickedMapPoint.z - start.z;
    return std::sqrt(dx * dx + dz * dz) >= kMinRectSize;
}

// The mouse in screen pixels: where the event says, else where the
// application last saw it.
Vector3 mouseOnScreen(const gui_elements::MouseEvent* event)
{
    // The event's coordinates are used as given; z stays 0 because this is a screen position.
    if (event != nullptr) {
        return Vector3(event->x, event->y, 0.0f);
    }
    const CTorvane* app = CTorvane::getInstance();
    return app != nullptr
        ? Vector3(static_cast<float>(app->mousePos[0]), static_cast<float>(app->mousePos[1]), 0.0f)
        : Vector3();
}

// Null when there is no application instance, so drawing code checks the result before projecting.
CSceneManager* scene()
{
    const CTorvane* app = CTorvane::getInstance();
    return app != nullptr ? app->GetSceneManager() : nullptr;
}

// Drops all three kinds of selection together. This runs when a rectangle starts, when no city is
// left inside one, and before the human player changes.
void clearSelection(CSLSelectHelper* selection)
{
    selection->unselectAllPersons();
    selection->unselectCity();
    selection->unselectFortification();
}

// The selection follows the rectangle: a person first, then a city, then a
// fortification.
void selectInRectangle(CStrategicLevel* level, const Vector3& start, const Vector3& mouse)
{
    // The level must have a human player; updateRectSelection checks this before calling, and me
    // is used here without a check.
    SLPlayer* me = level->getMyPlayer();
    CSLSelectHelper* selection = me->getSelectHelper();
    // A person in the rectangle ends the pass even when it cannot be selected, so cities and forts
    // under the same rectangle are not looked at.
    if (SLPerson* person = getPersonInScreenRect(start, mouse)) {
        // A person is taken only when none is selected yet, so repeated updates during one drag
        // keep the first pick. The city and fortification are dropped first, so only one kind
        // stays selected.
        if (selection->getSelectedPerson() == nullptr && ownedOrDebug(person->getPlayerId(), me)) {
            selection->unselectCity();
            selection->unselectFortification();
            selection->selectPerson(person, false);
        }
        return;
    }
    // The rectangle no longer holds a person, so one picked earlier in the same drag is dropped
    // and control returns to the common state. The switch is not deferred, unlike in
    // dropPersonSelection.
    if (SLPerson* selected = selection->getSelectedPerson()) {
        selection->unselectPerson(selected);
        level->setControlState(new SLCommonControlState(), false);
    }
    // Cities follow the same rule: the first own city found stays selected while the rectangle
    // still covers one.
    if (SLCity* city = getCityInScreenRect(start, mouse)) {
        if (selection->getSelectedCity() == nullptr && ownedOrDebug(city->getPlayerId(), me)) {
            selection->selectCity(city, false, true);
        }
        return;
    }
    // No city is left inside, so everything is cleared and the object panels are emptied.
    if (selection->getSelectedCity() != nullptr) {
        clearSelection(selection);
        level->resetObjectPanels();
    }
    // A fortification's owner is checked through its city, so a fort without a city is never
    // selected. A fort selected earlier is dropped once the rectangle no longer covers any fort.
    if (SLFortification* fortification = getFortInScreenRect(start, mouse)) {
        const SLCity* owner = fortification->getCity();
        if (selection->getSelectedFortification() == nullptr && owner != nullptr
            && ownedOrDebug(owner->getPlayerId(), me)) {
            selection->selectFortification(fortification, false);
        }
    } else if (selection->getSelectedFortification() != nullptr) {
        selection->unselectFortification();
    }
}

} // namespace

// The right panel is set to empty only when it is not empty already; the middle panel is always
// told to show no page.
void CStrategicLevel::resetObjectPanels()
{
    SLMiddlePanel::showPage(SLMiddlePanel::PageNone, false);
    if (SLRightPanel::getMode() != SLRightPanel::ModeEmpty) {
        SLRightPanel::setMode(SLRightPanel::ModeEmpty);
    }
}

void CStrategicLevel::showBalanceAlert(bool alert)
{
    // Does nothing while there is no main bar.
    if (m_mainBar) {
        m_mainBar->showBalanceAlert(alert);
    }
}

void CStrategicLevel::dropPersonSelection(const SLPerson* person)
{
    // Control changes only when the current state is a person-selected state for this very person;
    // removing any other person leaves control untouched.
    const auto* state = dynamic_cast<const SLBasePersonSelectedState*>(getControlState());
    if (state != nullptr && state->person == person) {
        // Deferred: the state leaving may be the very caller.
        setControlState(new SLCommonControlState(), true);
    }
}

void CStrategicLevel::leaveTargetSelection()
{
    SLControlState* state = getControlState();
    if (state == nullptr) {
        return;
    }
    // The mode is cleared for every state. Only the person-skill target state and the states
    // derived from it go on to return to the selected person.
    state->mode.clear();
    if (dynamic_cast<SLSelectPersonForSkillState*>(state) == nullptr) {
        return; // the city and city-or-person states derive from it
    }
    SLPlayer* me = getMyPlayer();
    CSLSelectHelper* selection = me != nullptr ? me->getSelectHelper() : nullptr;
    // Without a selected person, control stays in the target state with an empty mode.
    if (selection != nullptr && selection->getSelectedPerson() != nullptr) {
        setControlState(new SLPersonSelectedState(selection->getSelectedPerson()), true);
    }
}

void CStrategicLevel::selectSkillTarget(const SLSkillTargetRequest& request)
{
    SLControlState* state = nullptr;
    // Each request kind gets its own target state; only the city-based kinds carry onlyCapital.
    // The new state replaces the current one without deferring.
    switch (request.kind) {
    case SLSkillTargetRequest::Person:
        state = new SLSelectPersonForSkillState(
            request.person, request.skill, request.nations, request.inRadius);
        break;
    case SLSkillTargetRequest::City:
        state = new SLSelectCityForSkillState(
            request.person, request.skill, request.nations, request.inRadius, request.onlyCapital);
        break;
    case SLSkillTargetRequest::CityOrPerson:
        state = new SLSelectCityOrPersonForSkillState(
            request.person, request.skill, request.nations, request.inRadius, request.onlyCapital);
        break;
    }
    setControlState(state, false);
}

void CStrategicLevel::removeFortificationPanel(int32_t cityIndex)
{
    if (m_infoPanels) {
        // The info panel of the city's fortification is found by city index and handed straight to
        // removePanel.
        m_infoPanels->removePanel(m_infoPanels->findFortificationPanel(cityIndex));
    }
}

void CStrategicLevel::openCaptivesPanel(SLPlayer* captor)
{
    // The captives panel is not opened while battle statistics or the message box are shown, and
    // the call is then simply dropped.
    if (m_windows && m_windows->getBattleStats() != nullptr && m_windows->getBattleStats()->isShown()) {
        return;
    }
    if (MsgBoxHT::instance().isShown()) {
        return;
    }
    if (SLCaptivePersonsGUI* panel = SLCaptivePersonsGUI::getInstance()) {
        panel->open(captor);
    }
}

void CStrategicLevel::openArmySwap(SLArmy* other, const WString& otherName, SLPerson* actor)
{
    // actor must not be null, because its army and name form the second side of the swap. Nothing
    // happens without windows or the dialog.
    CSLSwapArmiesDlg* dialog = m_windows ? m_windows->getSwapArmiesDlg() : nullptr;
    if (dialog != nullptr) {
        dialog->open(other, otherName, actor->getArmy(), actor->getNameW());
    }
}

void CStrategicLevel::beginRectSelection()
{
    const SLControlState* state = getControlState();
    // A drag can start only from the common or person-selected state.
    if (state == nullptr || (state->getName() != "Common" && state->getName() != "PersonSelected")) {
        return;
    }
    // A person, city or fortification under the cursor leaves the click to that object, so a
    // rectangle starts only over open map.
    if (CSLSelectHelper::getPersonUnderCursor(nullptr, true) != nullptr
        || CSLSelectHelper::getCityUnderCursor(true) != nullptr
        || CSLSelectHelper::getFortUnderCursor(true) != nullptr) {
        return;
    }
    rectangleSelection = true;
    // The start is stored in world coordinates and projected again when needed. Starting clears
    // the selection and empties the panels at once.
    rectangleStart = g_lastPickedMapPoint;
    if (getMyPlayer() != nullptr) {
        clearSelection(getMyPlayer()->getSelectHelper());
        resetObjectPanels();
    }
}

void CStrategicLevel::updateRectSelection(gui_elements::MouseEvent* event, bool finish)
{
    if (!rectangleSelection || getMyPlayer() == nullptr) {
        return;
    }
    // The flag is cleared before the distance check, so a final drag that is too short still ends
    // the rectangle.
    if (finish) {
        rectangleSelection = false;
    }
    if (!farEnough(rectangleStart)) {
        return;
    }
    // The start is in map coordinates while the mouse is in screen pixels, and both are handed on
    // to the rectangle lookups.
    selectInRectangle(this, rectangleStart, mouseOnScreen(event));
}

void CStrategicLevel::endRectSelection(gui_elements::MouseEvent* event)
{
    if (rectangleSelection) {
        updateRectSelection(event, true);
        rectangleSelection = false;
    }
    // This runs at the end of every drag, with or without a rectangle: an own selected person (or
    // any person in debug mode) puts control into the person-selected state.
    SLPlayer* me = getMyPlayer();
    SLPerson* first = me != nullptr ? me->getSelectHelper()->getSelectedPerson() : nullptr;
    if (first != nullptr && ownedOrDebug(first->getPlayerId(), me)) {
        setControlState(new SLPersonSelectedState(first), false);
    }
}

bool CStrategicLevel::drawRectSelection()
{
    // The frame is drawn only while a drag has passed the minimum distance and no modal window
    // blocks, though a visible main menu allows drawing. The result reports whether the frame was
    // drawn.
    if (!rectangleSelection || (isModalBlocking() && !isMainMenuVisible()) || !farEnough(rectangleStart)) {
        return false;
    }
    CSceneManager* current = scene();
    const CTorvane* app = CTorvane::getInstance();
    if (current == nullptr || app == nullptr) {
        return false;
    }
    // The start is projected every frame so the corner follows the camera. The frame is four
    // screen lines between that corner and the mouse.
    const Vector3 a = current->worldToScreen(rectangleStart);
    const auto x = static_cast<float>(app->mousePos[0]);
    const auto y = static_cast<float>(app->mousePos[1]);
    drawScreenLine(a.x, a.y, x, a.y);
    drawScreenLine(x, a.y, x, y);
    drawScreenLine(x, y, a.x, y);
    drawScreenLine(a.x, y, a.x, a.y);
    return true;
}

void CStrategicLevel::drawSelectionFrame(CSceneManager*, CGameCamera*)
{
    // The scene and camera arguments are ignored; drawRectSelection uses the application's scene.
    drawRectSelection();
}

int32_t CStrategicLevel::switchToNextPlayer()
{
    if (!m_playersManager) {
        return -1;
    }
    const int32_t count = m_playersManager->getPlayersCount();
    const int32_t current = getMyPlayerNum();
    int32_t found = -1;
    // The search looks from the id after the current one to the end, then wraps from 0 to just
    // before the current one, and the first alive player wins. With 4 players and current 2, a
    // dead player 3 and an alive player 0 give 0.
    for (int32_t id = current + 1; id < count && found < 0; ++id) {
        const SLPlayer* player = m_playersManager->getPlayer(id);
        found = player != nullptr && player->isAlive() ? id : -1;
    }
    for (int32_t id = 0; id < current && found < 0; ++id) {
        const SLPlayer* player = m_playersManager->getPlayer(id);
        found = player != nullptr && player->isAlive() ? id : -1;
    }
    // With no other alive player the current id comes back and nothing is cleared; -1 is returned
    // only when there is no players manager.
    if (found < 0) {
        return current;
    }
    // The old player's selection and panels are cleared before the id changes.
    if (SLPlayer* me = getMyPlayer()) {
        clearSelection(me->getSelectHelper());
        resetObjectPanels();
    }
    m_playersManager->setMyPlayerId(found);
    return found;
}

std::string CStrategicLevel::getMyNationName() const
{
    const SLPlayer* me = getMyPlayer();
    // An empty string when there is no human player.
    return me != nullptr ? me->getNation() : std::string();
}
