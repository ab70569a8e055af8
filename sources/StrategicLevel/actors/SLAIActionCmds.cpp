// The computer player's person orders.
#include "StrategicLevel/actors/SLAIActionCmds.h"

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPersonOrders.h"
#include "StrategicLevel/actors/SLPersonSeaRoute.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/ai/SLWarAI.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/SLFastPathFinder.h"
#include "foundation/attr/AttributeTree.h"

#include <algorithm>

namespace {

// Step period of the gathering and reinforcement orders: gatedOut lets a call through only on
// steps 0, 40, 80 and so on.
constexpr int32_t kGatherStep = 40;

bool gatedOut()
{
    // True on the 39 steps between two multiples of 40, e.g. 41 to 79; callers then return RUNNING
    // without further checks.
    return SLPersonManager::getStepCounter() % kGatherStep != 0;
}

SLWarAI* warAIOf(const SLPerson* person)
{
    SLPlayer* player = person != nullptr ? person->getPlayer() : nullptr;
    // Null when the person, its player or the player's AI is missing; otherwise the player AI's
    // war AI.
    return player != nullptr && player->getAI() != nullptr ? player->getAI()->getWarAI() : nullptr;
}

bool hasRoute(SLPerson* person, const Vector3& from, const Vector3& to, int32_t kind)
{
    // Asks the person's own fast path check; kind is LandAndSea or LandOnly in this file.
    return person->hasFastPath(from, to, kind);
}

// Room of the actor's army; 0 without one.
int32_t roomOf(const SLPerson* person)
{
    const SLArmy* army = person->getArmy();
    return army != nullptr ? army->getRoom() : 0;
}

} // namespace

// --- SLGoToPointForAIActionCmd ---

SLGoToPointForAIActionCmd::SLGoToPointForAIActionCmd(
    const Vector3& point, SLPerson* actor, int32_t tolerance, std::string label)
    : SLGoToPointActionCmd(point, actor, tolerance, std::move(label))
{
}

int32_t SLGoToPointForAIActionCmd::execute(int32_t phase)
{
    // Only the start phase checks anything. A missing actor, or no route over land or sea, ends
    // the order with exitCode 1; otherwise it keeps running and update does the moving.
    if (phase != CMD_PHASE_START) {
        return CMD_RESULT_RUNNING;
    }
    if (m_actor == nullptr || !hasRoute(m_actor, m_actor->getPos(), m_point, SLFastPathFinder::LandAndSea)) {
        exitCode = 1;
        return CMD_RESULT_DONE;
    }
    return CMD_RESULT_RUNNING;
}

int32_t SLGoToPointForAIActionCmd::update()
{
    if (lostActor()) {
        return CMD_UPDATE_FINISHED;
    }
    // The sub-queue holds the legs of the trip and is created on demand; while it has commands
    // they are advanced, and the order ends once they run out.
    AbstractCmdQueue* legs = getSubQueue(true);
    if (!legs->isEmpty()) {
        legs->update();
        return legs->isEmpty() ? CMD_UPDATE_FINISHED : CMD_UPDATE_RUNNING;
    }
    // Legs are planned when the queue is empty. A land route needs no sea legs; otherwise
    // moveToPointBySea must add them, and if that also fails the order ends with exitCode 1.
    if (!hasRoute(m_actor, m_actor->getPos(), m_point, SLFastPathFinder::LandOnly)
        && !m_actor->moveToPointBySea(m_point, legs)) {
        exitCode = 1;
        return CMD_UPDATE_FINISHED;
    }
    // A plain go-to with the same point, tolerance and label follows any sea legs, and the queue
    // is advanced in the same call.
    legs->insertCommand(new SLGoToPointActionCmd(m_point, m_actor, m_tolerance, m_label));
    legs->update();
    return legs->isEmpty() ? CMD_UPDATE_FINISHED : CMD_UPDATE_RUNNING;
}

const std::string& SLGoToPointForAIActionCmd::getTypeName() const
{
    static const std::string name("SLGoToPointForAIActionCmd");
    return name;
}

// --- SLGoToPersonForAIActionCmd ---

SLGoToPersonForAIActionCmd::SLGoToPersonForAIActionCmd(int32_t targetId, SLPerson* actor, int32_t tolerance)
    : SLGoToPersonActionCmd(actor, targetId, tolerance)
{
}

