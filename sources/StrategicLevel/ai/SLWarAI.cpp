/*
 * Carries out the war AI's task lists, force weighing, threat ranking, attack plans and saving,
 * plus the squad moves of SLForcesProvider. m_lists holds one vector per task type, indexed by the
 * type and owning each task through unique_ptr. Persons keep raw pointers to tasks, so removeTask
 * clears those pointers before it erases a task. attackCity builds a command tree and inserts it
 * into the person's action queue. The strength values are the apparent unit cost of an army as
 * this nation sees it, and isSuperior and getCityThreat build on them. store writes the lists as
 * "Tasks_n"/"Task_m" nodes, and restore clears the lists before reading them back.
 */
#include "StrategicLevel/ai/SLWarAI.h"

#include "StrategicLevel/actors/SLAIActionCmds.h"
#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPersonActionCmds.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/cities/SLCheckCityPlayerCmd.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/map/SLFastPathFinder.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "commands/blocks/CommandBlock.h"
#include "commands/blocks/CommandIF.h"
#include "commands/blocks/LastCmdExitCode.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"

#include <algorithm>
#include <cmath>

void SLWarAI::putDownRebellion(SLCity* city)
{
    const SLPlayer* player = getPlayer();
    // The human player's nation is skipped. The check of an attack-city task keyed by the city's
    // name keeps a second general from being sent while such a task exists.
    if (city == nullptr || player == nullptr || player->isMyPlayer()
        || hasTask(ttAttackCity, city->getName())) {
        return;
    }
    // false lets the main person serve as the fallback when no other general qualifies.
    SLPerson* general = findNearestGeneral(city->getFishPos(), false);
    if (general == nullptr) {
        return;
    }
    general->getActionQueue()->clear(false, false);
    general->addAttackCityAction(city);
}

SLPerson* SLWarAI::findNearestGeneral(const Vector3& position, bool skipMainPerson) const
{
    const SLPlayer* player = getPlayer();
    const SLPersonManager* persons = SLPersonManager::getInstance();
    if (player == nullptr || persons == nullptr) {
        return nullptr;
    }
    // Paths of length 1,000,000 or more never qualify. Only non-main generals lower best, so the
    // main person is compared against the shortest non-main path seen so far.
    float best = 1000000.0f;
    SLPerson* chosen = nullptr;
    SLPerson* fallback = nullptr;
    for (const int32_t id : player->personIds) {
        SLPerson* person = persons->getPerson(id);
        const SLArmy* army = person != nullptr ? person->getArmy() : nullptr;
        // Persons without an army or without a ground squad list are skipped before the profession
        // and task checks.
        if (army == nullptr || army->getSquadLists().getListCount(SLArmySquads::kGround) < 1) {
            continue;
        }
        const bool main = id == player->MainPersonId;
        if ((skipMainPerson && main) || person->getAbilities() == nullptr
            || !person->getAbilities()->hasProfession("General")
            || !isPersonFreeForTask(person, ttAttackCity)) {
            continue;
        }
        const float length = person->getPathLength(position);
        if (length < 0.0f || length >= best) {
            continue;
        }
        // The leader goes only when no other general can.
        if (main) {
            // Example: main person at 50 and another general at 80 gives the other general,
            // because chosen wins over fallback whatever their lengths.
            fallback = person;
        } else {
            chosen = person;
            best = length;
        }
    }
    return chosen != nullptr ? chosen : fallback;
}

void SLWarAI::onForeignPersonInZone(SLPerson*)
{
    // Only records the method's name through SLStandInCalls::record; the person is not used.
    SLStandInCalls::record("SLWarAI::onForeignPersonInZone");
}

SLPlayer* SLWarAI::getPlayer() const
{
    // Null when the war AI has no owning SLPlayerAI; every caller in this file checks for that.
    return m_ai != nullptr ? m_ai->getPlayer() : nullptr;
}

namespace {

// IF the last exit code before it is not 1: then the block.
CommandIF* unlessLastFailed(AbstractCommand* then)
{
    auto* condition = new CommandBlockSerial();
    condition->add(new LastCmdExitCode());
    // The else branch is null, so nothing runs when the condition does not hold.
    return new CommandIF(condition, then, nullptr);
}

} // namespace

