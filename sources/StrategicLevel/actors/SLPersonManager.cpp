/*
 * Owns every person of the strategic game in one vector sorted by id. The vector is built from the
 * rows of the "StrategicPerson" game parameters, and lookups use binary search on that order. A
 * deletion requested while a DeletionGuard is alive is queued in m_pendingDeletions and hidden
 * from lookups; it is carried out when the outermost guard ends, and update() walks the persons
 * under such a guard. The constructor publishes the manager to scripts as "SLPersMan" and
 * registers three relation functions backed by one file-level object; the destructor withdraws
 * them. Saves are written per person, and a restore reaches only persons the table already built.
 */
#include "StrategicLevel/actors/SLPersonManager.h"

#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/diplomacy/SLQuestManager.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/game/SLScriptClasses.h"
#include "StrategicLevel/game/SLSelection.h"
#include "StrategicLevel/map/GameDate.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "app/CTorvane.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/script/ScriptFunctions.h"
#include "foundation/script/ScriptManager.h"

#include <algorithm>
#include <set>

namespace {

// Step value that getStepCounter returns only while no application instance exists; setStepCounter
// writes it.
int32_t g_testStep = 0;

// The running application's game parameters, or the null attribute without an application; the
// default constructor builds from this.
Attr::AttributeHandle appGameParams()
{
    const CTorvane* app = CTorvane::getInstance();
    return app != nullptr ? app->gameParams : Attr::nullAttribute();
}

// The quest manager exists and is not in tutorial mode: the age and
// appearance limits hold.
bool hiringLimitsHold()
{
    // A missing level or quest manager counts as limits not holding, so isPersonAvailableForHire
    // then skips the age and appearance checks.
    const SLGame* level = SLGame::get();
    const SLQuestManager* quests = level != nullptr ? level->getQuestManager() : nullptr;
    return quests != nullptr && !quests->isTutorial();
}

SYSTEMTIME gameDate()
{
    const SLGame* level = SLGame::get();
    return level != nullptr ? level->getDate() : SYSTEMTIME {};
}

// The diplomacy's script functions: "sl_add_relation_value_with_all"
// (nation name, value), the answer to the neutral-crossing question, and
// the relation type's setter and query the campaign's dated wars use.
class SLRelationScriptFunctions {
public:
    // "sl_set_relation_type" (nation, nation, type name, value delta): the
    // type both ways, the "Neutral" nation staying neutral, and the delta
    // added both ways.
    void setRelationType(std::string first, std::string second, std::string typeName, double delta)
    {
        const SLPlayersManager* players = SLPlayersManager::getInstance();
        CRelationsManager* relations = CRelationsManager::getInstance();
        const SLPlayer* a = players != nullptr ? players->getPlayerByNation(first) : nullptr;
        const SLPlayer* b = players != nullptr ? players->getPlayerByNation(second) : nullptr;
        int32_t type = CRelationsManager::relationTypeByName(typeName);
        // A missing manager, an unknown nation or a type name with a negative index logs one
        // warning and returns before any relation changes.
        if (a == nullptr || b == nullptr || type < 0 || relations == nullptr) {
            logWarning("sl_set_relation_type: \"%s\", \"%s\", \"%s\" names no nation or relation type",
                first.c_str(), second.c_str(), typeName.c_str());
            return;
        }
        // A pair with a neutral nation is forced to rtNeutral whatever type the script asked for;
        // the delta is still added.
        if (a->isNeutral() || b->isNeutral()) {
            type = rtNeutral;
        }
        // Relations are addressed per ordered pair, so the type is written both ways.
        relations->setRelationType(a->getId(), b->getId(), type);
        relations->setRelationType(b->getId(), a->getId(), type);
        relations->addRelationValueMutual(a->getId(), b->getId(), static_cast<float>(delta));
    }