int32_t SLGoToPersonForAIActionCmd::execute(int32_t phase)
{
    if (phase != CMD_PHASE_START) {
        return CMD_RESULT_RUNNING;
    }
    SLPerson* followed = target();
    if (m_actor == nullptr || followed == nullptr
        || !hasRoute(m_actor, m_actor->getPos(), followed->getPos(), SLFastPathFinder::LandAndSea)) {
        exitCode = 1;
        return CMD_RESULT_DONE;
    }
    // Remembered so that update can tell how far the target moved between replans.
    m_lastTargetPos = followed->getPos();
    return CMD_RESULT_RUNNING;
}

int32_t SLGoToPersonForAIActionCmd::update()
{
    SLPerson* followed = target();
    // Ends with exitCode 1 when the actor is lost or the target is missing, out of the game or no
    // longer accessible.
    if (lostActor() || followed == nullptr || !followed->isInGame() || !isTargetAccessible(followed)) {
        exitCode = 1;
        return CMD_UPDATE_FINISHED;
    }
    const Vector3 now = followed->getPos();
    Vector3 reference = now;
    // Replans only on land, and only when no sub-queue exists yet or on every 50th step; at sea,
    // the legs already planned keep running.
    if (!m_actor->isAtSea() && (peekSubQueue() == nullptr || SLPersonManager::getStepCounter() % 50 == 0)) {
        const Vector3 movement = now - m_lastTargetPos;
        m_lastTargetPos = now;
        AbstractCmdQueue* legs = getSubQueue(true);
        // Old legs are cleared before the new go-to goes in.
        legs->clear(false, false);
        const SLCity* port = followed->isAtSea() ? followed->getSeaRoute()->getDestinationPort() : nullptr;
        // Aims where the target will be if it keeps moving: last seen at (100, 0, 0) and now at
        // (130, 0, 0) gives (160, 0, 0). A target at sea bound for a port is met at that port
        // instead.
        reference = port != nullptr ? port->getFishPos() : now + movement;
        legs->insertCommand(new SLGoToPointForAIActionCmd(
            reference, m_actor, m_tolerance, "SLGoToPersonForAIActionCmd::update"));
    }
    AbstractCmdQueue* legs = peekSubQueue();
    // With no legs yet, for instance while the actor is still at sea, the order waits.
    if (legs == nullptr || legs->isEmpty()) {
        return CMD_UPDATE_RUNNING;
    }
    legs->update();
    if (!legs->isEmpty()) {
        return CMD_UPDATE_RUNNING;
    }
    // Once the legs are done, the order ends only within tolerance of the reference; otherwise it
    // waits. Because the sub-queue now exists, the next replan comes on a step divisible by 50.
    return SLGoToPointActionCmd::isWithin(m_actor->getPos(), reference, m_tolerance) ? CMD_UPDATE_FINISHED
                                                                                     : CMD_UPDATE_RUNNING;
}

const std::string& SLGoToPersonForAIActionCmd::getTypeName() const
{
    static const std::string name("SLGoToPersonForAIActionCmd");
    return name;
}

// --- SLCollectSquadsForAIActionCmd ---

bool SLCollectSquadsForAIActionCmd::setCollectionTask(SLPerson* person, AbstractCmdQueue* queue)
{
    // Returns false without a war AI or a queue. Otherwise it picks the first city, in
    // getCitiesByThreat order, that has spare squads in its garrison or in a built fortification
    // and a route over land or sea. It queues the trip and a take of those squads, then returns
    // true.
    const SLWarAI* war = warAIOf(person);
    if (war == nullptr || queue == nullptr) {
        return false;
    }
    const int32_t viewer = person->getPlayerId();
    for (const auto& [threat, city] : war->getCitiesByThreat()) {
        (void)threat;
        int32_t spare = SLForcesProvider::getSquadSurplus(city->getArmy(), viewer);
        bool fromFortification = false;
        // A surplus below 1 means the garrison can spare nothing, so the fortification's army is
        // tried instead.
        if (spare < 1) {
            const SLFortification* fortification = city->getFortification();
            if (fortification == nullptr || !fortification->isBuilt()) {
                continue;
            }
            spare = SLForcesProvider::getSquadSurplus(fortification->getArmy(), viewer);
            if (spare < 1) {
                continue;
            }
            fromFortification = true;
        }
        if (!hasRoute(person, person->getPos(), city->getFishPos(), SLFastPathFinder::LandAndSea)) {
            continue;
        }
        // The go-to uses the person's largest army radius as its tolerance; the transfer takes at
        // most the spare count found above.
        SLPersonOrders::appendApproach(queue,
            new SLGoToPointActionCmd(city->getFishPos(), person, person->getMaxArmyRadius(),
                "SLCollectSquadsForAIActionCmd::setCollectionTask"),
            city, city->getPlayerId(),
            new SLTransferSquadsForAIActionCmd(
                city, person, SLTransferSquadsForAIActionCmd::kTake, fromFortification, spare));
        return true;
    }
    // Reached when no city qualifies.
    return false;
}

