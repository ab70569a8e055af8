// The movement rules of a person: where it may head, which territories its
// path may cross, what happens the moment it steps into foreign land, its
// routes to cities by land or through ports, the return home of computer
// persons and the jump into a city.
#include "StrategicLevel/actors/SLEspionage.h"
#include "StrategicLevel/actors/SLPerson.h"

#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonActionCmds.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPersonSeaRoute.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCheckCityPlayerCmd.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/control/SLConfirmations.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/CStrategicPassabilityMap.h"
#include "StrategicLevel/map/SLFastPathFinder.h"
#include "app/CTorvane.h"
#include "commands/blocks/CommandBlock.h"
#include "commands/blocks/CommandIF.h"
#include "commands/blocks/LastCmdExitCode.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/LuaQuote.h"
#include "foundation/text/ValueConversions.h"
#include "gamegui/texts/CStringTable.h"

#include <cmath>

namespace {

// rtNeutral when no manager exists or no record is kept for the pair, for example a nation towards
// itself.
int32_t relationType(int32_t from, int32_t to)
{
    const CRelationsManager* relations = CRelationsManager::getInstance();
    const SLRelation* relation = relations != nullptr ? relations->getRelation(from, to) : nullptr;
    return relation != nullptr ? relation->type : rtNeutral;
}

// Does nothing without an application.
void setGamePause(bool on)
{
    if (CTorvane* app = CTorvane::getInstance()) {
        app->set_pause(on);
    }
}

// The passability of a path query, undone when the query ends.
class PassabilityScope {
public:
    explicit PassabilityScope(bool changed)
        : m_changed(changed)
    {
    }
    // Resets the players' passability only when the query changed it, so every return path of the
    // enclosing query restores the map.
    ~PassabilityScope()
    {
        const CStrategicMap* map = CStrategicMap::getInstance();
        if (m_changed && map != nullptr && map->getPassabilityMap() != nullptr) {
            map->getPassabilityMap()->resetPlayersPassability();
        }
    }
    PassabilityScope(const PassabilityScope&) = delete;
    PassabilityScope& operator=(const PassabilityScope&) = delete;

private:
    bool m_changed;
};

} // namespace

// Cases: a person without a nation, or a point with no territory, is refused. Rebel or own land is
// open. Opponents' land needs canEnterEnemyTerritory. Allied land is open. Any other relation
// needs canEnterForeignTerritory. A refusal shows a message to a human player unless silent.
bool SLPerson::canMoveTo(const Vector3& point, bool silent)
{
    CStrategicMap* map = CStrategicMap::getInstance();
    SLPlayer* territory = map != nullptr ? map->getPlayerOfTerritory(point) : nullptr;
    if (m_playerId < 0 || territory == nullptr) {
        return false;
    }
    // The own land is always open: the relation tables hold no record of a
    // nation towards itself.
    if (territory->isRebel() || territory->getId() == m_playerId) {
        return true;
    }
    const int32_t relation = relationType(m_playerId, territory->getId());
    if (relation == rtOpponents) {
        if (canEnterEnemyTerritory()) {
            return true;
        }
        if (isHumanControlled() && !silent) {
            showControlRefusal("IDS_MSG_OnMovementOnEnemyRefusal");
        }
        return false;
    }
    if (relation == rtAllies || canEnterForeignTerritory()) {
        return true;
    }
    if (isHumanControlled() && !silent) {
        showControlRefusal("IDS_MSG_OnMovementOnNeutralRefusal");
    }
    return false;
}