    // "sl_get_nations_by_relations" (nation id, type names joined by "|"):
    // the names of the nations in those relations with it, joined by "|";
    // nil for no type names.
    const char* getNationsByRelations(double id, std::string types)
    {
        if (types.empty()) {
            return nullptr;
        }
        // The answer is held in m_answer so the returned pointer stays valid after the call, until
        // the next call overwrites it.
        m_answer.clear();
        const SLPlayersManager* players = SLPlayersManager::getInstance();
        const CRelationsManager* relations = CRelationsManager::getInstance();
        const int32_t nation = static_cast<int32_t>(id);
        const SLPlayer* player = players != nullptr ? players->getPlayer(nation) : nullptr;
        // A missing manager or an unknown, neutral or rebel nation gives the empty string, not
        // nil.
        if (player == nullptr || relations == nullptr || player->isNeutral() || player->isRebel()) {
            return m_answer.c_str();
        }
        // Splits on '|'. For "A|B", the first pass takes [0,1) "A" and moves at to 2; find then
        // returns npos, clamped to 3, so the second pass takes "B" and at becomes 4, ending the
        // loop. The <= bound makes a trailing "|" yield one last empty name.
        for (size_t at = 0; at <= types.size();) {
            const size_t end = std::min(types.find('|', at), types.size());
            const int32_t type = CRelationsManager::relationTypeByName(types.substr(at, end - at));
            at = end + 1;
            for (const int32_t other : relations->getNationsByRelations(nation, type)) {
                // The nation is left out of its own list.
                if (other != nation) {
                    m_answer += players->getPlayer(other)->getNation() + "|";
                }
            }
        }
        // Drops the separator appended after the last name.
        if (!m_answer.empty()) {
            m_answer.pop_back();
        }
        return m_answer.c_str();
    }

    // An unknown nation (id below zero) or a missing manager logs and changes nothing; otherwise
    // the value goes to CRelationsManager::addRelationValueWithAll in one call.
    void addRelationValueWithAll(std::string nation, double value)
    {
        const SLPlayersManager* players = SLPlayersManager::getInstance();
        CRelationsManager* relations = CRelationsManager::getInstance();
        const int32_t id = players != nullptr ? players->getPlayerIdByNation(nation) : -1;
        if (id < 0 || relations == nullptr) {
            logWarning("sl_add_relation_value_with_all: \"%s\" names no nation", nation.c_str());
            return;
        }
        relations->addRelationValueWithAll(id, static_cast<float>(value));
    }

private:
    std::string m_answer;
};

// The single object the registered script functions are bound to; it has static storage, so it
// exists for as long as any registration.
SLRelationScriptFunctions g_relationFunctions;

} // namespace

// An application's frame counter always wins; the value from setStepCounter is seen only when no
// application runs.
int32_t SLPersonManager::getStepCounter()
{
    const CTorvane* app = CTorvane::getInstance();
    return app != nullptr ? app->frameCounter : g_testStep;
}

void SLPersonManager::setStepCounter(int32_t step)
{
    g_testStep = step;
}

// Guards nest: each adds one to the hold, and only the last one to end flushes. A guard built
// while no manager exists adds nothing.
SLPersonManager::DeletionGuard::DeletionGuard()
{
    if (SLPersonManager* persons = SLPersonManager::getInstance()) {
        ++persons->m_deletionHold;
    }
}

SLPersonManager::DeletionGuard::~DeletionGuard()
{
    SLPersonManager* persons = SLPersonManager::getInstance();
    // The hold > 0 test keeps a guard that found no manager from driving the count negative. The
    // decrement comes before flushDeletions, so deletePerson erases the queued persons instead of
    // queueing them again.
    if (persons != nullptr && persons->m_deletionHold > 0 && --persons->m_deletionHold == 0) {
        persons->flushDeletions();
    }
}

SLPersonManager::SLPersonManager()
    : SLPersonManager(appGameParams())
{
}

SLPersonManager::SLPersonManager(const Attr::AttributeHandle& gameParams)
{
    // The script objects and the relation functions exist only when a script manager does; the
    // person data below loads either way.
    if (ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance()) {
        m_scriptObject = SLScriptClasses::make(SLScriptClasses::makers().personManager);
        m_personScriptClass = SLScriptClasses::make(SLScriptClasses::makers().person);
        if (m_scriptObject) {
            scripts->setGlobal("SLPersMan", m_scriptObject->createScriptObject(this));
        }
        m_scriptFunctions = std::make_unique<ScriptMgr::ScriptFunctionSet>();
        m_scriptFunctions->registerFunction("sl_add_relation_value_with_all", &g_relationFunctions,
            &SLRelationScriptFunctions::addRelationValueWithAll);
        m_scriptFunctions->registerFunction(
            "sl_set_relation_type", &g_relationFunctions, &SLRelationScriptFunctions::setRelationType);
        m_scriptFunctions->registerFunction("sl_get_nations_by_relations", &g_relationFunctions,
            &SLRelationScriptFunctions::getNationsByRelations);
    }
    // Read once here; later changes to the cvar do not reach getWeeklyExperience.
    m_weeklyExperience = cv_ai_slPersonWeeklyExpo->intValue();
    const Attr::AttributeHandle& skills = Attr::findChild(gameParams, "PersonSkills");
    // Each "PersonSkills" row with a "Profession" adds its own row name to that profession's list,
    // in row order; rows without one are ignored.
    for (auto it = Attr::childrenBegin(skills); it != Attr::childrenEnd(skills); ++it) {
        const std::string profession = SLSaveNodes::getString(it->second, "Profession");
        if (!profession.empty()) {
            m_professionSkills[profession].push_back(it->first);
        }
    }
    loadPersons(gameParams);
}