int32_t SLCollectSquadsForAIActionCmd::update()
{
    // Gated before any other check, so even a lost actor is noticed only on a step divisible by
    // 40.
    if (gatedOut()) {
        return CMD_UPDATE_RUNNING;
    }
    // Without an army or a nation there is nothing to gather for.
    if (lostActor() || !m_actor->isInGame() || m_actor->getPlayer() == nullptr || roomOf(m_actor) <= 0) {
        return CMD_UPDATE_FINISHED;
    }
    AbstractCmdQueue* gathering = getSubQueue(true);
    // An empty queue means the last trip and transfer are done, so a new city is sought; the order
    // goes on gathering until no city qualifies or the army has no room left.
    if (gathering->isEmpty() && !setCollectionTask(m_actor, gathering)) {
        return CMD_UPDATE_FINISHED;
    }
    // Guards a successful setCollectionTask that left the queue empty.
    if (gathering->isEmpty()) {
        return CMD_UPDATE_FINISHED;
    }
    gathering->update();
    return CMD_UPDATE_RUNNING;
}

const std::string& SLCollectSquadsForAIActionCmd::getTypeName() const
{
    static const std::string name("SLCollectSquadsForAIActionCmd");
    return name;
}

// --- SLCollectSquadsBeforeAttackForAIActionCmd ---

int32_t SLCollectSquadsBeforeAttackForAIActionCmd::update()
{
    // Unlike SLCollectSquadsForAIActionCmd, the lost-actor and no-city checks run on every step,
    // before the 40-step gate.
    if (lostActor() || !m_actor->isInGame()) {
        return CMD_UPDATE_FINISHED;
    }
    const SLPlayer* player = m_actor->getPlayer();
    if (player == nullptr || player->getCityIds().empty()) {
        return CMD_UPDATE_FINISHED;
    }
    if (gatedOut()) {
        return CMD_UPDATE_RUNNING;
    }
    if (roomOf(m_actor) <= 0) {
        return CMD_UPDATE_FINISHED;
    }
    const SLArmy* enemy = getTargetArmy();
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const SLPlayer* owner
        = enemy != nullptr && players != nullptr ? players->getPlayer(enemy->getPlayerId()) : nullptr;
    // Gathers only against an army whose owner is an enemy, a rebel or neutral.
    if (owner == nullptr || !(player->isEnemy(owner->getId()) || owner->isRebel() || owner->isNeutral())) {
        return CMD_UPDATE_FINISHED;
    }
    const SLWarAI* war = warAIOf(m_actor);
    // Stops once the war AI rates the actor's army superior to the enemy's;
    // SLGetReinforcementForAIActionCmd makes the same check with the flag true instead of false.
    if (war == nullptr || war->isSuperior(m_actor->getArmy(), enemy, false)) {
        return CMD_UPDATE_FINISHED;
    }
    AbstractCmdQueue* gathering = getSubQueue(true);
    if (gathering->isEmpty() && !SLCollectSquadsForAIActionCmd::setCollectionTask(m_actor, gathering)) {
        return CMD_UPDATE_FINISHED;
    }
    // Keeps running even when the queue is empty after a task was set.
    if (!gathering->isEmpty()) {
        gathering->update();
    }
    return CMD_UPDATE_RUNNING;
}

const std::string& SLCollectSquadsBeforeAttackForAIActionCmd::getTypeName() const
{
    static const std::string name("SLCollectSquadsBeforeAttackForAIActionCmd");
    return name;
}

// --- SLTransferSquadsForAIActionCmd ---

