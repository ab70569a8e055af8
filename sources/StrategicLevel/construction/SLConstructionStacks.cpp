/*
 * Keeps a nation's queue of construction queries that could not start yet, and starts technology
 * queries for a player. New queries are copies of one of four process-wide prototypes, picked by a
 * kind string; addQuery and append give the queue ownership of a raw pointer, and every removal
 * path deletes what it takes out. processWaitingQueue hands the front query to the startQuery of
 * the stack it names and stops at the first refusal, so the queue order decides what starts next.
 * The move functions reorder the queue, and the canMove checks keep a building in order relative
 * to other buildings of the same city that it requires or that require it. store writes the
 * queries as children named by their index, and restore rebuilds the queue in that index order.
 */
#include "StrategicLevel/construction/SLConstructionStacks.h"

#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/construction/SLChunkFields.h"
#include "StrategicLevel/construction/SLCityBuildings.h"
#include "StrategicLevel/construction/SLScience.h"
#include "StrategicLevel/diplomacy/SLQuestManager.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "gamegui/MsgBox.h"
#include "gamegui/texts/LongTextTable.h"

#include <algorithm>

namespace {

// One default object per class for the whole process.
const CSLBaseConstructionQuery& prototypeOf(CSLBaseConstructionQuery::Kind kind)
{
    // Function-local statics are built on the first call and shared by every
    // GlobalConstructionStack; they never enter a queue and only serve createInstance.
    static const CSLBuildingQuery building;
    static const CSLSquadQuery squad;
    static const CSLPersonQuery person;
    static const CSLScienceQuery science;
    switch (kind) {
    case CSLBaseConstructionQuery::kBuilding:
        return building;
    case CSLBaseConstructionQuery::kSquad:
        return squad;
    case CSLBaseConstructionQuery::kPerson:
        return person;
    // kScience and any value outside the enum both fall here.
    default:
        return science;
    }
}

// False when there is no game or no quest manager, so the empty-queue message is not suppressed in
// that case.
bool tutorialMode()
{
    const SLGame* level = SLGame::get();
    const SLQuestManager* quests = level != nullptr ? level->getQuestManager() : nullptr;
    return quests != nullptr && quests->isTutorial();
}

// The downcast happens only after the kind check; null and non-building queries give null.
const CSLBuildingQuery* asBuilding(const CSLBaseConstructionQuery* query)
{
    return query != nullptr && query->getKind() == CSLBaseConstructionQuery::kBuilding
        ? static_cast<const CSLBuildingQuery*>(query)
        : nullptr;
}

// Empty when the query has no city; otherwise the ids the city's buildings report as requirements
// of BuildingId.
std::vector<std::string> requirementsOf(const CSLBuildingQuery& query)
{
    std::vector<std::string> ids;
    if (query.city != nullptr) {
        query.city->getBuildings()->getRequirements(query.BuildingId, ids);
    }
    return ids;
}

} // namespace

// --- SLPlayerConstructionStack --------------------------------------------------

bool SLPlayerConstructionStack::startQuery(CSLBaseConstructionQuery* query)
{
    // Only technology queries are accepted; a refusal leaves any other kind waiting in the queue.
    if (query == nullptr || query->getKind() != CSLBaseConstructionQuery::kScience) {
        return false;
    }
    auto* science = static_cast<CSLScienceQuery*>(query);
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    SLPlayer* player = players != nullptr ? players->getPlayer(science->PlayerId) : nullptr;
    if (player == nullptr || player->getScience() == nullptr) {
        return false;
    }
    // Any non-zero result from addToResearch counts as a refusal, and the query stays in the
    // waiting queue undeleted.
    if (player->getScience()->addToResearch(science->TechId, 0.0f, true, false) != 0) {
        return false;
    }
    // Returning true after this delete means processWaitingQueue must only erase the pointer,
    // never delete it again.
    delete query;
    return true;
}

// --- GlobalConstructionStack ------------------------------------------------------

GlobalConstructionStack::GlobalConstructionStack()
{
    m_prototypes["building"] = &prototypeOf(CSLBaseConstructionQuery::kBuilding);
    // The kind string "union" makes a squad query.
    m_prototypes["union"] = &prototypeOf(CSLBaseConstructionQuery::kSquad);
    m_prototypes["person"] = &prototypeOf(CSLBaseConstructionQuery::kPerson);
    m_prototypes["science"] = &prototypeOf(CSLBaseConstructionQuery::kScience);
}

