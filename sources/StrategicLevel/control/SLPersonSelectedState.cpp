/*
 * Turns map clicks into orders for one selected person. issueOrder is the shared path: it refuses
 * seaborne, immobile or fortified persons, then tries a person, a city and a fortification under
 * the point in turn, and otherwise hands open ground to onPointClick. Each branch clears the
 * person's queue before it queues actions or asks for confirmation. A file-level modifier word,
 * set for each mouse event through setControlModifiers, lets Shift keep the route off foreign land
 * through the SLPERSON_CROSS_FOREIGN flag, which issueOrder raises for one order only. With no
 * mode, a left click falls back on a fresh common state's selection logic.
 */
#include "StrategicLevel/control/SLPersonSelectedState.h"

#include "StrategicLevel/actors/SLPersonActionCmds.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPersonSeaRoute.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/control/CSLSelectHelper.h"
#include "StrategicLevel/control/SLConfirmations.h"
#include "StrategicLevel/dialogs/SLDiplomacyGUI.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "StrategicLevel/map/SLFastPathFinder.h"
#include "StrategicLevel/map/SLHeightMap.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "StrategicLevel/map/SLZoneMap.h"
#include "app/CTorvane.h"
#include "app/input/CDirectInput8.h"
#include "foundation/text/StringUtils.h"

namespace {

constexpr uint32_t kShiftModifier = 1;

// The modifier word of the mouse event being handled. It keeps its value until the next
// setControlModifiers call, and shiftHeld also checks the live keyboard.
uint32_t g_controlModifiers = 0;

bool shiftHeld()
{
    if ((g_controlModifiers & kShiftModifier) != 0) {
        return true;
    }
    const CDirectInput8* input = CDirectInput8::getInstance();
    return input != nullptr && input->keyboard.shift();
}

bool debugModeOn()
{
    const CTorvane* app = CTorvane::getInstance();
    return app != nullptr && app->debugMode;
}

SLPlayer* playerById(int32_t id)
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    return players != nullptr ? players->getPlayer(id) : nullptr;
}

// A null player gives -1, so a missing ordering player is compared as -1 in the ownership tests
// below.
int32_t idOf(const SLPlayer* player)
{
    return player != nullptr ? player->getId() : -1;
}

CStrategicPassabilityMap* passabilityMap()
{
    CStrategicMap* map = CStrategicMap::getInstance();
    return map != nullptr ? map->getPassabilityMap() : nullptr;
}

// A city-graph route from the person to the point on the edges of that key,
// planned across what the person may cross; true without a route graph.
bool hasCityRoute(SLPerson* person, const Vector3& point, int32_t routeKey)
{
    SLFastPathFinder* finder = SLFastPathFinder::getInstance();
    if (finder == nullptr) {
        return true;
    }
    // setAccessibleTerritories reports whether it changed anything. Only in that case are the
    // players' passabilities reset after the search, so an unchanged map is not reset.
    const bool changed = person->setAccessibleTerritories();
    const bool found = finder->findPathByPos(person->getPos(), point, nullptr, routeKey);
    if (changed) {
        if (CStrategicPassabilityMap* passability = passabilityMap()) {
            passability->resetPlayersPassability();
        }
    }
    return found;
}

// The figure of the city whose zone holds the position; false outside every zone.
bool zoneCityFigure(CStrategicMap* map, const Vector3& position, Vector3& figure)
{
    SLZoneMap* zones = map->getZoneMap();
    const SLCityManager* cities = SLCityManager::getInstance();
    // The zone's city id is looked up by index. A missing zone map, manager or city all end in
    // false, so the caller shows nothing.
    const SLCity* city = zones != nullptr && cities != nullptr
        ? cities->getCityByIndex(zones->getCityId(position))
        : nullptr;
    if (city == nullptr) {
        return false;
    }
    figure = city->getFishPos();
    return true;
}

