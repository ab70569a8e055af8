/*
 * Runs a city's building and squad production queues. dailyUpdate advances each query, hands
 * finished buildings to the city's buildings and sends finished squads to its garrison. orderSquad
 * and cancelSquad charge or refund the owner's resources, the city's population and its dissent. A
 * squad that cannot be ordered now may instead go to the owner's global waiting queue. store
 * writes both queues under one node with children numbered by position, and restore clears the
 * stack before rebuilding them from such a node, binding each restored query back to this city and
 * stack.
 */
#include "StrategicLevel/construction/SLLocalConstructionStack.h"

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/construction/SLChunkFields.h"
#include "StrategicLevel/construction/SLCityBuildings.h"
#include "StrategicLevel/construction/SLConstructionNotices.h"
#include "StrategicLevel/diplomacy/SLCityPolitics.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "app/MsgBoxBridge.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "gamegui/texts/CStringTable.h"

#include <algorithm>

namespace {

// True only when owner is non-null, the players manager exists and the owner's id equals the local
// player's id; squad notices and the squads-done message are limited to that case.
bool isHumanOwner(const SLPlayer* owner)
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    return owner != nullptr && players != nullptr && owner->getId() == players->getMyPlayerId();
}

// Writes nothing for an empty queue; otherwise each query binds into a child named by its index,
// so a queue of three writes children 0, 1 and 2 in queue order, which restoreQueue reads back by
// position.
template <typename Query>
void storeQueue(
    const std::vector<std::unique_ptr<Query>>& queue, const Attr::AttributeHandle& parent, const char* name)
{
    if (queue.empty()) {
        return;
    }
    const Attr::AttributeHandle node = Attr::getOrCreateChild(parent, name, Attr::TYPE_OBJECT);
    for (size_t i = 0; i < queue.size(); ++i) {
        queue[i]->bindAttributes(Attr::getOrCreateChild(node, std::to_string(i), Attr::TYPE_OBJECT), false);
    }
}

// Children named 0 .. n-1 take their slots; anything else is dropped with a
// log line and the queue holds no empty entry.
template <typename Query>
void restoreQueue(std::vector<std::unique_ptr<Query>>& queue, const Attr::AttributeHandle& parent,
    const char* name, SLCity* city, SLBaseLocalConstructionStack* stack)
{
    const Attr::AttributeHandle& node = Attr::findChild(parent, name);
    const size_t count = Attr::childCount(node);
    // Queries are first placed into a fixed array by position so children read in any order end up
    // in saved order; a later child with the same position replaces the earlier one.
    std::vector<std::unique_ptr<Query>> slots(count);
    const std::string cityName = city != nullptr ? city->getName() : std::string();
    for (auto it = Attr::childrenBegin(node); it != Attr::childrenEnd(node); ++it) {
        size_t position = 0;
        if (!SLConstructionSave::parsePosition(it->first, count, position)) {
            logWarning("construction: \"%s\" of \"%s\" holds \"%s\", no position below %zu; it is dropped",
                name, cityName.c_str(), it->first.c_str(), count);
            continue;
        }
        auto query = std::make_unique<Query>();
        if (!query->bindAttributes(it->second, true)) {
            logWarning("construction: query \"%s\" of \"%s\" of \"%s\" did not read; it is dropped",
                it->first.c_str(), name, cityName.c_str());
            continue;
        }
        // Restored queries take their city and stack from the caller, not from the save.
        query->city = city;
        query->stack = stack;
        slots[position] = std::move(query);
    }
    for (auto& query : slots) {
        if (query) {
            queue.push_back(std::move(query));
        }
    }
}

} // namespace

// --- The day -----------------------------------------------------------------