GlobalConstructionStack::~GlobalConstructionStack()
{
    // Deletes the queries still waiting; the prototypes are statics and are not owned here.
    clear();
}

void GlobalConstructionStack::clear()
{
    // The member is emptied before any delete, so it never holds a pointer to a deleted query.
    Queue queries;
    queries.swap(m_waitingQueue);
    for (CSLBaseConstructionQuery* query : queries) {
        delete query;
    }
}

std::unique_ptr<CSLBaseConstructionQuery> GlobalConstructionStack::createQuery(const std::string& kind) const
{
    const auto found = m_prototypes.find(kind);
    if (found == m_prototypes.end()) {
        return nullptr;
    }
    // The copy comes from createInstance and then gets its costs reset to 0 instead of the class
    // default of -1.
    std::unique_ptr<CSLBaseConstructionQuery> query = found->second->createInstance();
    query->QueryType = kind;
    query->city = nullptr;
    query->costIndustrial = 0.0f;
    query->costEducation = 0.0f;
    return query;
}

CSLBaseConstructionQuery* GlobalConstructionStack::addQuery(const std::string& kind,
    SLBaseLocalConstructionStack* stack, SLCity* city, float costIndustrial, float costEducation)
{
    std::unique_ptr<CSLBaseConstructionQuery> query = createQuery(kind);
    if (!query) {
        return nullptr;
    }
    query->costIndustrial = costIndustrial;
    query->costEducation = costEducation;
    query->city = city;
    query->stack = stack;
    // The queue owns the query from here on; the returned pointer stays valid until the query
    // leaves the queue.
    m_waitingQueue.push_back(query.release());
    return m_waitingQueue.back();
}

void GlobalConstructionStack::append(std::unique_ptr<CSLBaseConstructionQuery> query)
{
    // A null query is ignored without a log line.
    if (query) {
        m_waitingQueue.push_back(query.release());
    }
}

void GlobalConstructionStack::removeQuery(CSLBaseConstructionQuery* query)
{
    // std::remove moves every match to the tail; when the tail is empty the query was absent, and
    // nothing is cancelled or deleted. A pointer held twice is still cancelled and deleted once.
    const auto end = std::remove(m_waitingQueue.begin(), m_waitingQueue.end(), query);
    if (end == m_waitingQueue.end()) {
        return;
    }
    m_waitingQueue.erase(end, m_waitingQueue.end());
    // onCancel runs only after the pointer has left the queue.
    query->onCancel();
    delete query;
}

void GlobalConstructionStack::removeAndDeleteQuery(CSLBaseConstructionQuery* query)
{
    // Unlike removeQuery, a query that is not in the queue is still deleted, so it must be one the
    // caller owns.
    if (query == nullptr) {
        return;
    }
    m_waitingQueue.erase(
        std::remove(m_waitingQueue.begin(), m_waitingQueue.end(), query), m_waitingQueue.end());
    delete query;
}

void GlobalConstructionStack::removeCityQueries(const SLCity* city)
{
    // The kept queries keep their order. A null city matches the queries whose city is null.
    Queue kept;
    for (CSLBaseConstructionQuery* query : m_waitingQueue) {
        if (query->city == city) {
            delete query;
        } else {
            kept.push_back(query);
        }
    }
    m_waitingQueue.swap(kept);
}

// Appends to out without clearing it, and matches on the QueryType string rather than on getKind.
void GlobalConstructionStack::getQueriesByName(const std::string& kind, Queue& out) const
{
    for (CSLBaseConstructionQuery* query : m_waitingQueue) {
        if (query->QueryType == kind) {
            out.push_back(query);
        }
    }
}

bool GlobalConstructionStack::hasPersonQuery(const SLCity* city, int32_t personId) const
{
    // A null city matches the given person id in any city.
    return std::any_of(
        m_waitingQueue.begin(), m_waitingQueue.end(), [&](const CSLBaseConstructionQuery* query) {
            return query->QueryType == "person"
                && static_cast<const CSLPersonQuery*>(query)->PersonId == personId
                && (city == nullptr || query->city == city);
        });
}

// The index of the first occurrence, or -1 when the query is absent.
int32_t GlobalConstructionStack::indexOf(const CSLBaseConstructionQuery* query) const
{
    const auto found = std::find(m_waitingQueue.begin(), m_waitingQueue.end(), query);
    return found == m_waitingQueue.end() ? -1 : static_cast<int32_t>(found - m_waitingQueue.begin());
}