void SLWarAI::attackCity(SLPerson* person, SLCity* city)
{
    if (person == nullptr || city == nullptr) {
        return;
    }
    const int32_t radius = person->getMaxArmyRadius();
    // The radius is the arrival radius for the march below; a negative radius makes no plan and
    // adds no task.
    if (radius < 0) {
        return;
    }
    // A second plan against the same city keeps the person's current task.
    if (SLWarAITask* task = addTask(ttAttackCity, city->getName())) {
        person->setTaskAI(task);
    }
    // The plan ends after 60 days, when the city changes hands, or done;
    // however it ends, its task removal goes with it.
    auto* plan = new CommandBlockOR();
    auto* deadline = new SLCheckDayCounterCmd();
    // The player's id, or -1 without a player, goes to the day counter check together with the
    // 60-day limit.
    SLCheckDayCounterCmd::init(deadline, kAttackPlanDays, getPlayer() != nullptr ? getPlayer()->getId() : -1);
    plan->add(deadline);
    // The city's owner is captured now, so the check compares the owner at planning time with the
    // owner later.
    plan->add(new SLCheckCityPlayerCmd(city, city->getPlayerId()));
    auto* attack = new CommandBlockSerial();
    // The task and escort are removed only after the attack command, in this order, inside the
    // same serial block.
    attack->add(new SLAttackCityActionCmd(person, city))
        .add(new SLRemoveTaskAICmd(person))
        .add(new SLRemoveEscortActionCmd(person));
    auto* march = new CommandBlockSerial();
    march->add(new SLGoToPointForAIActionCmd(city->getFishPos(), person, radius, "SLWarAI::attackCity"))
        .add(unlessLastFailed(attack));
    auto* steps = new CommandBlockSerial();
    // Squads are collected and reinforcement requested before the march, which is gated on the
    // last of these.
    steps->add(new SLCollectSquadsBeforeAttackForAIActionCmd(person, city))
        .add(new SLGetReinforcementForAIActionCmd(person, city))
        .add(unlessLastFailed(march));
    plan->add(steps);
    person->getActionQueue()->insertCommand(plan);
    // update is called right after the insert, so the queue is driven in this same call.
    person->getActionQueue()->update();
}

namespace {

// Indexed by task type. Example: a person on ttAttackCity (2) is outranked by ttAttackPerson (3)
// but not by ttFort (1); ttDissentChange, ttAgitation and ttMinister (0) outrank nothing.
constexpr int32_t kWarTaskPriorities[ttInvalid] = { 2, 3, 0, 1, 1, 1, 3, 0, 0 };
// One more entry than there are task types, so any out-of-range type maps to "ttInvalid"; the
// order must follow SLWarTaskType.
constexpr const char* kWarTaskNames[ttInvalid + 1]
    = { "ttAttackCity", "ttAttackPerson", "ttDissentChange", "ttFort", "ttApplySkill", "ttForcesRedeployment",
          "ttReinforcement", "ttAgitation", "ttMinister", "ttInvalid" };
// The type a task built for loading starts with, before its "Type" is read.
constexpr int32_t kUnloadedTaskType = 10;

int32_t warDayCounter()
{
    // 0 when no game exists, so tasks made then get day 0.
    const SLGame* level = SLGame::get();
    return level != nullptr ? level->getDayCounter() : 0;
}

// The squads of the armies and their cost as the viewer sees each army.
float apparentCost(const SLArmy* army, int32_t viewerId)
{
    float cost = 0.0f;
    if (army != nullptr) {
        // Only the cost written through the pointer is used; the returned count is ignored.
        army->getApparentCountAndCost(viewerId, &cost);
    }
    return cost;
}

} // namespace

SLWarAI::SLWarAI(SLPlayerAI* ai)
    : m_ai(ai)
    , m_lists(ttInvalid)
{
}

int32_t SLWarAI::taskPriority(int32_t type)
{
    // -1 for a type out of range, which no stored priority is below, so such a type outranks
    // nothing.
    return type >= 0 && type < ttInvalid ? kWarTaskPriorities[type] : -1;
}

const char* SLWarAI::taskTypeName(int32_t type)
{
    return kWarTaskNames[type >= 0 && type < ttInvalid ? type : ttInvalid];
}

SLWarAITask* SLWarAI::addTask(int32_t type, const std::string& name)
{
    // Tasks are unique by (type, name); a duplicate or a bad type makes nothing and returns null.
    if (type < 0 || type >= ttInvalid || findTask(type, name) != nullptr) {
        return nullptr;
    }
    m_lists[type].push_back(
        std::make_unique<SLWarAITask>(type, name, this, taskPriority(type), warDayCounter()));
    // The task lives on the heap under its unique_ptr, so the returned pointer stays valid when
    // the list grows, until removeTask erases it.
    return m_lists[type].back().get();
}