void SLLocalConstructionStack::dailyUpdate()
{
    PROFILE_SCOPE("SLLocalConstructionStack::dailyUpdate");
    // The index advances only when a query stays; after an erase the same index already holds the
    // next query.
    for (size_t i = 0; i < buildingQueries.size();) {
        CSLBuildingQuery* query = buildingQueries[i].get();
        // A query whose dailyUpdate returns false is still in production and stays.
        if (!query->dailyUpdate()) {
            ++i;
            continue;
        }
        query->emptyHook2();
        SLConstructionNotices::onBuildingConstructed(query->BuildingId, city);
        // Take it out first: the bonus script may order or cancel buildings.
        std::unique_ptr<CSLBuildingQuery> done = std::move(buildingQueries[i]);
        buildingQueries.erase(buildingQueries.begin() + static_cast<std::ptrdiff_t>(i));
        city->getBuildings()->completeBuilding(done->BuildingId, true);
    }
    const SLPlayer* owner = city->getPlayer();
    // Computed once before the squad loop, so every squad notice of this day uses the same
    // ownership test.
    const bool human = isHumanOwner(owner);
    for (size_t i = 0; i < squadQueries.size();) {
        CSLSquadQuery* query = squadQueries[i].get();
        // A query with Remained below 1 counts as finished without calling its dailyUpdate; this
        // is how a squad held back for lack of room is retried on later days.
        if (query->Remained < 1 ? false : !query->dailyUpdate()) {
            ++i;
            continue;
        }
        // Marking it done before the room check leaves a held-back squad at Remained 0, so it
        // takes the finished path again next day.
        query->Remained = 0;
        query->Complete = 100;
        SLArmy* army = city->getArmy();
        if (army != nullptr && !army->canAddSquads(1)) {
            // Paid for: it waits, finished, until the garrison has room.
            ++i;
            continue;
        }
        // Whether the squad joined or failed with a warning, the query is removed; only a full
        // garrison keeps it in the queue.
        if (army == nullptr || army->addNewSquad(query->Type) == nullptr) {
            logWarning("construction: a finished squad of \"%s\" could not join the garrison of \"%s\"",
                query->Type.c_str(), city->getName().c_str());
        } else if (human) {
            SLConstructionNotices::onSquadConstructed(query->Type, city->getName());
        }
        squadQueries.erase(squadQueries.begin() + static_cast<std::ptrdiff_t>(i));
        // Fires once the last squad leaves the queue, and only for the local player's city.
        if (squadQueries.empty() && human) {
            onSquadsDone();
        }
    }
}

void SLLocalConstructionStack::onSquadsDone()
{
    // Always plays the sound and posts the game message with a link that selects the city; the
    // message box follows only for a non-AI, non-tutorial player with the gameplay option enabled.
    SLConstructionNotices::playGuiSound("Recruit_infantry");
    const std::string link
        = cityLinkScript(city->getName()) + SLConstructionNotices::selectCityScript(city->getName());
    const SLPlayer* owner = city->getPlayer();
    if (SLMessage* message = postGameMessage(5, "IDS_MSG_OnSquadsDone")) {
        message->addArgument("city", city->getNameW(), link);
        message->setSource(owner != nullptr ? owner->getNationW() : WString());
    }
    if (SLConstructionNotices::isMyPlayerAI() || SLConstructionNotices::isTutorial()
        || !isOptionEnabled("OptionsGameplay_CityLocalStackEmpty_Check")) {
        return;
    }
    showFilledMsgBoxHT(
        1, WString(), "Yes|" + link, "IDS_MSG_OnSquadsDoneMsgBox", u"city|" + city->getNameW());
}

// --- Squads ------------------------------------------------------------------

bool SLLocalConstructionStack::canAffordSquad(const SLSquadParams* params) const
{
    // Compares the owner's resources at (3, 0) and (3, 1) with the squad's industry and science
    // costs, and the population cost with the city's population; a missing owner or params means
    // no.
    const SLPlayer* owner = city->getPlayer();
    if (params == nullptr || owner == nullptr) {
        return false;
    }
    if (owner->getResource(3, 0) < static_cast<float>(owner->getSquadIndustryCost(params))
        || owner->getResource(3, 1) < static_cast<float>(owner->getSquadScienceCost(params))) {
        return false;
    }
    return owner->getSquadPopulationCost(params) <= city->getFactors()->population;
}