// The frame's picks must not outlive the persons.
SLPersonManager::~SLPersonManager()
{
    SLSelection::resetPicks();
    // Zeroing the hold makes deleteAllPersons erase at once instead of queueing behind a guard
    // that may still be alive.
    m_deletionHold = 0;
    deleteAllPersons();
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts != nullptr && m_scriptObject) {
        scripts->setGlobal("SLPersMan", scripts->newNil());
    }
    m_scriptFunctions.reset();
    m_personScriptClass.reset();
    m_scriptObject.reset();
    m_professionSkills.clear();
}

void SLPersonManager::loadPersons(const Attr::AttributeHandle& gameParams)
{
    deleteAllPersons();
    const Attr::AttributeHandle& table = Attr::findChild(gameParams, "StrategicPerson");
    // Without a "StrategicPerson" table the manager stays empty.
    if (!table) {
        return;
    }
    m_persons.reserve(Attr::childCount(table));
    std::set<int32_t> seen;
    for (auto it = Attr::childrenBegin(table); it != Attr::childrenEnd(table); ++it) {
        const Attr::AttributeHandle& key = Attr::findChild(it->second, "Key");
        // A missing or non-integer "Key" and a repeated key only warn; the row still becomes a
        // person.
        if (!key || key->getType() != Attr::TYPE_INTEGER) {
            logWarning("Persons: \"%s\" has no numeric \"Key\"; its id is 0", it->first.c_str());
        }
        const int32_t id = SLSaveNodes::getInteger(it->second, "Key", 0);
        if (!seen.insert(id).second) {
            logWarning("Persons: \"%s\" repeats the key %d; a lookup by id finds only one of them",
                it->first.c_str(), id);
        }
        m_persons.push_back(std::make_unique<SLPerson>(id, it->second));
    }
    // getPerson's binary search and addPerson's next id rely on this order. Among repeated ids the
    // order is unspecified, and lower_bound returns the first of them.
    std::sort(m_persons.begin(), m_persons.end(),
        [](const auto& a, const auto& b) { return a->getId() < b->getId(); });
}

SLPerson* SLPersonManager::addPerson(int32_t playerId)
{
    // The last person holds the largest id, so last id + 1 keeps the vector sorted: ids 0, 3, 7
    // give 8, and an empty manager gives 0.
    const int32_t id = m_persons.empty() ? 0 : m_persons.back()->getId() + 1;
    // The null row means getPersonByName never matches this person.
    m_persons.push_back(std::make_unique<SLPerson>(id, Attr::nullAttribute()));
    SLPerson* person = m_persons.back().get();
    person->setPlayerId(playerId);
    return person;
}

bool SLPersonManager::isPendingDeletion(const SLPerson* person) const
{
    // A linear scan of the queue; the empty test skips it outside any guard.
    return !m_pendingDeletions.empty()
        && std::find(m_pendingDeletions.begin(), m_pendingDeletions.end(), person)
        != m_pendingDeletions.end();
}

SLPerson* SLPersonManager::getPerson(int32_t id) const
{
    // Valid only because m_persons stays sorted by id.
    const auto found = std::lower_bound(m_persons.begin(), m_persons.end(), id,
        [](const std::unique_ptr<SLPerson>& person, int32_t key) { return person->getId() < key; });
    if (found == m_persons.end() || (*found)->getId() != id || isPendingDeletion(found->get())) {
        return nullptr;
    }
    return found->get();
}

SLPerson* SLPersonManager::getPersonByName(const std::string& name) const
{
    for (const auto& person : m_persons) {
        if (person->getTableRow() && person->getName() == name && !isPendingDeletion(person.get())) {
            return person.get();
        }
    }
    return nullptr;
}