// The ship grid's route between the cities of the person's zone and the
// point's zone, shown as the person's sea route (the grids' debug display).
void showShipGridRoute(SLPerson* person, const Vector3& point)
{
    CStrategicMap* map = CStrategicMap::getInstance();
    CStrategicPassabilityMap* passability = passabilityMap();
    SLPersonSeaRoute* sea = person->getSeaRoute();
    Vector3 from;
    Vector3 to;
    if (map == nullptr || passability == nullptr || sea == nullptr
        || !zoneCityFigure(map, person->getPos(), from) || !zoneCityFigure(map, point, to)) {
        return;
    }
    // findGridPath fills a vector, but showRoute takes a deque, so the points are copied. The
    // route is drawn from the figure of the person's zone city.
    std::vector<Vector3> points;
    if (!passability->findGridPath(1, map->getHeightMap(), from, to, points)) {
        return;
    }
    sea->showRoute(std::deque<Vector3>(points.begin(), points.end()), from);
    sea->setVisible(true);
}

void clearOrders(SLPerson* person)
{
    // Both the queued actions and any pending sea transfer are dropped, so each new order starts
    // from an empty plan.
    person->getActionQueue()->clear(false, false);
    person->resetSeaTransfer();
}

} // namespace

void setControlModifiers(uint32_t modifiers)
{
    g_controlModifiers = modifiers;
}

bool isControlShiftHeld()
{
    return shiftHeld();
}

void setSelectedPersonState(SLPerson* person)
{
    if (CStrategicLevel* level = CStrategicLevel::getInstance()) {
        // The new state replaces the current one at once. Without a level the call does nothing
        // and no state is made.
        level->setControlState(new SLPersonSelectedState(person), false);
    }
}

// --- The common state ---

void SLCommonControlState::update()
{
    CSLSelectHelper* helper = getMySelectHelper();
    if (helper == nullptr) {
        return;
    }
    // Hover priority runs person, then city, then fortification. hoverCity runs only when no
    // person is hovered, and the fortification only when neither is.
    if (helper->hoverPerson() == nullptr && helper->hoverCity() == nullptr) {
        helper->hoverFortification();
    }
}

SLControlState* SLCommonControlState::onLButtonUp(const Vector3& point)
{
    CSLSelectHelper* helper = getMySelectHelper();
    if (helper == nullptr) {
        return nullptr;
    }
    // A person with a running "FullEvaluation" timer is only selected in the helper, whoever owns
    // it, and the click goes on to the city and fort checks. Otherwise an own person, or any
    // person in debug mode, switches to a person state at once. A foreign person in normal mode
    // also falls through.
    SLPerson* picked = CSLSelectHelper::getPersonUnderCursor(&point, false);
    if (picked != nullptr && picked->findTimer("FullEvaluation", -1) != nullptr) {
        helper->selectPerson(picked, true);
    } else if (picked != nullptr
        && (picked->getPlayerId() == helper->getPlayer()->getId() || debugModeOn())) {
        return new SLPersonSelectedState(picked);
    }
    // A city under the cursor wins over a fortification at the same spot. The old city selection
    // is dropped before the new one is made.
    if (SLCity* city = CSLSelectHelper::getCityUnderCursor(false)) {
        helper->unselectCity();
        helper->selectCity(city, false, true);
    } else if (SLFortification* fortification = CSLSelectHelper::getFortUnderCursor(false)) {
        helper->selectFortification(fortification, false);
    }
    return nullptr;
}

// --- The base of the person states ---

SLBasePersonSelectedState::SLBasePersonSelectedState(SLPerson* person)
    : person(person)
{
}

SLBasePersonSelectedState::~SLBasePersonSelectedState()
{
    // With no players manager the unselect step is skipped entirely.
    if (SLPlayersManager::getInstance() == nullptr) {
        return;
    }
    if (CSLSelectHelper* helper = getMySelectHelper()) {
        helper->unselectPerson(person);
    }
}

bool SLBasePersonSelectedState::checkFortMode()
{
    if (person->hasFlag(SLPERSON_FORT_MODE)) {
        showControlRefusal("IDS_OnPersonMoveDuringFortMode");
        return false;
    }
    return true;
}

bool SLBasePersonSelectedState::hasLandSquadsForAttack()
{
    if (person->hasLandSquads()) {
        return true;
    }
    showControlRefusal("IDS_MSG_PersonHasNotLandSquadsForAttack");
    return false;
}