// Rebuilds passability for this person from a full reset and reports whether a rule by relation
// ran. Example: a human person with squads, SLPERSON_CROSS_FOREIGN and leave to go abroad skips
// every rule but the last, which blocks neutral-relation land, and so returns true.
bool SLPerson::setAccessibleTerritories()
{
    CStrategicMap* map = CStrategicMap::getInstance();
    CStrategicPassabilityMap* passability = map != nullptr ? map->getPassabilityMap() : nullptr;
    if (passability == nullptr) {
        return false;
    }
    const auto closeByRelation = [&](int32_t type) { map->blockTerritoriesByRelation(type, m_playerId); };
    // Full reset, neutral-relation land blocked, enemy land allowed for this nation.
    const auto reopen = [&] {
        passability->resetPlayersPassability();
        closeByRelation(rtNeutral);
        map->allowEnemyTerritories(m_playerId);
    };
    passability->resetPlayersPassability();
    bool changed = false;
    const bool human = isHumanControlled();
    const bool spy = m_abilities->hasSpyAbility();
    const bool squads = hasSquads();
    // Computer persons, except a spy without squads, start from the reopened base.
    if (!human && (!spy || squads)) {
        changed = true;
        reopen();
    }
    // Without leave for foreign land the base is rebuilt and neutral-relation land blocked again,
    // whatever ran above.
    if (!canEnterForeignTerritory()) {
        changed = true;
        reopen();
        closeByRelation(rtNeutral);
    } else if (!human) {
        if (const SLPlayersManager* players = SLPlayersManager::getInstance()) {
            // A computer person allowed abroad has the "Neutral" nation's land set with the same
            // call the start territory gets below.
            passability->setPlayerPassability(players->getPlayerIdByNation("Neutral"), 0, true);
        }
    }
    // A person with neither squads nor spying stays out of enemy land.
    if (!squads && !spy) {
        changed = true;
        closeByRelation(rtOpponents);
    }
    if (human && hasFlag(SLPERSON_CROSS_FOREIGN) && squads) {
        changed = true;
        closeByRelation(rtNeutral);
    }
    // Set last so no rule above overrides the passability of the territory the person stands on.
    if (const SLPlayer* here = map->getPlayerOfTerritory(pos)) {
        passability->setPlayerPassability(here->getId(), 0, true);
    }
    return changed;
}

bool SLPerson::planPath(
    const Vector3& start, const Vector3& destination, std::deque<Vector3>* path, bool silent)
{
    // The destination's territory is checked first, so a refused target shows its message and
    // skips the path search.
    if (!canMoveTo(destination, silent)) {
        return false;
    }
    CStrategicMap* map = CStrategicMap::getInstance();
    CStrategicPassabilityMap* passability = map != nullptr ? map->getPassabilityMap() : nullptr;
    if (passability == nullptr) {
        return false;
    }
    const PassabilityScope scope(setAccessibleTerritories());
    std::vector<Vector3> points;
    const bool found = passability->findGridPath(passKind, map->getHeightMap(), start, destination, points);
    // The caller's path is filled only on success; a null path just tests reachability.
    if (found && path != nullptr) {
        path->assign(points.begin(), points.end());
    }
    return found;
}

bool SLPerson::findPath(const Vector3& destination, bool silent)
{
    std::deque<Vector3> points;
    if (!planPath(pos, destination, &points, silent)) {
        return false;
    }
    setPath(points);
    // A silent plan starts the path without the move hook and without ending fortification.
    if (!silent) {
        onMove();
    }
    return true;
}

bool SLPerson::hasFastPath(const Vector3& start, const Vector3& destination, int32_t routeKey)
{
    SLFastPathFinder* finder = SLFastPathFinder::getInstance();
    if (finder == nullptr) {
        return false;
    }
    const PassabilityScope scope(setAccessibleTerritories());
    return finder->findPathByPos(start, destination, nullptr, routeKey);
}

float SLPerson::getPathLength(const Vector3& destination)
{
    SLFastPathFinder* finder = SLFastPathFinder::getInstance();
    if (finder == nullptr) {
        // -1 signals that no finder exists.
        return -1.0f;
    }
    const PassabilityScope scope(setAccessibleTerritories());
    return finder->getPathLength(pos, destination);
}