int32_t SLPersonManager::getPersons(std::vector<SLPerson*>& out, int32_t playerId) const
{
    out.clear();
    for (const auto& person : m_persons) {
        // -1 lists everyone, persons without a nation included; any other negative id matches no
        // one. Queued deletions are still listed here.
        if (playerId == -1 || (person->getPlayerId() >= 0 && person->getPlayerId() == playerId)) {
            out.push_back(person.get());
        }
    }
    return static_cast<int32_t>(out.size());
}

int32_t SLPersonManager::getPersons(std::vector<int32_t>& out, int32_t playerId) const
{
    // Unlike the pointer overload, out is not cleared; the return counts only what this call
    // appended.
    int32_t found = 0;
    for (const auto& person : m_persons) {
        if (playerId == -1 || (person->getPlayerId() >= 0 && person->getPlayerId() == playerId)) {
            out.push_back(person->getId());
            ++found;
        }
    }
    return found;
}

void SLPersonManager::getPersonsInRadius(
    const Vector3& point, float radius, std::vector<SLPerson*>& out) const
{
    out.reserve(out.size() + 10);
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    if (players == nullptr) {
        return;
    }
    // Walks each nation's personIds rather than m_persons, so only persons a nation lists can be
    // found; getPerson also drops queued and unknown ids.
    for (int32_t nation = 0; nation < players->getPlayersCount(); ++nation) {
        for (int32_t id : players->getPlayerAt(nation)->personIds) {
            SLPerson* person = getPerson(id);
            if (person == nullptr || !person->isInGame()) {
                continue;
            }
            // Strict distance in 3D: a person exactly at the radius is left out.
            if ((person->getPos() - point).length() < radius) {
                out.push_back(person);
            }
        }
    }
}

const std::vector<std::string>* SLPersonManager::getProfessionSkills(const std::string& profession) const
{
    const auto found = m_professionSkills.find(profession);
    // The pointer stays valid while m_professionSkills is unchanged; only the constructor and
    // destructor change it.
    return found != m_professionSkills.end() ? &found->second : nullptr;
}

bool SLPersonManager::isPersonAvailableForHire(int32_t id) const
{
    const SLPerson* person = getPerson(id);
    // Dead persons, persons already in the game, quest persons and unknown or queued ids are
    // refused even in tutorial mode.
    if (person == nullptr || person->isDead() || person->isInGame()
        || person->hasFlag(SLPERSON_QUEST_PERSON)) {
        return false;
    }
    if (!hiringLimitsHold()) {
        return true;
    }
    const SYSTEMTIME today = gameDate();
    if (person->hasBirthDate()) {
        // Adulthood is the birth date plus the age times 365 days, leap days ignored: an adult age
        // of 16 adds 5840 days.
        SYSTEMTIME adult = person->getBirthDate();
        addDaysToDate(adult, cv_sl_personAdultAge->intValue() * 365);
        if (isDateAfter(adult, today)) {
            return false;
        }
    }
    // A row year Y holds the person back through game year Y-1; 0 or a missing value sets no
    // limit.
    const int32_t year = SLSaveNodes::getInteger(person->getTableRow(), "AppearanceInGame", 0);
    return !(year > 0 && today.wYear < year);
}

void SLPersonManager::update()
{
    SLStandInCalls::record("SLPersonManager::update");
    PROFILE_SCOPE("SLPersonManager::update");
    {
        const DeletionGuard guard;
        // The end is fixed before the walk, so persons added during an update wait for the next
        // step. Deletions inside are queued by the guard, so the vector never shrinks mid-walk and
        // the pointers stay valid.
        const size_t count = m_persons.size();
        for (size_t i = 0; i < count && i < m_persons.size(); ++i) {
            SLPerson* person = m_persons[i].get();
            if (person->isInGame() && !isPendingDeletion(person)) {
                person->update();
            }
        }
    }
    // Runs after the guard's scope has closed, so persons deleted during the update are already
    // gone.
    updateVisibilityForMyPlayer();
}