bool SLLocalConstructionStack::canOrderSquad(const std::string& type)
{
    SLSquadManager* squads = SLSquadManager::getInstance();
    // All four must hold: a free garrison slot, fewer than kMaxSquadQueries (7) queued squads, an
    // existing squad manager, and affordable costs.
    return city->getFreeGarrisonSlots() >= 1 && squadQueries.size() < kMaxSquadQueries && squads != nullptr
        && canAffordSquad(squads->getSquadParams(type));
}

float SLLocalConstructionStack::dissentOf(const std::string& type) const
{
    SLSquadManager* squads = SLSquadManager::getInstance();
    const SLSquadParams* params = squads != nullptr ? squads->getSquadParams(type) : nullptr;
    // Example: DeltaDissent 2 with production_dissent 0.5 gives 1.0; an unknown type gives 0.
    return params != nullptr
        ? static_cast<float>(params->DeltaDissent) * city->getFactors()->production_dissent
        : 0.0f;
}

bool SLLocalConstructionStack::orderSquad(
    SLBaseLocalConstructionStack* stack, const std::string& type, bool allowWaiting)
{
    SLPlayer* owner = city->getPlayer();
    SLSquadManager* squads = SLSquadManager::getInstance();
    SLSquadParams* params = squads != nullptr ? squads->getSquadParams(type) : nullptr;
    // Without a free slot, an owner or known params, the order is refused outright and nothing
    // goes to the waiting queue.
    if (city->getFreeGarrisonSlots() < 1 || owner == nullptr || params == nullptr) {
        return false;
    }
    const SLGame* level = SLGame::get();
    // Quick unit production turns this order into an instant one by setting the city flag that is
    // tested below.
    if (level != nullptr && level->quickUnitProduction) {
        city->setFlag(SLCITY_INSTANT_SQUAD, true);
    }
    // Costs and build time are computed before the check so a waiting query can carry them.
    const float industry = static_cast<float>(owner->getSquadIndustryCost(params));
    const float science = static_cast<float>(owner->getSquadScienceCost(params));
    const int32_t days = squads->getProductionTime(params, city);
    if (!canOrderSquad(type)) {
        // Instant orders and callers that forbid waiting get false; otherwise the order goes to
        // the owner's global waiting queue under "union" with the full build time, and still
        // returns false because nothing is produced yet.
        if (city->testFlag(SLCITY_INSTANT_SQUAD) || !allowWaiting) {
            return false;
        }
        auto* waiting = static_cast<CSLSquadQuery*>(
            owner->getConstructionStack()->addQuery("union", stack, city, industry, science));
        waiting->notEnoughtRes = false;
        waiting->BuildTime = days;
        waiting->Remained = days;
        waiting->Complete = 0;
        waiting->params = params;
        waiting->Type = type;
        waiting->visibleName = CStringTable::instance().getText("IDS_" + type);
        waiting->visibleIcon = "slbq_bq_icon_war_unit";
        return false;
    }
    // Payment happens only here, once the order will go ahead: industry, science and population
    // are taken before the squad is made or queued.
    owner->addResource(3, 0, -industry);
    owner->addResource(3, 1, -science);
    city->getFactors()->addPopulation(-owner->getSquadPopulationCost(params));
    if (city->testFlag(SLCITY_INSTANT_SQUAD)) {
        SLArmy* army = city->getArmy();
        if (army != nullptr && army->addNewSquad(type) != nullptr && isHumanOwner(owner)) {
            SLConstructionNotices::onSquadConstructed(type, city->getName());
        }
        // The instant flag covers one order and is cleared after use.
        city->setFlag(SLCITY_INSTANT_SQUAD, false);
    } else {
        auto query = std::make_unique<CSLSquadQuery>();
        query->city = city;
        query->notEnoughtRes = false;
        query->BuildTime = days;
        query->Remained = days;
        query->Complete = 0;
        query->params = params;
        query->Type = type;
        query->visibleName = stringToWide(type);
        query->visibleIcon = "slbq_bq_icon_war_unit";
        squadQueries.push_back(std::move(query));
    }
    // The hook and the dissent increase apply to both instant and queued squads.
    SLConstructionNotices::callHook("sl_skills_on_squad_added_to_production", city->getScriptObject());
    SLCityPolitics* politics = city->getPolitics();
    politics->setDissentLevel(politics->getDissentLevel() + dissentOf(type));
    return true;
}

