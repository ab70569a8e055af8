// The city stack's building and hiring orders and the start of the queries
// that waited in the nation's waiting queue.
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/construction/SLCityBuildings.h"
#include "StrategicLevel/construction/SLConstructionNotices.h"
#include "StrategicLevel/construction/SLLocalConstructionStack.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "app/CTorvane.h"
#include "app/MsgBoxBridge.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/text/LuaQuote.h"
#include "foundation/text/StringUtils.h"
#include "gamegui/MsgBox.h"
#include "gamegui/texts/LongTextTable.h"

#include <algorithm>

namespace {

// Pieces left empty by repeated blanks are skipped, so "a  b" gives {"a", "b"}.
std::vector<std::string> blankSeparatedIds(const std::string& text)
{
    std::vector<std::string> ids;
    for (std::string& id : split(text, " ")) {
        if (!id.empty()) {
            ids.push_back(std::move(id));
        }
    }
    return ids;
}

// Empty when the node has no child of that name.
std::string buildingText(const Attr::AttributeHandle& node, const char* name)
{
    std::string value;
    if (const Attr::AttributeHandle& child = Attr::findChild(node, name)) {
        child->getValueString(value);
    }
    return value;
}

// A null player counts as not human.
bool isHuman(const SLPlayer* player)
{
    return player != nullptr && player->isMyPlayer();
}

} // namespace

// A single instance for the process, shared by every stack; each member used here is a function
// pointer, and every caller checks it for null before the call.
SLHiringServices& hiringServices()
{
    static SLHiringServices services;
    return services;
}

// --- Buildings ------------------------------------------------------------------

std::unique_ptr<CSLBuildingQuery> SLLocalConstructionStack::createBuildingQuery(const std::string& id)
{
    // Null for an unknown building or a city without an owner; city itself must not be null.
    SLCityBuildings* buildings = city->getBuildings();
    const Attr::AttributeHandle node = buildings->getBuildingNode(id);
    SLPlayer* owner = city->getPlayer();
    if (!node || owner == nullptr) {
        return nullptr;
    }
    // The constructor always registers "building", so the created query is non-null and the
    // downcast holds.
    std::unique_ptr<CSLBaseConstructionQuery> made = owner->getConstructionStack()->createQuery("building");
    std::unique_ptr<CSLBuildingQuery> query(static_cast<CSLBuildingQuery*>(made.release()));
    query->city = city;
    float industry = 0.0f;
    float science = 0.0f;
    buildings->getCost(id, industry, science);
    query->costIndustrial = industry;
    query->costEducation = science;
    query->BuildingId = id;
    query->Complete = 0;
    query->BuildTime = buildings->getBuildTime(id);
    // A new order starts with Remained equal to BuildTime and Complete at 0.
    query->Remained = query->BuildTime;
    query->notEnoughtRes = false;
    query->visibleName = g_longTextTable.getTitle("IDS_" + id);
    query->visibleIcon = "slbq_bq_icon_building";
    return query;
}

void SLLocalConstructionStack::startOrWait(std::unique_ptr<CSLBuildingQuery> query)
{
    if (!query) {
        return;
    }
    // The stack is set before the start attempt, so a query that has to wait can later be started
    // through this stack by processWaitingQueue.
    query->stack = this;
    if (startBuilding(query)) {
        return;
    }
    city->getPlayer()->getConstructionStack()->append(std::move(query));
}

bool SLLocalConstructionStack::orderBuilding(const std::string& id)
{
    SLPlayer* owner = city->getPlayer();
    SLCityBuildings* buildings = city->getBuildings();
    const Attr::AttributeHandle node = buildings->getBuildingNode(id);
    if (owner == nullptr || !node) {
        return false;
    }
    GlobalConstructionStack::Queue waiting;
    owner->getConstructionStack()->getQueriesByName("building", waiting);
    // Each direct requirement that is neither built, nor waiting for this city, nor already in
    // production here is ordered first, so it lands ahead of the building in the waiting queue;
    // requirements of requirements are not followed.
    for (const std::string& required : blankSeparatedIds(buildingText(node, "needToBuild"))) {
        if (buildings->isBuilt(required)) {
            continue;
        }
        const bool queued
            = std::any_of(waiting.begin(), waiting.end(), [&](const CSLBaseConstructionQuery* query) {
                  // The list holds only queries of QueryType "building", so the downcast holds.
                  return query->city == city
                      && static_cast<const CSLBuildingQuery*>(query)->BuildingId == required;
              });
        const bool producing = std::any_of(buildingQueries.begin(), buildingQueries.end(),
            [&](const auto& query) { return query->BuildingId == required; });
        if (queued || producing) {
            continue;
        }
        startOrWait(createBuildingQuery(required));
    }
    // The building itself is ordered even if it is already queued; the result is true whether it
    // started or waits.
    startOrWait(createBuildingQuery(id));
    return true;
}

