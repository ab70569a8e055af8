// The orders a person builds for itself: attacks on cities, fortifications
// and persons, squad exchanges, and the relations settled before an attack.
#include "StrategicLevel/actors/SLPersonOrders.h"

#include "StrategicLevel/actors/SLAIActionCmds.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/ai/SLWarAI.h"
#include "StrategicLevel/cities/SLCheckCityPlayerCmd.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/control/SLConfirmations.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/diplomacy/SLDiplomacy.h"
#include "StrategicLevel/game/SLGame.h"
#include "commands/blocks/CommandBlock.h"
#include "commands/blocks/CommandIF.h"
#include "commands/blocks/LastCmdExitCode.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/script/ScriptManager.h"

namespace SLPersonOrders {

// The approach is inserted before the conditional block, so the condition's LastCmdExitCode sees
// how the approach ended. The caller keeps no hold on `walk` or `followUp` once they are added to
// blocks and the blocks are queued.
void appendApproach(
    AbstractCmdQueue* queue, AbstractCommand* walk, SLCity* city, int32_t ownerId, AbstractCommand* followUp)
{
    auto* approach = new CommandBlockOR();
    auto* march = new CommandBlockSerial();
    march->add(walk);
    approach->add(march);
    approach->add(new SLCheckCityPlayerCmd(city, ownerId));
    queue->insertCommand(approach);
    // A null follow-up queues only the approach. addForcesExchangeActions passes null when the
    // person has neither the Leader nor the General profession, so the person just walks there.
    if (followUp == nullptr) {
        return;
    }
    auto* condition = new CommandBlockSerial();
    condition->add(new LastCmdExitCode());
    auto* onTrue = new CommandBlockSerial();
    onTrue->add(followUp);
    // The else branch is null, so when the approach does not end with success nothing more runs
    // from this order.
    queue->insertCommand(new CommandIF(condition, onTrue, nullptr));
}

} // namespace SLPersonOrders

namespace {

// The id must be non-negative and equal to the local player's id. If the players manager is
// missing the result is false, so a city owner id of -1 never counts as human.
bool isHumanNation(int32_t playerId)
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    return players != nullptr && playerId >= 0 && players->getMyPlayerId() == playerId;
}

// Gives the relation type of `a` toward `b`, in that argument order, or -1 when the relations
// manager or that relation is missing. prepareWarAgainst asks in both directions.
int32_t relationOf(int32_t a, int32_t b)
{
    const CRelationsManager* relations = CRelationsManager::getInstance();
    const SLRelation* relation = relations != nullptr ? relations->getRelation(a, b) : nullptr;
    return relation != nullptr ? relation->type : -1;
}

// Through the attacker's diplomacy, so both blocs go to war and the news
// tells of it.
void declareWar(SLPlayer* attacker, int32_t target)
{
    if (attacker != nullptr && attacker->getDiplomacy() != nullptr) {
        attacker->getDiplomacy()->changeRelationWithNews(target, SLDiplomacy::kWarDeclaration);
    }
}

} // namespace

// Settles diplomacy before any attack order is queued. Callers run it even when the order later
// fails for lack of an army or a route. It returns early when there is no target, no manager, no
// own nation, an attack on its own nation, or when the two nations are already opponents.
void SLPerson::prepareWarAgainst(SLPlayer* target)
{
    CRelationsManager* relations = CRelationsManager::getInstance();
    // A city without an owner has nobody to be at war with.
    if (target == nullptr || relations == nullptr || m_playerId < 0 || target->getId() == m_playerId) {
        return;
    }
    const int32_t mine = m_playerId;
    const int32_t theirs = target->getId();
    if (relationOf(mine, theirs) == rtOpponents) {
        return;
    }
    if (target->isNeutral()) {
        // A neutral target brings no war. This nation's relation value with every nation moves by
        // the cvar cv_ai_slRelationDValueOnAttack.
        relations->addRelationValueWithAll(mine, cv_ai_slRelationDValueOnAttack->floatValue());
        return;
    }
    const bool human = isHumanNation(mine);
    // Only the local player's nation runs the war-start script, and it runs through
    // doStringRestricted. An empty script text or a missing script manager skips it.
    if (human) {
        const std::string video
            = SLGame::get() != nullptr ? SLGame::get()->takeWarStartVideoScript() : std::string();
        ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
        if (!video.empty() && scripts != nullptr) {
            scripts->doStringRestricted(video, "war start video");
        }
    }
    // When the target still counts this nation as an ally, every alliance of this nation is first
    // set mutually to neutral with value 0, and then war is declared. This branch runs for AI
    // nations as well as the human one.
    if (relationOf(theirs, mine) == rtAllies) {
        for (const int32_t ally : relations->getNationsByRelations(mine, rtAllies)) {
            relations->setRelationTypeMutual(mine, ally, rtNeutral, 0.0f);
        }
        declareWar(m_player, theirs);
        return;
    }
    // Otherwise an AI attacker changes no relation here. Only the human nation declares war.
    if (human) {
        declareWar(m_player, theirs);
    }
}

