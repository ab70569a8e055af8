/*
 * Resolves strategic attacks at once by comparing side strengths: sideStrength sums a weighted
 * score over living units, and attackCity and attackSquad kill every squad of the losing army.
 * Both record the last city, attacker and target before resolving, and set state to 4 while the
 * result is applied, back to 0 after. A city the attacker wins is captured, or its rebellion
 * stopped when its GameState is 1.
 */
#include "battle/CBattleManager.h"

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "foundation/log/Log.h"

namespace {

// Kills every squad of the army, then removes the dead only after the loop has walked the squad
// list; a null army is ignored.
void killSquads(SLArmy* army)
{
    if (army == nullptr) {
        return;
    }
    for (SLSquad* squad : army->getSquads()) {
        squad->kill();
    }
    army->getSquadLists().removeDeadUnits();
}

} // namespace

float CBattleManager::sideStrength(const std::vector<SLSquad*>& squads)
{
    float strength = 0.0f;
    for (const SLSquad* squad : squads) {
        const SLSquadParams* type = squad->getParams();
        // A type missing or with DCombatProbability of zero or less weighs 1.
        const float weight
            = type != nullptr && type->DCombatProbability > 0.0f ? type->DCombatProbability : 1.0f;
        for (const auto& unit : squad->getUnits()) {
            if (unit->isAlive()) {
                // For example experience 0.5, morale 2 and weight 1 add (1 + 0.5) x 2 x 1 = 3;
                // dead units add nothing.
                strength += (1.0f + unit->Experience) * unit->Moral * weight;
            }
        }
    }
    return strength;
}

bool CBattleManager::attackCity(SLCity* city, SLPerson* attacker, uint32_t)
{
    if (city == nullptr || attacker == nullptr || attacker->getArmy() == nullptr) {
        return false;
    }
    lastCity = city;
    lastAttacker = attacker;
    lastTarget = nullptr;
    // A copy, so the fortification's squads are appended without touching the city's own list.
    std::vector<SLSquad*> defenders = city->getArmy()->getSquads();
    SLFortification* fortification = city->getFortification();
    if (fortification != nullptr && fortification->isBuilt()) {
        const std::vector<SLSquad*>& fort = fortification->getArmy()->getSquads();
        defenders.insert(defenders.end(), fort.begin(), fort.end());
    }
    // Strictly greater: equal strengths, two empty sides included, count as a loss for the
    // attacker.
    const bool won = sideStrength(attacker->getArmy()->getSquads()) > sideStrength(defenders);
    // The result is being applied: a capture now is one in battle.
    state = 4;
    const InHand inHand(this);
    if (won) {
        killSquads(city->getArmy());
        if (fortification != nullptr && fortification->isBuilt()) {
            killSquads(fortification->getArmy());
        }
        // A city in GameState 1 has its rebellion stopped instead of changing owner.
        if (city->GameState == 1) {
            city->stopRebellion(attacker);
        } else {
            city->setPlayer(attacker->getPlayerId(), SLCity::kCapture);
        }
    } else {
        // On a loss every squad of the attacker's army dies and the city is untouched.
        killSquads(attacker->getArmy());
    }
    state = 0;
    return won;
}

bool CBattleManager::attackSquad(SLPerson* attacker, SLPerson* target)
{
    if (attacker == nullptr || target == nullptr || attacker->getArmy() == nullptr) {
        return false;
    }
    lastCity = nullptr;
    lastAttacker = attacker;
    lastTarget = target;
    // The last attacker and target are already recorded, but with no army or an empty one nothing
    // is fought and state is left as it was.
    if (target->getArmy() == nullptr || target->getArmy()->isEmpty()) {
        return false;
    }
    const bool won
        = sideStrength(attacker->getArmy()->getSquads()) > sideStrength(target->getArmy()->getSquads());
    state = 4;
    killSquads(won ? target->getArmy() : attacker->getArmy());
    state = 0;
    return won;
}