void SLBasePersonSelectedState::issueOrder(const Vector3& point)
{
    // A person at sea takes no map orders, and no refusal is shown.
    if (person->isAtSea()) {
        return;
    }
    if (person->hasFlag(SLPERSON_NOT_MOVABLE)) {
        showControlRefusal("IDS_OnPersonMoveDisabled");
        return;
    }
    // A click on a person ends the order here. This includes a click on the selected person
    // itself, which does nothing.
    if (!checkFortMode() || clickOnPerson(point)) {
        return;
    }
    // Foreign land may be crossed unless Shift is held or restrictTerritory is set. Every exit
    // after this line lowers the flag again, so it shapes only this one order's planning.
    person->setFlag(SLPERSON_CROSS_FOREIGN, !(shiftHeld() || restrictTerritory));
    if (clickOnCity(point) || clickOnFort(point)) {
        person->setFlag(SLPERSON_CROSS_FOREIGN, false);
        return;
    }
    onPointClick(point);
    person->setFlag(SLPERSON_CROSS_FOREIGN, false);
    // The mode is cleared only after an open-ground click. After a city or fort click it stays as
    // it was.
    mode.clear();
}

bool SLBasePersonSelectedState::clickOnPerson(const Vector3& point)
{
    SLPerson* target = CSLSelectHelper::getPersonUnderCursor(&point, false);
    if (target == nullptr) {
        return false;
    }
    if (target == person) {
        return true;
    }
    SLPlayer* me = getOrderingPlayer(person);
    SLPlayer* targetPlayer = playerById(target->getPlayerId());
    const bool mine = target->getPlayerId() == idOf(me);
    // Exchange and attack both need an army on each side. The refusal shown depends on ownership
    // and on what the selected person lacks. For example, an own person with army and squads
    // clicking a foreign person without an army gets IDS_MSG_OnAttackCivilPerson.
    if (!person->hasArmy() || !target->hasArmy()) {
        if (mine) {
            showControlRefusal("IDS_MSG_OnForcesExchangeWithCivilPerson");
        } else if (!person->hasArmy() || !person->hasSquads()) {
            showControlRefusal("IDS_MSG_PersonHasNotLandSquadsForAttack");
        } else {
            showControlRefusal("IDS_MSG_OnAttackCivilPerson");
        }
        return true;
    }
    // Orders are cleared before the checks below. A refused attack, or an attack-mode click on an
    // own person, therefore still leaves the queue empty.
    clearOrders(person);
    if (!mine) {
        if (!hasLandSquadsForAttack() || !(person->getMaxArmyRadius() > 0.0f)) {
            return true;
        }
        // Against a declared enemy the attack is queued at once. Otherwise, unless war declaration
        // is blocked, the attack command string is attached to the Yes reply of a confirmation
        // box.
        if (me != nullptr && me->isEnemy(target->getPlayerId())) {
            person->addAttackPersonAction(target);
        } else if (!isWarDeclarationBlocked(targetPlayer)) {
            showControlBox(1, getAttackConfirmationText(targetPlayer, me),
                "MsgBox/Yes|" + attackPersonAction(person->getId(), target->getId()));
        }
        return true;
    }
    // In attack mode an own person is no target, and the click is consumed with nothing queued.
    if (mode == "attack") {
        return true;
    }
    const float radius = person->getMaxArmyRadius();
    // An exchange needs an army radius above zero. The queue is then updated once right away.
    if (radius > 0.0f) {
        person->addForcesExchangeActions(target, nullptr, nullptr, radius);
        person->getActionQueue()->update();
    } else {
        showControlRefusal("IDS_MSG_OnForcesExchangeWithCivilPerson");
    }
    return true;
}

bool SLBasePersonSelectedState::clickOnCity(const Vector3& point)
{
    SLCity* city = getCityAtMapPoint(point);
    if (city == nullptr) {
        return false;
    }
    clearOrders(person);
    // An own city gets a route and an exchange, unless the state is in attack mode. Any other
    // owner, if the person has land squads, goes to confirmAttackCity, with no enemy test here as
    // there is for persons.
    if (city->getPlayerId() == idOf(getOrderingPlayer(person))) {
        if (mode != "attack") {
            person->findRouteToCity(city);
            person->addForcesExchangeActions(nullptr, city, nullptr, person->getMaxArmyRadius());
            person->getActionQueue()->update();
        }
    } else if (hasLandSquadsForAttack()) {
        confirmAttackCity(this, city);
    }
    return true;
}