bool SLLocalConstructionStack::cancelBuilding(const std::string& id)
{
    SLCityBuildings* buildings = city->getBuildings();
    const Attr::AttributeHandle node = buildings->getBuildingNode(id);
    if (!node) {
        return false;
    }
    SLPlayer* owner = city->getPlayer();
    bool cancelled = false;
    // i is not advanced after an erase, so the query that moved into slot i is checked next. Each
    // removed query credits back the same amounts that startBuilding charged.
    for (size_t i = 0; i < buildingQueries.size();) {
        if (buildingQueries[i]->BuildingId != id) {
            ++i;
            continue;
        }
        if (owner != nullptr) {
            float industry = 0.0f;
            float science = 0.0f;
            buildings->getCost(id, industry, science);
            owner->addResource(2, 0, industry);
            owner->addResource(2, 1, science);
        }
        buildingQueries.erase(buildingQueries.begin() + static_cast<std::ptrdiff_t>(i));
        cancelled = true;
    }
    // Without an owner, there is no refund and no cleanup of the waiting queue.
    if (owner == nullptr) {
        return cancelled;
    }
    // Waiting queries of this city for the building itself, or for any building listed under
    // discoverForBuild, are cancelled and deleted. The loop walks a copy of the queue, so
    // removeQuery's erase cannot disturb it.
    const std::vector<std::string> opened = blankSeparatedIds(buildingText(node, "discoverForBuild"));
    GlobalConstructionStack* global = owner->getConstructionStack();
    GlobalConstructionStack::Queue waiting;
    global->getQueriesByName("building", waiting);
    for (CSLBaseConstructionQuery* query : waiting) {
        const std::string& other = static_cast<const CSLBuildingQuery*>(query)->BuildingId;
        if (query->city == city
            && (other == id || std::find(opened.begin(), opened.end(), other) != opened.end())) {
            global->removeQuery(query);
        }
    }
    return cancelled;
}

// On true, the query has been reset or moved into buildingQueries, and the caller's pointer is
// null; on false, the caller still owns it.
bool SLLocalConstructionStack::startBuilding(std::unique_ptr<CSLBuildingQuery>& query)
{
    SLCityBuildings* buildings = city->getBuildings();
    const std::string id = query->BuildingId;
    const Attr::AttributeHandle node = buildings->getBuildingNode(id);
    SLPlayer* owner = city->getPlayer();
    if (!node || owner == nullptr) {
        return false;
    }
    float industry = 0.0f;
    float science = 0.0f;
    buildings->getCost(id, industry, science);
    // In a free-construction city the cost is credited first, so canAfford passes and the later
    // debit nets to zero: a cost of 50 gives +50 and then -50.
    const bool free = city->testFlag(SLCITY_FREE_CONSTRUCTION);
    if (free) {
        owner->addResource(2, 0, industry);
        owner->addResource(2, 1, science);
    }
    if (!buildings->canAfford(id)) {
        query->notEnoughtRes = true;
        // An unaffordable building in a free city has its credit taken back, so a refusal leaves
        // the resources as they were.
        if (free) {
            owner->addResource(2, 0, -industry);
            owner->addResource(2, 1, -science);
        }
        return false;
    }
    // Free cities skip the requirement check. A refusal here does not set notEnoughtRes.
    if (!free && !buildings->areRequirementsBuilt(id)) {
        return false;
    }
    owner->addResource(2, 0, -industry);
    owner->addResource(2, 1, -science);
    // The instant flag works once: it is cleared after one building completes.
    if (city->testFlag(SLCITY_INSTANT_BUILDING)) {
        query->emptyHook2();
        SLConstructionNotices::onBuildingConstructed(id, city);
        buildings->completeBuilding(id, true);
        query.reset();
        city->setFlag(SLCITY_INSTANT_BUILDING, false);
    } else if (id == "Residence") {
        buildings->completeBuilding(id, true);
        query.reset();
        if (SLGame* level = SLGame::get()) {
            level->screens().updateMainBar();
        }
    } else {
        buildingQueries.push_back(std::move(query));
        buildingQueries.back()->emptyHook1();
    }
    // The hook runs for every started building, instant ones included.
    SLConstructionNotices::callHook("sl_skills_on_building_added_to_production", city->getScriptObject());
    return true;
}

// --- Waiting queries --------------------------------------------------------------

