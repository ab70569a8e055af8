#include "StrategicLevel/ai/SLWarAI.h"

#include "StrategicLevel/actors/SLAIActionCmds.h"
#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPersonOrders.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/battles/CBattleManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/core/SLStandInCalls.h"

#include <algorithm>
#include <cmath>

// The war AI's own plans come with the computer player; until then a rebel
// city is left to itself.
void SLWarAI::putDownRebellion(SLCity*)
{
}

void SLWarAI::onForeignPersonInZone(SLPerson*)
{
    SLStandInCalls::record("SLWarAI::onForeignPersonInZone");
}

SLPlayer* SLWarAI::getPlayer() const
{
    return m_ai != nullptr ? m_ai->getPlayer() : nullptr;
}

void SLWarAI::attackCity(SLPerson* person, SLCity* city)
{
    if (person == nullptr || city == nullptr) {
        return;
    }
    const int32_t radius = person->getMaxArmyRadius();
    if (radius < 0) {
        return;
    }
    person->setTaskAI(createTask(ttAttackCity, person->getName() + " - " + city->getName()));
    AbstractCmdQueue* queue = person->getActionQueue();
    queue->insertCommand(new SLCollectSquadsBeforeAttackForAIActionCmd(person, city));
    SLPersonOrders::appendApproach(queue,
        new SLGoToPointForAIActionCmd(city->getFishPos(), person, radius, "SLWarAI::attackCity"), city,
        city->getPlayerId(), new SLAttackCityActionCmd(person, city));
}

const char* taskTypeName(int32_t type)
{
    static const char* const kNames[ttInvalid] = { "ttAttackCity", "ttAttackPerson", "ttDissentChange",
        "ttFort", "ttApplySkill", "ttForcesRedeployment", "ttReinforcement", "ttAgitation", "ttMinister" };
    return type >= 0 && type < ttInvalid ? kNames[type] : "ttInvalid";
}

SLWarAITask* SLWarAI::createTask(int32_t type, const std::string& name)
{
    m_tasks.push_back(std::make_unique<SLWarAITask>(type, name, this));
    return m_tasks.back().get();
}

SLWarAITask* SLWarAI::findTask(int32_t type, const std::string& name) const
{
    if (type < 0 || type >= ttInvalid) {
        return nullptr;
    }
    for (const auto& task : m_tasks) {
        if (task->type == type && task->name == name) {
            return task.get();
        }
    }
    return nullptr;
}

bool SLWarAI::hasTask(const SLWarAITask* task) const
{
    return std::any_of(
        m_tasks.begin(), m_tasks.end(), [task](const auto& held) { return held.get() == task; });
}

void SLWarAI::removeTask(const SLWarAITask* task)
{
    const auto it = std::find_if(
        m_tasks.begin(), m_tasks.end(), [task](const auto& held) { return held.get() == task; });
    if (it == m_tasks.end()) {
        return;
    }
    // Persons still pointing at it lose it first.
    if (const SLPlayer* player = getPlayer(); player != nullptr) {
        if (const SLPersonManager* persons = SLPersonManager::getInstance()) {
            for (const int32_t id : player->personIds) {
                SLPerson* person = persons->getPerson(id);
                if (person != nullptr && person->getTaskAI() == task) {
                    person->dropTaskAI();
                }
            }
        }
    }
    m_tasks.erase(it);
}

std::vector<SLPerson*> SLWarAI::getCandidates(int32_t) const
{
    std::vector<SLPerson*> out;
    const SLPlayer* player = getPlayer();
    const SLPersonManager* persons = SLPersonManager::getInstance();
    if (player == nullptr || persons == nullptr) {
        return out;
    }
    for (const int32_t id : player->personIds) {
        SLPerson* person = persons->getPerson(id);
        if (person == nullptr || !person->isInGame() || person->getArmy() == nullptr || person->isAtSea()
            || person->hasFlag(SLPERSON_NOT_MOVABLE | SLPERSON_QUEST_LOCK | SLPERSON_QUEST_PERSON)) {
            continue;
        }
        out.push_back(person);
    }
    return out;
}

std::vector<std::pair<SLCity*, int32_t>> SLWarAI::getCityScores() const
{
    std::vector<std::pair<SLCity*, int32_t>> out;
    const SLPlayer* player = getPlayer();
    if (player == nullptr) {
        return out;
    }
    std::vector<SLCity*> cities;
    player->getCities(cities);
    for (SLCity* city : cities) {
        out.emplace_back(city, city->getArmy() != nullptr ? city->getArmy()->getCount() : 0);
    }
    std::stable_sort(
        out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}

bool SLWarAI::isStrongEnough(const SLArmy* own, const SLArmy* enemy, int32_t flag)
{
    if (own == nullptr) {
        return false;
    }
    std::vector<SLSquad*> ownSquads;
    for (SLSquad* squad : own->getSquads()) {
        if (flag == 0 || !squad->isDead()) {
            ownSquads.push_back(squad);
        }
    }
    const float mine = CBattleManager::sideStrength(ownSquads);
    if (mine <= 0.0f) {
        return false;
    }
    const float theirs = enemy != nullptr ? CBattleManager::sideStrength(enemy->getSquads()) : 0.0f;
    return theirs <= 0.0f || mine / theirs >= kAttackStrengthRatio;
}

// The builder AI's choice comes with the buildings and the computer player.
void SLBuilderAI::constructBuildings(SLCity*)
{
}

namespace SLForcesProvider {

namespace {

int32_t moveSquads(SLArmy* from, SLArmy* to, int32_t count)
{
    int32_t moved = 0;
    const std::vector<SLSquad*> squads = from->getSquads();
    for (auto it = squads.rbegin(); it != squads.rend() && moved < count; ++it) {
        if (!to->canAddSquads(1)) {
            break;
        }
        from->getSquadLists().remove(*it);
        if (!to->addSquad(*it)) {
            from->addSquad(*it);
            break;
        }
        ++moved;
    }
    return moved;
}

int32_t roomOf(const SLArmy* army)
{
    return std::max(0, std::min(army->getRoom(), kArmyMaxSquads - army->getCount()));
}

} // namespace

int32_t getSpareSquads(const SLArmy* army)
{
    if (army == nullptr) {
        return 0;
    }
    const int32_t count = army->getCount();
    return army->getOwnerKind() == SLArmy::kOwnerPerson ? count : std::max(0, count - 1);
}

int32_t giveSquads(SLPerson* person, SLArmy* target, int32_t most)
{
    SLArmy* own = person != nullptr ? person->getArmy() : nullptr;
    if (own == nullptr || target == nullptr || own == target) {
        return 0;
    }
    int32_t count = own->getCount() / 2;
    if (most >= 0) {
        count = std::min(count, most);
    }
    return moveSquads(own, target, std::min(count, roomOf(target)));
}

int32_t takeSquads(SLPerson* person, int32_t most, SLArmy* source)
{
    SLArmy* own = person != nullptr ? person->getArmy() : nullptr;
    if (own == nullptr || source == nullptr || own == source) {
        return 0;
    }
    int32_t count = getSpareSquads(source);
    if (most >= 0) {
        count = std::min(count, most);
    }
    return moveSquads(source, own, std::min(count, roomOf(own)));
}

} // namespace SLForcesProvider

bool isInRange(const Vector3& point, const SLPerson* person, float limit)
{
    if (person == nullptr) {
        return false;
    }
    const Vector3 where = const_cast<SLPerson*>(person)->getPos();
    const float dx = where.x - point.x;
    const float dy = where.y - point.y;
    const float dz = where.z - point.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) < limit;
}