bool SLBasePersonSelectedState::clickOnFort(const Vector3& point)
{
    SLFortification* fortification = getFortAtPoint(point);
    if (fortification == nullptr) {
        return false;
    }
    clearOrders(person);
    SLCity* city = fortification->getCity();
    SLPlayer* me = getOrderingPlayer(person);
    // An own fortification is handled like an own city, except that temporary forts are refused. A
    // fortification without a city takes the foreign branch.
    if (city != nullptr && city->getPlayerId() == idOf(me)) {
        if (mode == "attack") {
            return true;
        }
        if (fortification->temporary) {
            showControlRefusal("IDS_OnForcesExchangeWithTempFort");
            return true;
        }
        person->findRouteToCity(city);
        person->addForcesExchangeActions(nullptr, city, fortification, person->getMaxArmyRadius());
        person->getActionQueue()->update();
        return true;
    }
    if (!hasLandSquadsForAttack() || !person->hasLandSquads()) {
        return true;
    }
    // A fortification without a city has no owner, so it never counts as an enemy and goes
    // straight to the war-declaration check.
    SLPlayer* owner = city != nullptr ? city->getPlayer() : nullptr;
    if (me != nullptr && owner != nullptr && me->isEnemy(owner->getId())) {
        person->addAttackFortAction(fortification);
    } else if (!isWarDeclarationBlocked(owner)) {
        showControlBox(1, getAttackConfirmationText(owner, me),
            "MsgBox/Yes|" + attackFortAction(person->getId(), fortification));
    }
    return true;
}

// --- The person state ---

SLPersonSelectedState::SLPersonSelectedState(SLPerson* person)
    : SLBasePersonSelectedState(person)
{
}

SLControlState* SLPersonSelectedState::activate()
{
    // The state stays current and only marks its person selected in the helper.
    if (CSLSelectHelper* helper = getMySelectHelper()) {
        helper->selectPerson(person, false);
    }
    return nullptr;
}

void SLPersonSelectedState::update()
{
    CSLSelectHelper* helper = getMySelectHelper();
    if (helper == nullptr) {
        return;
    }
    if (helper->hoverPerson() == nullptr && helper->hoverCity() == nullptr) {
        helper->hoverFortification();
    }
}

std::string SLPersonSelectedState::getCursorName()
{
    // In move or attack mode the mode name itself is the cursor name.
    if (mode == "move" || mode == "attack") {
        return mode;
    }
    if (isMouseOverGui()) {
        return "default";
    }
    // The target's owner comes from the first of person, city or fortification under the cursor. A
    // fortification without a city gives no owner, so idOf yields -1.
    const SLPlayer* targetPlayer = nullptr;
    bool found = false;
    if (const SLPerson* target = CSLSelectHelper::getPersonUnderCursor(nullptr, false)) {
        targetPlayer = playerById(target->getPlayerId());
        found = true;
    } else if (const SLCity* city = CSLSelectHelper::getCityUnderCursor(false)) {
        targetPlayer = city->getPlayer();
        found = true;
    } else if (const SLFortification* fortification = CSLSelectHelper::getFortUnderCursor(false)) {
        targetPlayer = fortification->getCity() != nullptr ? fortification->getCity()->getPlayer() : nullptr;
        found = true;
    }
    // The attack cursor appears only for a foreign, non-allied target while the selected person
    // has an army.
    if (!found || idOf(targetPlayer) == person->getPlayerId() || !person->hasArmy()) {
        return "default";
    }
    const SLPlayer* own = playerById(person->getPlayerId());
    if (own != nullptr && own->isAlly(idOf(targetPlayer))) {
        return "default";
    }
    return "attack_game";
}