bool SLLocalConstructionStack::startQuery(CSLBaseConstructionQuery* query)
{
    if (query == nullptr) {
        return false;
    }
    switch (query->getKind()) {
    case CSLBaseConstructionQuery::kBuilding: {
        // The query is owned only for the call. On success, startBuilding has consumed it, so the
        // waiting queue must not delete it; on refusal it is released back, undeleted.
        std::unique_ptr<CSLBuildingQuery> held(static_cast<CSLBuildingQuery*>(query));
        if (startBuilding(held)) {
            return true;
        }
        // Refused: it stays the waiting queue's.
        static_cast<void>(held.release());
        return false;
    }
    case CSLBaseConstructionQuery::kPerson: {
        const int32_t personId = static_cast<CSLPersonQuery*>(query)->PersonId;
        const SLHiringServices& services = hiringServices();
        // With askToQueue false, hirePerson never prompts or queues, so a refusal simply leaves
        // the query waiting.
        if (services.exists == nullptr || !services.exists(personId) || !hirePerson(personId, false)) {
            return false;
        }
        delete query;
        // personId was copied before the delete, so the name lookup does not touch the deleted
        // query.
        const WString name = services.getNameText != nullptr ? services.getNameText(personId) : WString();
        if (CTorvane* app = CTorvane::getInstance()) {
            app->showMsgBoxHT("IDS_MSG_OnPersonHiring", u"person|" + name, WString());
        }
        return true;
    }
    case CSLBaseConstructionQuery::kSquad: {
        if (!orderSquad(this, static_cast<CSLSquadQuery*>(query)->Type, false)) {
            return false;
        }
        delete query;
        return true;
    }
    // Technology queries and any other kind are refused here, so they stay in the waiting queue.
    default:
        return false;
    }
}

// --- Persons ----------------------------------------------------------------------

bool SLLocalConstructionStack::canAffordPerson(int32_t personId) const
{
    const SLPlayer* owner = city->getPlayer();
    const SLHiringServices& services = hiringServices();
    if (owner == nullptr || services.getHireCost == nullptr) {
        return false;
    }
    return owner->getResource(4, 1) >= static_cast<float>(services.getHireCost(personId, owner));
}

bool SLLocalConstructionStack::hirePerson(int32_t personId, bool askToQueue)
{
    SLPlayer* owner = city->getPlayer();
    const SLHiringServices& services = hiringServices();
    if (owner == nullptr || services.canHirePerson == nullptr || services.getHireCost == nullptr
        || services.hirePerson == nullptr || !services.canHirePerson(owner)) {
        return false;
    }
    // The cost is charged only after services.hirePerson succeeds.
    const float cost = static_cast<float>(services.getHireCost(personId, owner));
    if (canAffordPerson(personId)) {
        if (!services.hirePerson(owner, personId, city)) {
            return false;
        }
        owner->addResource(4, 1, -cost);
        return true;
    }
    if (!askToQueue) {
        return false;
    }
    std::vector<SLCity*> cities;
    owner->getCities(cities);
    // A waiting person query for this id in any of the owner's cities blocks a second one; a human
    // player is told why.
    for (const SLCity* other : cities) {
        if (owner->getConstructionStack()->hasPersonQuery(other, personId)) {
            if (isHuman(owner)) {
                SLStandInCalls::record("MsgBox IDS_OnSecondAddPersonToQueue");
                MsgBox::show(0, g_longTextTable.getText("IDS_OnSecondAddPersonToQueue"), std::string());
            }
            return false;
        }
    }
    // A non-human owner queues at once without confirmation; false still means nothing was hired.
    if (!isHuman(owner)) {
        addPersonToQueue(personId);
        return false;
    }
    // The answer's Lua is joined from data: every string goes in quoted.
    const std::string key
        = services.getTableKey != nullptr ? services.getTableKey(personId) : std::to_string(personId);
    // Nothing is queued here; the confirmation box carries this answer string, and hirePerson
    // returns false.
    const std::string answer = "MsgBox/Yes|sl_get_city(" + luaQuote(city->getName())
        + "):add_person_to_queue(" + luaQuote(key) + ")";
    SLStandInCalls::record("MsgBox IDS_OnAddPersonToQueueConfirmation");
    MsgBox::show(1, g_longTextTable.getText("IDS_OnAddPersonToQueueConfirmation"), answer);
    return false;
}

void SLLocalConstructionStack::addPersonToQueue(int32_t personId)
{
    SLPlayer* owner = city->getPlayer();
    const SLHiringServices& services = hiringServices();
    if (owner == nullptr || services.getHireCost == nullptr) {
        return;
    }
    const float cost = static_cast<float>(services.getHireCost(personId, owner));
    // addQuery returns null only for an unknown kind, and "person" is always registered. The hire
    // cost goes into costEducation.
    auto* query = static_cast<CSLPersonQuery*>(
        owner->getConstructionStack()->addQuery("person", this, city, 0.0f, cost));
    query->notEnoughtRes = true;
    query->visibleName = services.getNameText != nullptr ? services.getNameText(personId) : WString();
    const int32_t politics = services.getPoliticType != nullptr ? services.getPoliticType(personId) : 0;
    // The icon name ends in the politic type number from the hiring services, or 0 when that
    // service is missing.
    query->visibleIcon = "slbp_pict_0" + std::to_string(politics);
    query->PersonId = personId;
    // The hire-person table refreshes itself when its overlay is shown.
}