SLWarAITask* SLWarAI::findTask(int32_t type, const std::string& name) const
{
    if (type < 0 || type >= ttInvalid) {
        return nullptr;
    }
    for (const auto& task : m_lists[type]) {
        if (task->name == name) {
            return task.get();
        }
    }
    return nullptr;
}

bool SLWarAI::hasTask(const SLWarAITask* task) const
{
    // Compares pointers across all lists, so a task is found even when its list differs from its
    // type.
    return std::any_of(m_lists.begin(), m_lists.end(), [task](const auto& list) {
        return std::any_of(list.begin(), list.end(), [task](const auto& held) { return held.get() == task; });
    });
}

void SLWarAI::removeTask(const SLWarAITask* task)
{
    if (task == nullptr || task->type < 0 || task->type >= ttInvalid) {
        return;
    }
    // The task's own type field selects the list to search.
    auto& list = m_lists[task->type];
    const auto it
        = std::find_if(list.begin(), list.end(), [task](const auto& held) { return held.get() == task; });
    if (it == list.end()) {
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
    list.erase(it);
}

void SLWarAI::clearTasks()
{
    for (auto& list : m_lists) {
        while (!list.empty()) {
            // Each pass hands the last task to removeTask, so persons holding it are cleared as
            // well.
            removeTask(list.back().get());
        }
    }
}

size_t SLWarAI::getTaskCount() const
{
    size_t count = 0;
    for (const auto& list : m_lists) {
        count += list.size();
    }
    return count;
}

const std::vector<std::unique_ptr<SLWarAITask>>& SLWarAI::getTasks(int32_t type) const
{
    // A type out of range gets list 0 (ttAttackCity) rather than an empty list.
    return m_lists[type >= 0 && type < ttInvalid ? type : 0];
}

bool SLWarAI::isOutranked(int32_t type, const SLWarAITask* task)
{
    // Strictly lower: a ttFort task (1) is not outranked by ttApplySkill (1), so its person stays
    // busy for that type.
    return task != nullptr && task->priority < taskPriority(type);
}

bool SLWarAI::isPersonFreeForTask(const SLPerson* person, int32_t type)
{
    if (person == nullptr || person->isAtSea()
        || person->hasFlag(SLPERSON_NOT_MOVABLE | SLPERSON_QUEST_LOCK | SLPERSON_QUEST_PERSON)) {
        return false;
    }
    // A person without a task is free for any type once the position and flag checks pass.
    return person->getTaskAI() == nullptr || isOutranked(type, person->getTaskAI());
}

std::vector<SLPerson*> SLWarAI::collectFreeArmyPersons(int32_t taskType) const
{
    std::vector<std::pair<int32_t, SLPerson*>> keyed;
    const SLPlayer* player = getPlayer();
    const SLPersonManager* persons = SLPersonManager::getInstance();
    if (player == nullptr || persons == nullptr) {
        return {};
    }
    for (const int32_t id : player->personIds) {
        SLPerson* person = persons->getPerson(id);
        if (person == nullptr || !person->isInGame() || person->getArmy() == nullptr
            || !isPersonFreeForTask(person, taskType)) {
            continue;
        }
        // Persons without a task get key -1 and sort before any task priority.
        keyed.emplace_back(person->getTaskAI() != nullptr ? person->getTaskAI()->priority : -1, person);
    }
    // The stable sort keeps the nation's person order among equal keys. Example: A (priority 1), B
    // (none), C (priority 0) gives B, C, A.
    std::stable_sort(
        keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SLPerson*> out;
    out.reserve(keyed.size());
    for (const auto& entry : keyed) {
        out.push_back(entry.second);
    }
    return out;
}

float SLWarAI::getSuperiorityFactor() const
{
    const bool defence = m_ai != nullptr && m_ai->getStrategyType() == SLPlayerAI::stDefence;
    const CVar* factor = defence ? cv_ai_slSuperiorityFactorDefence : cv_ai_slSuperiorityFactorOffence;
    // 0 when the CVar is missing, and then any positive attacker strength counts as superior.
    return factor != nullptr ? factor->floatValue() : 0.0f;
}

float SLWarAI::getForceStrength(const SLPerson* person, bool withGarrison) const
{
    const SLArmy* army = person != nullptr ? person->getArmy() : nullptr;
    if (army == nullptr) {
        return 0.0f;
    }
    // The viewer is this nation, or -1 without a player.
    const int32_t viewer = getPlayer() != nullptr ? getPlayer()->getId() : -1;
    float strength = apparentCost(army, viewer);
    if (withGarrison) {
        // The garrisons within the person's radius fight beside it.
        SLArmySquads beside(nullptr);
        // addBattleArmies fills the squads that would fight beside the person; nothing is added
        // when it returns false.
        if (const_cast<SLPerson*>(person)->addBattleArmies(beside)) {
            float cost = 0.0f;
            beside.getCountAndCost(&cost);
            // Foreign squads are scaled by the army's MisinformationFactor. Example: a garrison
            // cost of 200 with factor 0.5 adds 100; squads of this nation count in full.
            strength += army->getPlayerId() == viewer ? cost : cost * army->MisinformationFactor;
        }
    }
    return strength;
}

float SLWarAI::getForceStrength(const SLCity* city, bool withGarrison) const
{
    const SLArmy* army = city != nullptr ? city->getArmy() : nullptr;
    if (army == nullptr) {
        return 0.0f;
    }
    const int32_t viewer = getPlayer() != nullptr ? getPlayer()->getId() : -1;
    float strength = apparentCost(army, viewer);
    // A built fortification fights beside its city, as in a battle for it.
    const SLFortification* fortification = city->getFortification();
    // The fortification counts only when it is built and the garrison is asked for.
    if (withGarrison && fortification != nullptr && fortification->isBuilt()) {
        strength += apparentCost(fortification->getArmy(), viewer);
    }
    return strength;
}

float SLWarAI::getForceStrength(const SLArmy* army, bool withGarrison) const
{
    if (army == nullptr) {
        return 0.0f;
    }
    // An army is weighed by its owner: a person, then a city, then a fortification, else by its
    // bare apparent cost.
    if (const SLPerson* person = army->getOwnerPerson()) {
        return getForceStrength(person, withGarrison);
    }
    if (const SLCity* city = army->getOwnerCity()) {
        return getForceStrength(city, withGarrison);
    }
    if (const SLFortification* fortification = army->getOwnerFortification()) {
        const int32_t viewer = getPlayer() != nullptr ? getPlayer()->getId() : -1;
        float strength = apparentCost(army, viewer);
        std::vector<SLSquad*> beside;
        if (withGarrison && fortification->addBattleArmies(beside)) {
            SLArmySquads lists(nullptr);
            for (SLSquad* squad : beside) {
                lists.add(squad);
            }
            float cost = 0.0f;
            lists.getCountAndCost(&cost);
            // The temporary lists are emptied after the costing.
            lists.clear();
            strength += army->getPlayerId() == viewer ? cost : cost * army->MisinformationFactor;
        }
        return strength;
    }
    return apparentCost(army, getPlayer() != nullptr ? getPlayer()->getId() : -1);
}

bool SLWarAI::isSuperior(const SLArmy* attacker, const SLArmy* defender, bool withGarrison) const
{
    // The attacker's garrison depends on the flag, while the defender always has its garrison
    // counted.
    const float own = getForceStrength(attacker, withGarrison);
    if (own <= 0.0f) {
        return false;
    }
    const float enemy = getForceStrength(defender, true);
    // Example: own 300 against enemy 200 with factor 1.5 gives 1.5 >= 1.5, so superior; an enemy
    // of 0 is always beaten.
    return enemy <= 0.0f || own / enemy >= getSuperiorityFactor();
}

float SLWarAI::getCityThreat(const SLCity* city) const
{
    const SLPlayer* player = getPlayer();
    const SLFastPathFinder* graph = SLFastPathFinder::getInstance();
    // The path finder's node is looked up by the city's id; a city without a node has threat 0.
    const SLFPFNode* node = graph != nullptr && city != nullptr ? graph->getNode(city->getId()) : nullptr;
    if (player == nullptr || node == nullptr) {
        return 0.0f;
    }
    const CRelationsManager* relations = CRelationsManager::getInstance();
    float sum = 0.0f;
    for (const SLFPFLink& link : node->links) {
        const SLCity* other = link.target != nullptr ? link.target->city : nullptr;
        // Links of type None, targets without a city and cities of this nation add nothing.
        if (link.type == SLFPFLink::None || other == nullptr || other->getPlayerId() == player->getId()) {
            continue;
        }
        const SLRelation* relation
            = relations != nullptr ? relations->getRelation(player->getId(), other->getPlayerId()) : nullptr;
        // Without a relations manager or a relation, the neighbour counts as hostile.
        if (relation != nullptr && relation->type == rtAllies) {
            continue;
        }
        // Links that are neither Land nor Sea, and sea links of weight 0 or less, add nothing.
        if (link.type == SLFPFLink::Land) {
            sum += getForceStrength(other, true);
        } else if (link.type == SLFPFLink::Sea && link.weight > 0.0f) {
            // Far shores weigh less: full weight up to 1000 away.
            const float w = 1000.0f / link.weight;
            // Example: weight 4000 gives w = 0.25 and half strength; weight 500 gives w = 2,
            // capped at full strength.
            sum += (w >= 1.0f ? 1.0f : std::sqrt(w)) * getForceStrength(other, true);
        }
    }
    // The city's own strength, garrison included, is subtracted, and the result is clamped at 0.
    return std::max(0.0f, sum - getForceStrength(city, true));
}

std::vector<std::pair<int32_t, SLCity*>> SLWarAI::getCitiesByThreat() const
{
    std::vector<std::pair<int32_t, SLCity*>> out;
    const SLPlayer* player = getPlayer();
    if (player == nullptr) {
        return out;
    }
    std::vector<SLCity*> cities;
    player->getCities(cities);
    for (SLCity* city : cities) {
        // The threat is truncated to an integer, so threats of 0.2 and 0.9 both sort as 0 and keep
        // the cities' order.
        out.emplace_back(static_cast<int32_t>(getCityThreat(city)), city);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

void SLWarAI::store(const Attr::AttributeHandle& aiNode) const
{
    const Attr::AttributeHandle war = SLSaveNodes::freshChild(aiNode, "PlayerWarAI", Attr::TYPE_OBJECT);
    const Attr::AttributeHandle tasks = Attr::getOrCreateChild(war, "Tasks", Attr::TYPE_OBJECT);
    for (int32_t n = 0; n < ttInvalid; ++n) {
        // A "Tasks_n" node is written for every type, even an empty one, and "Task_m" is numbered
        // from 0 in each list.
        const Attr::AttributeHandle list
            = Attr::getOrCreateChild(tasks, "Tasks_" + std::to_string(n), Attr::TYPE_OBJECT);
        int32_t m = 0;
        for (const auto& task : m_lists[n]) {
            const Attr::AttributeHandle node
                = Attr::getOrCreateChild(list, "Task_" + std::to_string(m++), Attr::TYPE_OBJECT);
            SLSaveNodes::setString(node, "Name", task->name);
            SLSaveNodes::setInteger(node, "Type", task->type);
            SLSaveNodes::setInteger(node, "Priority", task->priority);
            SLSaveNodes::setInteger(node, "Day", task->day);
        }
    }
}

bool SLWarAI::restore(const Attr::AttributeHandle& aiNode)
{
    const Attr::AttributeHandle& war = Attr::findChild(aiNode, "PlayerWarAI");
    // Returning before clearTasks leaves the current tasks in place when there is no war node.
    if (!war) {
        return false;
    }
    clearTasks();
    const Attr::AttributeHandle& tasks = Attr::findChild(war, "Tasks");
    for (auto it = Attr::childrenBegin(tasks); it != Attr::childrenEnd(tasks); ++it) {
        const std::string& listName = it->first;
        // The list's type is the number after the last '_'.
        const size_t cut = listName.rfind('_');
        int32_t n = -1;
        if (cut != std::string::npos && cut + 1 < listName.size()
            && std::all_of(listName.begin() + static_cast<std::ptrdiff_t>(cut) + 1, listName.end(),
                [](char c) { return c >= '0' && c <= '9'; })
            && listName.size() - cut - 1 <= 2) {
            n = std::stoi(listName.substr(cut + 1));
        }
        if (n < 0 || n >= ttInvalid) {
            logWarning(
                "PlayerWarAI: task list \"%s\" skipped: no task type of that number", listName.c_str());
            continue;
        }
        const auto count = static_cast<int32_t>(Attr::childCount(it->second));
        for (int32_t m = 0; m < count; ++m) {
            // Tasks are read under consecutive names from "Task_0", and the first missing name
            // ends this list.
            const Attr::AttributeHandle& node = Attr::findChild(it->second, "Task_" + std::to_string(m));
            if (!node) {
                break;
            }
            // Fields that are absent keep these values: type 10, empty name, priority -1 and day
            // 0.
            auto task = std::make_unique<SLWarAITask>(kUnloadedTaskType, std::string(), this, -1, 0);
            if (Attr::findChild(node, "Name")) {
                task->name = SLSaveNodes::getString(node, "Name");
            }
            task->type = SLSaveNodes::getInteger(node, "Type", task->type);
            task->priority = SLSaveNodes::getInteger(node, "Priority", task->priority);
            task->day = SLSaveNodes::getInteger(node, "Day", task->day);
            // The task goes into list n whatever type it read from "Type".
            m_lists[n].push_back(std::move(task));
        }
    }
    return true;
}

// The builder AI's choice comes with the buildings and the computer player.
void SLBuilderAI::constructBuildings(SLCity*)
{
}

namespace SLForcesProvider {

namespace {

// The first squads of the source's list go, as long as the target takes them.
int32_t moveSquads(int32_t count, SLArmy* from, SLArmy* to)
{
    int32_t moved = 0;
    // The count is capped by the source's real squad count, and each step takes the current front
    // squad.
    const int32_t steps = std::min(count, from->getCount());
    for (int32_t i = 0; i < steps; ++i) {
        SLSquad* squad = from->getSquads().front();
        from->getSquadLists().remove(squad);
        if (!to->addSquad(squad)) {
            // A full target: the squad stays where it was.
            from->addSquad(squad);
            break;
        }
        ++moved;
    }
    return moved;
}

int32_t limitOf(const SLArmy* army)
{
    // Room plus current squads, capped at kArmyMaxSquads. Example: room 8 and 4 squads gives 12
    // unless the cap is lower.
    return std::min(army->getRoom() + army->getCount(), kArmyMaxSquads);
}

int32_t apparentCount(const SLArmy* army, int32_t viewerId)
{
    // A null cost pointer asks for the count only.
    return army->getApparentCountAndCost(viewerId, nullptr);
}

} // namespace

int32_t getSquadSurplus(const SLArmy* army, int32_t viewerId)
{
    if (army == nullptr) {
        return 0;
    }
    // Half the limit is truncated. Example: 9 apparent squads with limit 13 gives 9 - 6 = 3.
    return apparentCount(army, viewerId) - static_cast<int32_t>(0.5f * static_cast<float>(limitOf(army)));
}

int32_t giveSquads(SLPerson* person, SLArmy* target, int32_t most)
{
    SLArmy* own = person != nullptr ? person->getArmy() : nullptr;
    if (own == nullptr || target == nullptr || own == target) {
        return 0;
    }
    const int32_t viewer = person->getPlayerId();
    // Half the person's apparent squads, truncated: 5 gives 2, and 1 gives 0, which moves nothing.
    int32_t count = static_cast<int32_t>(static_cast<float>(apparentCount(own, viewer)) * 0.5f);
    if (count <= 0) {
        return 0;
    }
    if (most >= 0) {
        count = std::min(count, most);
    }
    const SLCity* city = target->getOwnerCity();
    // A city's army takes up to its free garrison slots; any other army takes up to its limit
    // minus its apparent count.
    const int32_t room
        = city != nullptr ? city->getFreeGarrisonSlots() : limitOf(target) - apparentCount(target, viewer);
    count = std::min(count, room);
    // moveSquads may move fewer squads than asked when the target refuses one.
    return count > 0 ? moveSquads(count, own, target) : 0;
}

int32_t takeSquads(SLPerson* person, int32_t most, SLArmy* source)
{
    SLArmy* own = person != nullptr ? person->getArmy() : nullptr;
    if (own == nullptr || source == nullptr || own == source) {
        return 0;
    }
    const int32_t viewer = person->getPlayerId();
    // The surplus is judged as the person's nation sees the source.
    int32_t count = getSquadSurplus(source, viewer);
    if (count <= 0) {
        return 0;
    }
    if (most >= 0) {
        count = std::min(count, most);
    }
    // The person's own army takes up to its limit minus its apparent count.
    count = std::min(count, limitOf(own) - apparentCount(own, viewer));
    return count > 0 ? moveSquads(count, source, own) : 0;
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
    // Euclidean distance including z, compared strictly, so a distance equal to the limit is out
    // of range.
    return std::sqrt(dx * dx + dy * dy + dz * dz) < limit;
}