bool SLLocalConstructionStack::cancelSquad(CSLSquadQuery* query)
{
    // Only a query of this city that is still in this city's queue is cancelled; a query waiting
    // in the global queue is not found here.
    if (query == nullptr || query->city != city) {
        return false;
    }
    const auto found = std::find_if(squadQueries.begin(), squadQueries.end(),
        [query](const std::unique_ptr<CSLSquadQuery>& held) { return held.get() == query; });
    if (found == squadQueries.end()) {
        return false;
    }
    SLPlayer* owner = city->getPlayer();
    SLSquadManager* squads = SLSquadManager::getInstance();
    const SLSquadParams* params = squads != nullptr ? squads->getSquadParams(query->Type) : nullptr;
    // The refund is recomputed from the owner's current costs, not from what was charged; with no
    // owner or params nothing is refunded, but the query is still removed.
    if (owner != nullptr && params != nullptr) {
        owner->addResource(3, 0, static_cast<float>(owner->getSquadIndustryCost(params)));
        owner->addResource(3, 1, static_cast<float>(owner->getSquadScienceCost(params)));
        city->getFactors()->addPopulation(owner->getSquadPopulationCost(params));
    }
    // Take back what the order added: the type's dissent times the city's
    // production_dissent, not the type's alone.
    SLCityPolitics* politics = city->getPolitics();
    politics->setDissentLevel(politics->getDissentLevel() - dissentOf(query->Type));
    squadQueries.erase(found);
    return true;
}

// --- Save --------------------------------------------------------------------

void SLLocalConstructionStack::store(const Attr::AttributeHandle& parent) const
{
    // The city name is saved for reference only, since restore keeps the stack with its own city.
    const Attr::AttributeHandle node
        = Attr::getOrCreateChild(parent, "SLLocalConstructionStack", Attr::TYPE_OBJECT);
    SLConstructionSave::setText(node, "City", city != nullptr ? city->getName() : std::string());
    storeQueue(buildingQueries, node, "BuildingsQueries");
    storeQueue(squadQueries, node, "SquadsQueries");
}

bool SLLocalConstructionStack::restore(const Attr::AttributeHandle& parent)
{
    // Clearing first means a save without this node leaves both queues empty and returns false.
    clear();
    const Attr::AttributeHandle& node = Attr::findChild(parent, "SLLocalConstructionStack");
    if (!node) {
        return false;
    }
    const SLCityManager* cities = SLCityManager::getInstance();
    SLCity* named = cities != nullptr ? cities->getCity(SLConstructionSave::text(node, "City")) : nullptr;
    // The stack belongs to its city whatever the save names.
    if (named != nullptr && named != city) {
        logWarning("construction: the stack of \"%s\" names the city \"%s\"; it stays with its own",
            city->getName().c_str(), named->getName().c_str());
    }
    restoreQueue(buildingQueries, node, "BuildingsQueries", city, this);
    restoreQueue(squadQueries, node, "SquadsQueries", city, this);
    return true;
}

void SLLocalConstructionStack::clear()
{
    buildingQueries.clear();
    squadQueries.clear();
}