bool GlobalConstructionStack::moveDown(CSLBaseConstructionQuery* query)
{
    const int32_t at = indexOf(query);
    // Refused for an absent query or the last one; for example, with a size of 3 and at equal to
    // 2, the check 3 >= 3 refuses.
    if (at < 0 || at + 1 >= static_cast<int32_t>(m_waitingQueue.size())) {
        return false;
    }
    // The move functions do not consult canMoveTo; callers check with the canMove functions first.
    std::swap(m_waitingQueue[static_cast<size_t>(at)], m_waitingQueue[static_cast<size_t>(at) + 1]);
    return true;
}

bool GlobalConstructionStack::moveUp(CSLBaseConstructionQuery* query)
{
    const int32_t at = indexOf(query);
    if (at <= 0) {
        return false;
    }
    std::swap(m_waitingQueue[static_cast<size_t>(at)], m_waitingQueue[static_cast<size_t>(at) - 1]);
    return true;
}

bool GlobalConstructionStack::moveToEnd(CSLBaseConstructionQuery* query)
{
    const int32_t at = indexOf(query);
    if (at < 0 || at + 1 == static_cast<int32_t>(m_waitingQueue.size())) {
        return false;
    }
    m_waitingQueue.erase(m_waitingQueue.begin() + at);
    m_waitingQueue.push_back(query);
    return true;
}

bool GlobalConstructionStack::moveToFront(CSLBaseConstructionQuery* query)
{
    const int32_t at = indexOf(query);
    if (at <= 0) {
        return false;
    }
    // The others keep their relative order: [A, B, C] with C moved becomes [C, A, B].
    m_waitingQueue.erase(m_waitingQueue.begin() + at);
    m_waitingQueue.insert(m_waitingQueue.begin(), query);
    return true;
}

bool GlobalConstructionStack::canMoveTo(const CSLBaseConstructionQuery* query, int32_t position) const
{
    const int32_t count = static_cast<int32_t>(m_waitingQueue.size());
    // The position must be an existing index of the queue.
    if (query == nullptr || position < 0 || position >= count) {
        return false;
    }
    const CSLBuildingQuery* building = asBuilding(query);
    // Only buildings are ordered by their requirements; every other kind may go to any valid
    // position.
    if (building == nullptr) {
        return true;
    }
    const int32_t own = indexOf(query);
    if (own < 0 || position == own) {
        return false;
    }
    // Moving up, a building must not pass a building of the same city that it requires. With own 3
    // and position 1, the queries at indices 1 and 2 are checked.
    if (position < own) {
        const std::vector<std::string> required = requirementsOf(*building);
        for (int32_t i = position; i < own; ++i) {
            const CSLBuildingQuery* other = asBuilding(m_waitingQueue[static_cast<size_t>(i)]);
            if (other != nullptr && other->city == building->city
                && std::find(required.begin(), required.end(), other->BuildingId) != required.end()) {
                return false;
            }
        }
        return true;
    }
    // Moving down, a building must not pass a building of the same city that requires it; the
    // indices own+1 through position are checked, the target included.
    for (int32_t i = own + 1; i <= position; ++i) {
        const CSLBuildingQuery* other = asBuilding(m_waitingQueue[static_cast<size_t>(i)]);
        if (other == nullptr || other->city != building->city) {
            continue;
        }
        const std::vector<std::string> required = requirementsOf(*other);
        if (std::find(required.begin(), required.end(), building->BuildingId) != required.end()) {
            return false;
        }
    }
    return true;
}

bool GlobalConstructionStack::canMoveDown(const CSLBaseConstructionQuery* query) const
{
    const int32_t at = indexOf(query);
    return !m_waitingQueue.empty() && at >= 0 && at + 1 < static_cast<int32_t>(m_waitingQueue.size())
        && canMoveTo(query, at + 1);
}

bool GlobalConstructionStack::canMoveUp(const CSLBaseConstructionQuery* query) const
{
    const int32_t at = indexOf(query);
    return at > 0 && canMoveTo(query, at - 1);
}

bool GlobalConstructionStack::canMoveToFront(const CSLBaseConstructionQuery* query) const
{
    const int32_t at = indexOf(query);
    return at > 0 && canMoveTo(query, 0);
}

bool GlobalConstructionStack::canMoveToEnd(const CSLBaseConstructionQuery* query) const
{
    const int32_t at = indexOf(query);
    const int32_t last = static_cast<int32_t>(m_waitingQueue.size()) - 1;
    // With an empty queue, last is -1 and at is -1, so the check fails.
    return at >= 0 && at < last && canMoveTo(query, last);
}