SLTransferSquadsForAIActionCmd::SLTransferSquadsForAIActionCmd(
    SLCity* city, SLPerson* actor, int32_t mode, bool isFortification, int32_t maxSquads)
    : SLForcesExchangeActionCmd(city, actor, isFortification)
    , m_mode(mode)
    , m_maxSquads(maxSquads)
{
}

int32_t SLTransferSquadsForAIActionCmd::update()
{
    // One-shot: every path returns FINISHED, with or without an exchange.
    if (lostActor()) {
        return CMD_UPDATE_FINISHED;
    }
    CStrategicMap* map = CStrategicMap::getInstance();
    // The territory under the actor must have an owner; a foreign owner with which the actor's
    // player is neutral also stops the exchange.
    const SLPlayer* owner = map != nullptr ? map->getPlayerOfTerritory(m_actor->getPos()) : nullptr;
    if (owner == nullptr) {
        return CMD_UPDATE_FINISHED;
    }
    if (owner->getId() != m_actor->getPlayerId()) {
        const CRelationsManager* relations = CRelationsManager::getInstance();
        const SLRelation* relation
            = relations != nullptr ? relations->getRelation(m_actor->getPlayerId(), owner->getId()) : nullptr;
        if (relation != nullptr && relation->type == rtNeutral) {
            return CMD_UPDATE_FINISHED;
        }
    }
    SLArmy* other = nullptr;
    // Without a city, the other army is the target person's. With a city, it is the garrison or
    // the fortification's army, and only when the actor has an army and the city belongs to the
    // actor's player.
    if (m_targetCity == nullptr) {
        const SLPerson* target = personById(m_targetPersonId);
        other = target != nullptr ? target->getArmy() : nullptr;
    } else if (m_actor->getArmy() != nullptr && m_targetCity->getPlayerId() == m_actor->getPlayerId()) {
        const SLFortification* fortification = m_targetCity->getFortification();
        other = m_isFortification ? (fortification != nullptr ? fortification->getArmy() : nullptr)
                                  : m_targetCity->getArmy();
    } else {
        return CMD_UPDATE_FINISHED;
    }
    if (other != nullptr) {
        // kGive calls giveSquads and any other mode calls takeSquads, both given m_maxSquads; the
        // two take their arguments in different orders.
        if (m_mode == kGive) {
            SLForcesProvider::giveSquads(m_actor, other, m_maxSquads);
        } else {
            SLForcesProvider::takeSquads(m_actor, m_maxSquads, other);
        }
    }
    // After an exchange with a person, the actor's path is cleared.
    if (m_targetCity == nullptr && m_targetPersonId >= 0) {
        m_actor->clearPath();
    }
    return CMD_UPDATE_FINISHED;
}

void SLTransferSquadsForAIActionCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    // Writes the base fields first, then Mode and MaxSquadsCount, the names load reads back.
    SLTargetActionCmd::save(node);
    SLSaveNodes::setInteger(node, "Mode", m_mode);
    SLSaveNodes::setInteger(node, "MaxSquadsCount", m_maxSquads);
}

bool SLTransferSquadsForAIActionCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!SLTargetActionCmd::load(node)) {
        return false;
    }
    m_mode = SLSaveNodes::getInteger(node, "Mode", 0);
    // Missing values load as 0.
    m_maxSquads = SLSaveNodes::getInteger(node, "MaxSquadsCount", 0);
    return true;
}

const std::string& SLTransferSquadsForAIActionCmd::getTypeName() const
{
    static const std::string name("SLTransferSquadsForAIActionCmd");
    return name;
}

// --- SLGetReinforcementForAIActionCmd ---

std::string SLGetReinforcementForAIActionCmd::taskName(const SLPerson* caller, const SLPerson* actor)
{
    // The reinforcement task is known by this name, "caller - actor" built from both persons'
    // names; the destructor rebuilds it to find the tasks this order created.
    return caller->getName() + " - " + actor->getName();
}