SLControlState* SLPersonSelectedState::onLButtonUp(const Vector3& point)
{
    if (mode == "move" || mode == "attack") {
        issueOrder(point);
        return nullptr;
    }
    const CStrategicPassabilityMap* passability = passabilityMap();
    // Passability display modes 1 and 2 swallow plain left clicks.
    if (passability != nullptr
        && (passability->getDisplayMode() == 1 || passability->getDisplayMode() == 2)) {
        return nullptr;
    }
    // Plain left clicks reuse the common state's selection. If it picks a new state, for example
    // another own person, that state is returned and the probe is deleted. Otherwise the common
    // state itself is returned and becomes current.
    auto* common = new SLCommonControlState();
    if (SLControlState* next = common->onLButtonUp(point)) {
        delete common;
        return next;
    }
    return common;
}

SLControlState* SLPersonSelectedState::onRButtonUp(const Vector3& point)
{
    // A right click gives an order only when there is no mode. In move or attack mode it cancels
    // the mode, and any other mode ignores it.
    if (mode.empty()) {
        issueOrder(point);
    } else if (mode == "move" || mode == "attack") {
        mode.clear();
    }
    return nullptr;
}

void SLPersonSelectedState::onPointClick(const Vector3& point)
{
    // Only move mode or no mode walks, and only to points canMoveTo accepts.
    if ((!mode.empty() && mode != "move") || !person->canMoveTo(point)) {
        return;
    }
    clearOrders(person);
    // First comes a land-only city route, planned with the crossing flag that issueOrder set. If
    // it exists, the walk is queued directly at the end.
    if (!hasCityRoute(person, point, SLFastPathFinder::LandOnly)) {
        CStrategicPassabilityMap* passability = passabilityMap();
        if (passability != nullptr && passability->getDisplayMode() == 1) {
            // A debugging aid: the ship route between the two zones' cities.
            showShipGridRoute(person, point);
            return;
        }
        // With no land route, a landing port near the point is sought and the sea transfer is
        // tried. If that fails, the crossing flag drops and a land-and-sea route is checked only
        // to explain the failure: with squads, a neutral territory owner brings the peace-zone
        // refusal. Nothing is queued then.
        SLPersonSeaRoute* sea = person->getSeaRoute();
        SLCity* port = sea != nullptr ? sea->findLandingPort(point) : nullptr;
        if (port == nullptr || !person->moveToCityBySea(port)) {
            person->setFlag(SLPERSON_CROSS_FOREIGN, false);
            if (hasCityRoute(person, point, SLFastPathFinder::LandAndSea) && person->hasSquads()) {
                CStrategicMap* map = CStrategicMap::getInstance();
                SLPlayer* territory = map != nullptr ? map->getPlayerOfTerritory(point) : nullptr;
                if (territory != nullptr
                    && getRelationType(territory, playerById(person->getPlayerId())) == rtNeutral) {
                    showControlRefusal("IDS_MSG_OnGeneralSendingToPeaceZone");
                }
            }
            return;
        }
        sea->showLandLeg(point);
        sea->setVisible(true);
        // Once the transfer is set, the port's owner decides the question. Own, enemy or allied
        // ports, or a person without squads, may need a sea-movement confirmation. A port of any
        // other player that is neither neutral nor rebel asks for a war declaration.
        SLPlayer* owner = port->getPlayer();
        SLPlayer* me = getOrderingPlayer(person);
        if (owner == me || !person->hasSquads() || (me != nullptr && me->isEnemy(idOf(owner)))
            || (me != nullptr && me->isAlly(idOf(owner)))) {
            if (needsSeaMovementConfirmation(port, person)) {
                confirmSeaMovement(person->getId(), port->getId());
            }
        } else if (owner != nullptr && !owner->isNeutral() && !owner->isRebel()) {
            confirmWarDeclaration(person->getId(), owner);
        }
    }
    // Both the direct land route and a set sea transfer end here: the walk to the point is
    // inserted and the queue is updated once.
    ObjectCmdQueue<SLPerson>* queue = person->getActionQueue();
    queue->insertCommand(new SLGoToPointActionCmd(point, person, 5, "SLPersonSelectedState::onPointClick"));
    queue->update();
}