void GlobalConstructionStack::processWaitingQueue()
{
    while (!m_waitingQueue.empty()) {
        CSLBaseConstructionQuery* query = m_waitingQueue.front();
        if (query->stack == nullptr) {
            // Nothing can ever start it; it would block the queue for good.
            logWarning("construction: a waiting \"%s\" query has no stack to start it; it is dropped",
                query->QueryType.c_str());
            m_waitingQueue.erase(m_waitingQueue.begin());
            delete query;
            continue;
        }
        // A refusal ends the whole pass: later queries wait even if they could start, which keeps
        // the order strict.
        if (!query->stack->startQuery(query)) {
            return;
        }
        // The starting stack deleted the query or took it: release our hold.
        const auto held = std::find(m_waitingQueue.begin(), m_waitingQueue.end(), query);
        if (held != m_waitingQueue.end()) {
            m_waitingQueue.erase(held);
        }
        // The message can only follow a successful start that emptied the queue; a pass that ends
        // by dropping queries without a stack shows none.
        if (m_waitingQueue.empty() && !tutorialMode()
            && isOptionEnabled("OptionsGameplay_WaitingQueueEmpty_Check")) {
            SLStandInCalls::record("MsgBox IDS_MSG_OnWaitingQueueEmpty");
            MsgBox::show(0, g_longTextTable.getText("IDS_MSG_OnWaitingQueueEmpty"), std::string());
        }
    }
}

void GlobalConstructionStack::store(const Attr::AttributeHandle& nationNode) const
{
    // The node is created even for an empty queue, so a save made this way always lets restore
    // return true.
    const Attr::AttributeHandle node
        = Attr::getOrCreateChild(nationNode, "GlobalConstructionStack", Attr::TYPE_OBJECT);
    if (m_waitingQueue.empty()) {
        return;
    }
    // The children are named "0", "1", ... after the queue index, and restore reads that index
    // back.
    const Attr::AttributeHandle queries = Attr::getOrCreateChild(node, "Queries", Attr::TYPE_OBJECT);
    for (size_t i = 0; i < m_waitingQueue.size(); ++i) {
        m_waitingQueue[i]->store(Attr::getOrCreateChild(queries, std::to_string(i), Attr::TYPE_OBJECT));
    }
}

bool GlobalConstructionStack::restore(const Attr::AttributeHandle& nationNode)
{
    // Without the node, restore returns false and leaves the current queue untouched, because
    // clear comes after this check.
    const Attr::AttributeHandle& node = Attr::findChild(nationNode, "GlobalConstructionStack");
    if (!node) {
        return false;
    }
    clear();
    const Attr::AttributeHandle& queries = Attr::findChild(node, "Queries");
    const size_t count = Attr::childCount(queries);
    // Queries are placed by their saved position, so the child iteration order does not matter. A
    // slot that stays empty holds null, and append skips it: with count 3 and child "1" dropped,
    // two queries remain. A second child with the same position replaces and deletes the first
    // one.
    std::vector<std::unique_ptr<CSLBaseConstructionQuery>> slots(count);
    for (auto it = Attr::childrenBegin(queries); it != Attr::childrenEnd(queries); ++it) {
        const Attr::AttributeHandle& child = it->second;
        size_t position = 0;
        if (!SLConstructionSave::parsePosition(child->name, count, position)) {
            logWarning("construction: waiting query \"%s\" names no position below %zu; it is dropped",
                child->name.c_str(), count);
            continue;
        }
        const std::string kind = SLConstructionSave::text(child, "QueryType");
        std::unique_ptr<CSLBaseConstructionQuery> query = createQuery(kind);
        if (!query) {
            logWarning("construction: waiting query \"%s\" is of the unknown kind \"%s\"; it is dropped",
                child->name.c_str(), kind.c_str());
            continue;
        }
        if (!query->restore(child)) {
            logWarning("construction: waiting query \"%s\" did not read; it is dropped", child->name.c_str());
            continue;
        }
        // A stackless query would be dropped on the first processWaitingQueue pass anyway, so it
        // is discarded at load.
        if (query->stack == nullptr) {
            logWarning("construction: waiting query \"%s\" has no stack (city \"%s\"); it is dropped",
                child->name.c_str(), SLConstructionSave::text(child, "City").c_str());
            continue;
        }
        slots[position] = std::move(query);
    }
    for (auto& query : slots) {
        append(std::move(query));
    }
    return true;
}