SLGetReinforcementForAIActionCmd::~SLGetReinforcementForAIActionCmd()
{
    const SLPlayer* player = m_actor != nullptr ? m_actor->getPlayer() : nullptr;
    SLWarAI* war = warAIOf(m_actor);
    if (player == nullptr || war == nullptr) {
        return;
    }
    // Walks a copy of personIds, so the loop does not walk the player's own vector while tasks are
    // removed and persons stopped.
    const std::vector<int32_t> ids = player->personIds;
    for (const int32_t id : ids) {
        SLPerson* person = personById(id);
        SLWarAITask* task = person != nullptr ? person->getTaskAI() : nullptr;
        // Only reinforcement tasks named for this person and the actor belong to this order.
        if (task == nullptr || task->type != ttReinforcement || task->name != taskName(person, m_actor)) {
            continue;
        }
        war->removeTask(task);
        person->setTaskAI(nullptr);
        // Called off: it would otherwise escort the actor for ever.
        const auto* escort = dynamic_cast<const SLEscortActionCmd*>(
            person->getActionQueue()->findCommandRecursive("SLEscortActionCmd", true));
        // A person is stopped only when its escort command follows this actor.
        if (escort != nullptr && escort->getEscortedId() == m_actor->getId()) {
            person->stop();
        }
    }
}

int32_t SLGetReinforcementForAIActionCmd::update()
{
    if (gatedOut()) {
        return CMD_UPDATE_RUNNING;
    }
    if (lostActor()) {
        return CMD_UPDATE_FINISHED;
    }
    const SLArmy* enemy = getTargetArmy();
    // Ends when there is no enemy army, or when the actor is named REBEL_GENERAL.
    if (enemy == nullptr || m_actor->getName() == "REBEL_GENERAL") {
        return CMD_UPDATE_FINISHED;
    }
    SLWarAI* war = warAIOf(m_actor);
    // Help is sought only while the war AI does not rate the actor superior.
    if (war == nullptr || war->isSuperior(m_actor->getArmy(), enemy, true)) {
        return CMD_UPDATE_FINISHED;
    }
    // While a helper is on the way, the order waits as long as that helper is in the game, belongs
    // to the same player and is not yet within either army's radius of the other. Once it arrives
    // or drops out, the id returns to -1 and the next gated step looks for another; ids of 0 or
    // below, including the 0 that load gives when the value is missing, mean no helper.
    if (m_reinforcingId > 0) {
        const SLPerson* helper = personById(m_reinforcingId);
        if (helper != nullptr && helper->isInGame() && helper->getPlayerId() == m_actor->getPlayerId()
            && !isInRange(const_cast<SLPerson*>(helper)->getPos(), m_actor,
                static_cast<float>(m_actor->getMaxArmyRadius()))
            && !isInRange(m_actor->getPos(), helper, static_cast<float>(helper->getMaxArmyRadius()))) {
            return CMD_UPDATE_RUNNING;
        }
        m_reinforcingId = -1;
        return CMD_UPDATE_RUNNING;
    }
    // Takes the first free person, other than the actor, with a route to it: stops it, gives it a
    // reinforcement task when addTask returns one, and hands it a gathering order and an escort of
    // the actor.
    for (SLPerson* candidate : war->collectFreeArmyPersons(ttReinforcement)) {
        if (candidate == m_actor
            || !hasRoute(candidate, candidate->getPos(), m_actor->getPos(), SLFastPathFinder::LandAndSea)) {
            continue;
        }
        candidate->stop();
        if (SLWarAITask* task = war->addTask(ttReinforcement, taskName(candidate, m_actor))) {
            candidate->setTaskAI(task);
        }
        candidate->getActionQueue()->insertCommand(new SLCollectSquadsForAIActionCmd(candidate));
        candidate->getActionQueue()->insertCommand(new SLEscortActionCmd(candidate, m_actor->getId()));
        m_reinforcingId = candidate->getId();
        return CMD_UPDATE_RUNNING;
    }
    // When no helper is found, exitCode 1 is set only if the player still holds cities; the order
    // ends either way.
    if (!m_actor->getPlayer()->getCityIds().empty()) {
        exitCode = 1;
    }
    return CMD_UPDATE_FINISHED;
}

void SLGetReinforcementForAIActionCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    SLTargetActionCmd::save(node);
    SLSaveNodes::setInteger(node, "ReinforcingPersonId", m_reinforcingId);
}

bool SLGetReinforcementForAIActionCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!SLTargetActionCmd::load(node)) {
        return false;
    }
    m_reinforcingId = SLSaveNodes::getInteger(node, "ReinforcingPersonId", 0);
    return true;
}

const std::string& SLGetReinforcementForAIActionCmd::getTypeName() const
{
    static const std::string name("SLGetReinforcementForAIActionCmd");
    return name;
}