// Every step into another nation's land passes the relation rules first, and a refused step leaves
// the position unchanged. Steps in own land, at points with no territory, and steps of a person
// without a nation or of a rebel nation move without checks.
void SLPerson::setPos(const Vector3& point)
{
    PROFILE_SCOPE("SLPerson::setPos");
    CStrategicMap* map = CStrategicMap::getInstance();
    SLPlayer* territory = map != nullptr ? map->getPlayerOfTerritory(point) : nullptr;
    SLPlayer* own = m_player;
    const bool checked = territory != nullptr && own != nullptr && territory != own && !own->isRebel();
    if (checked) {
        const int32_t relation = relationType(own->getId(), territory->getId());
        // Rebel land stays open even to opponents.
        if (relation == rtOpponents) {
            if (!territory->isRebel() && !canEnterEnemyTerritory()) {
                stop();
                return;
            }
        } else if (!territory->isNeutral() && relation != rtAllies
            && !(hasFlag(SLPERSON_QUEST_PERSON) && own->isNeutral())) {
            // Neutral-nation and allied land skip this check, as does a quest person of the
            // neutral nation. Persons of nations other than the local player's are stopped
            // whenever they have squads, even with leave to go abroad.
            if (!canEnterForeignTerritory() || (!own->isMyPlayer() && hasSquads())) {
                stop();
                return;
            }
        }
        // A human person with squads entering neutral-relation land: a non-neutral nation's land
        // needs a war declaration, and the move is left to that confirmation.
        if (isHumanControlled() && relation != rtAllies && relation != rtOpponents && hasSquads()) {
            if (!territory->isNeutral()) {
                confirmWarDeclaration(m_id, territory);
                return;
            }
            const SLPlayer* here = map->getPlayerOfTerritory(pos);
            // Asked only on the step from non-neutral land into neutral-nation land. The flag
            // stays set across the return, so the next step passes without asking and clears the
            // flag.
            if (!hasFlag(SLPERSON_NEUTRAL_CROSSING) && here != nullptr && !here->isNeutral()) {
                setFlag(SLPERSON_NEUTRAL_CROSSING, true);
                const float penalty = cv_ai_slRelationDValueOnCrossing->floatValue();
                // At sea the relation penalty is applied at once, with a notice and no question.
                if (isAtSea()) {
                    if (CRelationsManager* relations = CRelationsManager::getInstance()) {
                        relations->addRelationValueWithAll(own->getId(), penalty);
                    }
                    showControlRefusal("IDS_MSG_OnNeutralCrossing");
                } else {
                    // A queue holding an SLCheckCityPlayerCmd for a city of the neutral nation
                    // lets the person cross without the question.
                    const auto* watch = dynamic_cast<const SLCheckCityPlayerCmd*>(
                        m_actionQueue->findCommandRecursive("SLCheckCityPlayerCmd", true));
                    const bool attacksNeutral = watch != nullptr && watch->city != nullptr && [&] {
                        const SLPlayersManager* players = SLPlayersManager::getInstance();
                        const SLPlayer* owner
                            = players != nullptr ? players->getPlayer(watch->city->getPlayerId()) : nullptr;
                        return owner != nullptr && owner->isNeutral();
                    }();
                    if (!attacksNeutral) {
                        // The game pauses for the answer. Yes adds the penalty through
                        // sl_add_relation_value_with_all, No stops this person through SLPersMan,
                        // and both unpause.
                        setGamePause(true);
                        showControlBox(1,
                            CStringTable::instance().getText("IDS_MSG_OnNeutralCrossingConfirmation"),
                            "MsgBox/Yes|sl_add_relation_value_with_all(" + luaQuote(own->getNation()) + ", "
                                + floatToText(penalty) + ") set_pause(false)|MsgBox/No|SLPersMan:get_person("
                                + std::to_string(m_id) + "):stop() set_pause(false)");
                        return;
                    }
                }
            }
        }
    }
    // Every completed step clears the crossing flag, so a later entry into neutral land asks
    // again.
    setFlag(SLPERSON_NEUTRAL_CROSSING, false);
    SLMovableGameObject::setPos(point);
    updateCitiesInRadiuses();
    showMovedFigureToHumanNation(*this);
}

void SLPerson::onMove()
{
    // Runs the hook first and then ends fortification mode; it runs on every non-silent path start
    // and on every teleport.
    callHook("sl_skills_on_person_move");
    if (hasFlag(SLPERSON_FORT_MODE)) {
        stopFortification();
    }
}

bool SLPerson::findRouteToCity(SLCity* city)
{
    SLFastPathFinder* finder = SLFastPathFinder::getInstance();
    if (city == nullptr || finder == nullptr) {
        return false;
    }
    bool byLand = false;
    {
        // The land search has its own scope, so passability is reset before the sea planning sets
        // its own.
        const PassabilityScope scope(setAccessibleTerritories());
        byLand = finder->findPathByPos(pos, city->getFishPos(), nullptr, SLFastPathFinder::LandOnly);
    }
    if (byLand) {
        return true;
    }
    // No landing port gives null, and moveToCityBySea then returns false.
    SLCity* port = m_seaRoute->findLandingPort(city->getFishPos());
    return moveToCityBySea(port, m_actionQueue.get());
}

bool SLPerson::moveToCityBySea(SLCity* city)
{
    return moveToCityBySea(city, m_actionQueue.get());
}