// The new task is stored first. The old one is removed from the war AI only when it differs from
// the new one and the person has a player with an AI.
void SLPerson::setTaskAI(SLWarAITask* task)
{
    SLWarAITask* old = m_taskAI;
    m_taskAI = task;
    if (old == nullptr || old == task || m_player == nullptr || m_player->getAI() == nullptr) {
        return;
    }
    // By pointer only: the war AI may have deleted the task already.
    m_player->getAI()->getWarAI()->removeTask(old);
}

// Returns false when the city is null or when getMaxArmyRadius gives -1, meaning the person has no
// army. For AI persons the war AI builds the orders. Human-controlled persons need a route, then
// queue a walk into army radius of the city, watched against the city's current owner, and the
// attack once the walk ends with success. update() starts the queue at once.
bool SLPerson::addAttackCityAction(SLCity* city)
{
    if (city == nullptr) {
        return false;
    }
    prepareWarAgainst(city->getPlayer());
    const int32_t radius = getMaxArmyRadius();
    if (radius < 0) {
        return false;
    }
    if (!isHumanControlled()) {
        if (m_player == nullptr || m_player->getAI() == nullptr) {
            return false;
        }
        m_player->getAI()->getWarAI()->attackCity(this, city);
        return true;
    }
    if (!findRouteToCity(city)) {
        return false;
    }
    SLPersonOrders::appendApproach(m_actionQueue.get(),
        new SLGoToPointActionCmd(city->getFishPos(), this, radius, "SLPerson::addAttackCityAction"), city,
        city->getPlayerId(), new SLAttackCityActionCmd(this, city));
    m_actionQueue->update();
    return true;
}

// Unlike the city attack there is no AI branch: every person queues the approach itself. A missing
// route does not stop the order. The attack command targets the fortification's city, and the
// approach is watched against that city's current owner.
bool SLPerson::addAttackFortAction(SLFortification* fortification)
{
    SLCity* city = fortification != nullptr ? fortification->getCity() : nullptr;
    if (city == nullptr) {
        return false;
    }
    prepareWarAgainst(city->getPlayer());
    const int32_t radius = getMaxArmyRadius();
    if (radius < 0) {
        return false;
    }
    // Without a land route the voyage is queued; the march follows it.
    (void)findRouteToCity(city);
    SLPersonOrders::appendApproach(m_actionQueue.get(),
        new SLGoToPointActionCmd(fortification->getFishPos(), this, radius, "SLPerson::addAttackFortAction"),
        city, city->getPlayerId(), new SLAttackCityActionCmd(this, city));
    m_actionQueue->update();
    return true;
}

// Persons at sea cannot be attacked, so the result is null. AI persons first get a walk to the
// target within army radius.
SLAttackPersonActionCmd* SLPerson::addAttackPersonAction(SLPerson* target)
{
    if (target == nullptr || target->isAtSea()) {
        return nullptr;
    }
    prepareWarAgainst(target->getPlayer());
    const int32_t radius = getMaxArmyRadius();
    if (radius < 0) {
        return nullptr;
    }
    if (!isHumanControlled()) {
        m_actionQueue->insertCommand(new SLGoToPersonForAIActionCmd(target->getId(), this, radius));
    }
    auto* order = new SLAttackPersonActionCmd(this, target->getId(), radius);
    m_actionQueue->insertCommand(order);
    // For the local nation the queue runs at once. If that empties it, the order is already gone
    // and null is returned, so callers must not keep the pointer. Otherwise the returned order
    // belongs to the queue.
    if (isHumanNation(m_playerId)) {
        m_actionQueue->update();
        if (m_actionQueue->isEmpty()) {
            return nullptr;
        }
    }
    return order;
}

void SLPerson::addForcesExchangeActions(
    SLPerson* other, SLCity* city, SLFortification* fortification, float tolerance)
{
    // The tolerance is cut toward zero, so 2.9 becomes a radius of 2.
    const auto within = static_cast<int32_t>(tolerance);
    // Another person takes priority over a city. The order walks to that person and exchanges
    // forces with them.
    if (other != nullptr) {
        m_actionQueue->insertCommand(new SLGoToPersonForAIActionCmd(other->getId(), this, within));
        m_actionQueue->insertCommand(new SLForcesExchangeActionCmd(this, other->getId()));
        return;
    }
    if (city == nullptr) {
        return;
    }
    // The walk goes to the fortification when one is given, otherwise to the city. Unlike the
    // attack orders, neither branch calls update().
    const Vector3 point = fortification != nullptr ? fortification->getFishPos() : city->getFishPos();
    AbstractCommand* exchange = nullptr;
    if (m_abilities->hasProfession("Leader") || m_abilities->hasProfession("General")) {
        exchange = new SLForcesExchangeActionCmd(city, this, fortification != nullptr);
    }
    // The watch uses the person's own nation id, not the city's owner id.
    SLPersonOrders::appendApproach(m_actionQueue.get(),
        new SLGoToPointActionCmd(point, this, within, "SLPerson::addForcesExchangeActions"), city, m_playerId,
        exchange);
}