// --- SLEscortActionCmd ---

int32_t SLEscortActionCmd::update()
{
    // Ends only when the actor is lost or the escorted person is gone; nothing in this update ends
    // it while both stay in the game.
    if (lostActor()) {
        return CMD_UPDATE_FINISHED;
    }
    SLPerson* escorted = personById(m_escortedId);
    if (escorted == nullptr || !escorted->isInGame()) {
        return CMD_UPDATE_FINISHED;
    }
    const float reach = static_cast<float>(m_actor->getMaxArmyRadius()) * 0.5f;
    const auto escortedRadius = static_cast<float>(escorted->getMaxArmyRadius());
    // Close enough within half of either army's radius: an actor radius of 200 and an escorted
    // radius of 300 give 100 and 150.
    if (isInRange(escorted->getPos(), m_actor, reach)
        || isInRange(m_actor->getPos(), escorted, escortedRadius * 0.5f)) {
        return CMD_UPDATE_RUNNING;
    }
    AbstractCmdQueue* legs = getSubQueue(true);
    if (legs->isEmpty()) {
        // A follow order is queued only when the queue is empty. Its tolerance is the smaller of
        // half the actor's radius and the escorted person's full radius, e.g. min(100, 300) = 100.
        legs->insertCommand(new SLGoToPersonForAIActionCmd(
            m_escortedId, m_actor, static_cast<int32_t>(std::min(reach, escortedRadius))));
    }
    legs->update();
    return CMD_UPDATE_RUNNING;
}

void SLEscortActionCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    SLPersonActionCmd::save(node);
    SLSaveNodes::setInteger(node, "TargetId", m_escortedId);
}

bool SLEscortActionCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    // The id is read whenever a node exists, even if the base load failed, and the base result is
    // returned.
    const bool ok = SLPersonActionCmd::load(node);
    if (node) {
        m_escortedId = SLSaveNodes::getInteger(node, "TargetId", 0);
    }
    return ok;
}

void SLEscortActionCmd::stopEscortsOf(const SLPerson* escorted)
{
    // Only persons of the escorted person's own player are searched, over a copy of their ids,
    // while persons are stopped.
    const SLPlayer* player = escorted != nullptr ? escorted->getPlayer() : nullptr;
    if (player == nullptr) {
        return;
    }
    const std::vector<int32_t> ids = player->personIds;
    for (const int32_t id : ids) {
        SLPerson* person = personById(id);
        if (person == nullptr) {
            continue;
        }
        const auto* escort = dynamic_cast<const SLEscortActionCmd*>(
            person->getActionQueue()->findCommandRecursive("SLEscortActionCmd", true));
        if (escort != nullptr && escort->getEscortedId() == escorted->getId()) {
            person->stop();
        }
    }
}

const std::string& SLEscortActionCmd::getTypeName() const
{
    static const std::string name("SLEscortActionCmd");
    return name;
}

// --- SLRemoveEscortActionCmd ---

int32_t SLRemoveEscortActionCmd::update()
{
    // One-shot: stops the actor's escorts and finishes at once.
    if (!lostActor()) {
        SLEscortActionCmd::stopEscortsOf(m_actor);
    }
    return CMD_UPDATE_FINISHED;
}

const std::string& SLRemoveEscortActionCmd::getTypeName() const
{
    static const std::string name("SLRemoveEscortActionCmd");
    return name;
}

// --- SLRemoveTaskAICmd ---

SLRemoveTaskAICmd::~SLRemoveTaskAICmd()
{
    // The work happens at destruction, since update finishes at once; nothing is done without a
    // players manager or an actor in the game.
    if (SLPlayersManager::getInstance() == nullptr || m_actor == nullptr || !m_actor->isInGame()) {
        return;
    }
    if (SLWarAI* war = warAIOf(m_actor); war != nullptr && m_actor->getTaskAI() != nullptr) {
        war->removeTask(m_actor->getTaskAI());
    }
    // The task pointer is cleared even when no war AI or no task existed.
    m_actor->setTaskAI(nullptr);
}

int32_t SLRemoveTaskAICmd::update()
{
    return CMD_UPDATE_FINISHED;
}

const std::string& SLRemoveTaskAICmd::getTypeName() const
{
    static const std::string name("SLRemoveTaskAICmd");
    return name;
}