bool SLPerson::moveToCityBySea(SLCity* city, AbstractCmdQueue* queue)
{
    SLFastPathFinder* finder = SLFastPathFinder::getInstance();
    SLCityManager* cities = SLCityManager::getInstance();
    if (city == nullptr || queue == nullptr || finder == nullptr || cities == nullptr) {
        return false;
    }
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    SLPersonManager* persons = SLPersonManager::getInstance();
    if (scripts != nullptr && persons != nullptr) {
        // A defined hook can veto the move: a call error, or a false or missing first result,
        // refuses the sea move.
        const LuaPlus::LuaObject hook = scripts->getGlobalFunction("sl_quest_on_person_move_to_city_by_sea");
        if (hook.isFunction()) {
            const LuaPlus::LuaCallResult result
                = hook.call(1, cities->createScriptObject(city), persons->createScriptObject(this));
            if (!result.ok()) {
                logWarning(
                    "Persons: sl_quest_on_person_move_to_city_by_sea failed: %s", result.error.c_str());
                return false;
            }
            if (result.results.empty() || !result.results[0].getBoolean()) {
                return false;
            }
        }
    }
    std::vector<int32_t> nodes;
    {
        // A forced reset: the result of setAccessibleTerritories is not used here, and passability
        // is always restored.
        const PassabilityScope scope(true);
        setAccessibleTerritories();
        if (!finder->findPathByPos(pos, city->getFishPos(), &nodes, SLFastPathFinder::LandAndSea)
            || nodes.size() < 2) {
            return false;
        }
    }
    SLCity* port = nullptr;
    // The port is the city at the start of the first sea link. With nodes n0, n1, n2 and a sea
    // link from n1 to n2, n1's city is taken; a path with no sea link refuses.
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        SLFPFNode* from = finder->getNode(nodes[i]);
        SLFPFNode* to = finder->getNode(nodes[i + 1]);
        const SLFPFLink* link = from != nullptr && to != nullptr ? finder->findLink(from, to) : nullptr;
        if (link != nullptr && link->type == SLFPFLink::Sea) {
            port = from->city;
            break;
        }
    }
    if (port == nullptr || !m_seaRoute->planRoute(port, city)) {
        return false;
    }
    auto* approach = new CommandBlockOR();
    auto* walk = new CommandBlockSerial();
    // The arrival tolerance is the speed rounded plus 5: a speed of 12.3 gives 12 + 5 = 17.
    const auto tolerance = static_cast<int32_t>(getSpeed() + 0.5f) + 5;
    walk->add(new SLGoToPointActionCmd(port->getFishPos(), this, tolerance, "SLPerson::moveToCityBySea"));
    approach->add(walk);
    // The OR block pairs the walk to the port with a check of the target city against its current
    // owner.
    approach->add(new SLCheckCityPlayerCmd(city, city->getPlayerId()));
    queue->insertCommand(approach);
    auto* condition = new CommandBlockSerial();
    condition->add(new LastCmdExitCode());
    auto* sail = new CommandBlockSerial();
    sail->add(new SLSeaModeActionCmd(city, this));
    // The sail step sits in a CommandIF whose condition is LastCmdExitCode, with no else branch.
    queue->insertCommand(new CommandIF(condition, sail, nullptr));
    // The queue is updated right after insertion instead of waiting for the person's next update.
    queue->update();
    if (isHumanControlled()) {
        m_seaRoute->setVisible(true);
    }
    return true;
}

bool SLPerson::moveToPointBySea(const Vector3& point, AbstractCmdQueue* queue)
{
    // The landing port for the point picks the target city; the land leg beyond it is drawn only
    // for a human player.
    SLCity* port = m_seaRoute->findLandingPort(point);
    if (!moveToCityBySea(port, queue)) {
        return false;
    }
    if (isHumanControlled()) {
        m_seaRoute->showLandLeg(point);
    }
    return true;
}

void SLPerson::goToHome()
{
    // A person on a computer player's war task goes where the task sends it.
    if (!m_inGame || hasFlag(SLPERSON_NOT_MOVABLE) || !m_actionQueue->isEmpty() || m_taskAI != nullptr
        || m_player == nullptr) {
        return;
    }
    // Only a person standing in enemy land goes home; a spy without squads stays there.
    CStrategicMap* map = CStrategicMap::getInstance();
    const SLPlayer* territory = map != nullptr ? map->getPlayerOfTerritory(pos) : nullptr;
    if (territory == nullptr || relationType(m_playerId, territory->getId()) != rtOpponents) {
        return;
    }
    if (m_abilities->hasSpyAbility() && !hasSquads()) {
        return;
    }
    // Walks to the city getNearestCity returns for the current position and stops within 50 of it.
    const SLCity* home = m_player->getNearestCity(pos, true);
    if (home == nullptr) {
        return;
    }
    m_actionQueue->insertCommand(
        new SLGoToPointActionCmd(home->getFishPos(), this, 50, "SLPerson::goToHome"));
}

void SLPerson::teleportToCity(SLCity* city)
{
    if (!m_inGame || m_player == nullptr) {
        return;
    }
    if (city == nullptr) {
        // Without a given city, the nation's nearest city found by getNearestCity is used.
        city = m_player->getNearestCity(pos, false);
    }
    if (city == nullptr) {
        return;
    }
    stop();
    onMove();
    // setPos still applies the territory rules, so a jump into a city on refused land stops the
    // person where it stands.
    setPos(city->getFishPos());
}