void SLPersonManager::updateVisibilityForMyPlayer()
{
    PROFILE_SCOPE("updateVisibilityForMyPlayer");
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // me is -1 without a local player, and visibility is then asked for player -1.
    const int32_t me
        = players != nullptr && players->getMyPlayer() != nullptr ? players->getMyPlayerId() : -1;
    for (const auto& person : m_persons) {
        // A person with no nation keeps whatever figure visibility it had.
        if (person->getPlayer() == nullptr) {
            continue;
        }
        const bool visible = person->isVisibleForPlayer(me, false);
        if (SLMovableFish* fish = person->SLMovableGameObject::getFish()) {
            fish->setVisible(visible);
        }
    }
}

void SLPersonManager::checkDeaths()
{
    SLStandInCalls::record("SLPersonManager::checkDeaths");
    const SYSTEMTIME today = gameDate();
    // A person dies only while out of the game, alive, not a quest person, and with a death date
    // strictly before the game date.
    for (const auto& person : m_persons) {
        if (person->isInGame() || person->isDead() || person->hasFlag(SLPERSON_QUEST_PERSON)
            || !person->hasDeathDate() || !isDateBefore(person->getDeathDate(), today)) {
            continue;
        }
        person->removeFromGame();
        person->setDead(true);
        // The news may fail to be created; the death stands either way.
        if (SLMessage* message = postGameMessage(SLMessage::General, "IDS_MSG_OnPersonDeath")) {
            message->addArgument("person", person->getNameText(false), "");
        }
    }
}

void SLPersonManager::deletePerson(SLPerson* person)
{
    if (person == nullptr) {
        return;
    }
    const auto found = std::find_if(
        m_persons.begin(), m_persons.end(), [person](const auto& owned) { return owned.get() == person; });
    if (found == m_persons.end()) {
        return;
    }
    // Under a guard the person is queued once and stays owned and in place until flushDeletions.
    if (m_deletionHold > 0) {
        if (!isPendingDeletion(person)) {
            m_pendingDeletions.push_back(person);
        }
        return;
    }
    // The selection picks are cleared before the erase, as in the destructor, so no pick outlives
    // the person.
    SLSelection::resetPicks();
    m_persons.erase(found);
}

void SLPersonManager::deletePersonById(int32_t id)
{
    // An unknown or already queued id gives null, which deletePerson ignores.
    deletePerson(getPerson(id));
}

void SLPersonManager::deleteAllPersons()
{
    // Under a guard every person not yet queued joins the queue; the flush then erases them one by
    // one.
    if (m_deletionHold > 0) {
        for (const auto& person : m_persons) {
            if (!isPendingDeletion(person.get())) {
                m_pendingDeletions.push_back(person.get());
            }
        }
        return;
    }
    SLSelection::resetPicks();
    // Clearing matters when the destructor has forced the hold to zero with entries still queued.
    m_pendingDeletions.clear();
    m_persons.clear();
}

void SLPersonManager::flushDeletions()
{
    std::vector<SLPerson*> pending;
    // Swapping first empties the queue, so isPendingDeletion is false for each person and
    // deletePerson, now outside any guard, erases it; a pointer no longer owned is simply not
    // found.
    pending.swap(m_pendingDeletions);
    for (SLPerson* person : pending) {
        deletePerson(person);
    }
}

void SLPersonManager::store(const Attr::AttributeHandle& parent)
{
    // Makes a fresh child node on each call; each person writes itself under it in id order.
    const Attr::AttributeHandle node = Attr::createAttribute("SLPersonManager", Attr::TYPE_OBJECT);
    Attr::addChild(parent, node);
    for (const auto& person : m_persons) {
        person->store(node);
    }
}

bool SLPersonManager::restore(const Attr::AttributeHandle& parent)
{
    const Attr::AttributeHandle& node = Attr::findChild(parent, "SLPersonManager");
    if (!node) {
        return false;
    }
    for (auto it = Attr::childrenBegin(node); it != Attr::childrenEnd(node); ++it) {
        // Unknown ids are skipped: the persons always come from the table.
        if (SLPerson* person = getPerson(SLSaveNodes::getInteger(it->second, "Id", -1))) {
            person->restorePerson(it->second);
        }
    }
    // True once the node exists, even if no entry matched a person.
    return true;
}

LuaPlus::LuaObject SLPersonManager::createScriptObject(SLPerson* person) const
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        // An empty LuaObject, as opposed to the nil returned below when a script manager exists.
        return LuaPlus::LuaObject();
    }
    if (person == nullptr || !m_personScriptClass) {
        return scripts->newNil();
    }
    return m_personScriptClass->createScriptObject(person);
}
