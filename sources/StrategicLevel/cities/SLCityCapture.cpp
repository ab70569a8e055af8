// A city's change of owner and what follows from it (nations' city lists,
// diplomacy, the capital, timers, persons, messages, map colours and zone
// history, in a fixed order), the capital's moves and a rebel city's return
// to the neutral nation.
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/cities/SLPersonHooks.h"
#include "StrategicLevel/construction/SLConstructionStacks.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/diplomacy/SLCityPolitics.h"
#include "StrategicLevel/diplomacy/SLDiplomacy.h"
#include "StrategicLevel/diplomacy/SLWorldPolicy.h"
#include "StrategicLevel/game/SLBattles.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/game/SLSelection.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/SLZoneBorders.h"
#include "StrategicLevel/map/SLZoneMap.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "app/MsgBoxBridge.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/script/ScriptManager.h"
#include "gamegui/texts/CStringTable.h"

#include <algorithm>

namespace {

// Calls the Lua global when it exists; a script error is logged.
template <class... Args> void callCityHook(const char* name, const Args&... args)
{
    // The script manager may be absent, as in tests and tools; the hook is then skipped, as it is
    // when the global holds no function.
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        return;
    }
    const LuaPlus::LuaObject hook = scripts->getGlobalFunction(name);
    if (!hook.isFunction()) {
        return;
    }
    const LuaPlus::LuaCallResult result = hook.call(0, args...);
    // A failed call is only logged, and the caller goes on with its own steps.
    if (!result.ok()) {
        logWarning("cities: \"%s\" failed: %s", name, result.error.c_str());
    }
}

// True only while a level exists and is reading a save; setPlayer then takes the quiet path.
bool isLevelRestoring()
{
    const SLGame* level = SLGame::get();
    return level != nullptr && level->restoring;
}

// Uses the level's battle state when it is nonzero, otherwise SLBattles::stateInHand();
// zoneRecordType turns a nonzero result into a Battle record.
int32_t battleManagerState()
{
    const SLGame* level = SLGame::get();
    const SLBattles* battles = level != nullptr ? level->getBattles() : nullptr;
    const int32_t levelState = battles != nullptr ? battles->state : 0;
    return levelState != 0 ? levelState : SLBattles::stateInHand();
}

// The zone history's Type of a change of owner for the reason.
int32_t zoneRecordType(int32_t reason, int32_t oldId, int32_t newId)
{
    // Only reason 6 is split further. Any other reason, e.g. 3 for a rebellion, is stored
    // unchanged as the record type.
    if (reason != SLCity::kCapture) {
        return reason;
    }
    const CRelationsManager* relations = CRelationsManager::getInstance();
    const SLRelation* relation = relations != nullptr ? relations->getRelation(oldId, newId) : nullptr;
    // Without a relations manager or a relation, or between nations that are not opponents, the
    // change counts as an annexation.
    if (relation == nullptr || relation->type != rtOpponents) {
        return SLZoneHistoryRecord::Annexation;
    }
    // Between opponents it is Battle while the battle state is nonzero, Capture otherwise.
    return battleManagerState() != 0 ? SLZoneHistoryRecord::Battle : SLZoneHistoryRecord::Capture;
}

// The owner's budget item for the capital's cost: the computer player's
// item 2, the human nation's item 0.
int32_t capitalBudgetItem(const SLPlayer* owner)
{
    return owner->isAIDriven() || owner->getAI()->hasManualBudget() ? 2 : 0;
}

// A missing Residence row or a missing column gives 0 for that cost.
void residenceCost(float& industry, float& science)
{
    const Attr::AttributeHandle& row
        = Attr::findPath(SLCityManager::gameParams(), "StrategicCityBuildings.Residence");
    industry = static_cast<float>(Attr::getFloatValue(Attr::findChild(row, "industry"), 0.0));
    science = static_cast<float>(Attr::getFloatValue(Attr::findChild(row, "science"), 0.0));
}

} // namespace

// PlayerChangingDay and the rebel timeout both count in this day, so they share one clock.
int32_t SLCity::levelDay() const
{
    const SLGame* level = SLGame::get();
    return level != nullptr ? level->getDayCounter() : m_currentDay;
}

void SLCity::setFortification(std::unique_ptr<SLFortification> fortification)
{
    // The previous fortification, if any, is destroyed by the move assignment.
    m_fortification = std::move(fortification);
}

// This path runs while a save is read. It moves the city between the nations' lists and updates
// Nation, both armies and the colours, but skips diplomacy, the capital, timers, persons, messages
// and history. An id that names no nation leaves Nation empty and the city in no list.
void SLCity::changeOwnerQuietly(int32_t playerId)
{
    if (SLPlayer* old = getPlayer()) {
        old->removeCity(m_id);
    }
    m_playerId = playerId;
    SLPlayer* owner = getPlayer();
    Nation = owner != nullptr ? owner->getNation() : std::string();
    if (owner != nullptr) {
        owner->addCity(m_id);
    }
    if (m_fortification) {
        m_fortification->army->setPlayer(playerId);
    }
    army->setPlayer(playerId);
    updatePlayerColours();
}

void SLCity::setPlayer(int32_t playerId, int32_t reason)
{
    // Setting the same owner again does nothing, so repeated calls post no message and add no
    // history record.
    if (playerId == m_playerId) {
        return;
    }
    SLPlayersManager* players = SLPlayersManager::getInstance();
    // A save being read puts the owners back: nothing was captured.
    if (isLevelRestoring()) {
        changeOwnerQuietly(playerId);
        return;
    }
    SLPlayer* newOwner = players != nullptr ? players->getPlayer(playerId) : nullptr;
    // An unknown nation changes nothing, not even the map flags below.
    if (newOwner == nullptr) {
        logWarning("cities: \"%s\" cannot pass to nation %d, which does not exist; it stays with %d",
            m_id.c_str(), playerId, m_playerId);
        return;
    }
    // Marking the borders and the map dirty makes their next refresh redraw politics and
    // diplomacy.
    if (SLZoneBorders* borders = SLZoneBorders::getInstance()) {
        borders->highlightDirty = true;
    }
    if (CStrategicMap* map = CStrategicMap::getInstance()) {
        map->setFlag(SLMAP_POLITIC_CHANGED | SLMAP_DIPLOMACY_CHANGED, true);
    }
    SLPlayer* old = getPlayer();
    // Rebels and the neutral nation are treated alike here: diplomacy is not told, and the message
    // uses the rebel text.
    const bool byRebels = newOwner->isRebel() || newOwner->isNeutral();
    if (old != nullptr) {
        // A selected city is dropped from the old owner's selection before it changes hands.
        SLSelection* selection = m_selected ? old->getSelection() : nullptr;
        if (selection != nullptr) {
            selection->unselectCity();
        }
        // The old owner's waiting orders for this city would be paid by the new one.
        old->getConstructionStack()->removeCityQueries(this);
        old->removeCity(m_id);
        // Every nation's diplomacy hears of the capture, the old and the new owner included.
        if (!byRebels) {
            for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
                players->getPlayer(id)->getDiplomacy()->onCityCaptured(this, old, newOwner);
            }
        }
        // This must run while m_playerId is still the old owner's. migrateCapitalTo accepts only a
        // capital of the same owner, and migrateCapitalOnCapture pays the old owner.
        migrateCapitalOnCapture();
        // The timer rules are judged against the capturer, who is not yet the owner.
        removeTimersOnCapture(playerId);
        // Persons are told the city is going out while the old owner still holds it; the entering
        // notice follows after the switch.
        notifyPersonsGoingOut();
        // Posted only when there was an earlier owner. If no message object is returned, no
        // arguments are added.
        if (SLMessage* message
            = postGameMessage(6, byRebels ? "IDS_MSG_OnCityCaptureByRebel" : "IDS_MSG_OnCityCapture")) {
            message->addArgument("nation", newOwner->getNationW(), std::string());
            message->addArgument("city", m_nameW, cityLinkScript(m_id));
            message->setSource(newOwner->getNationW());
        }
    }
    // The old id is kept for the zone history record.
    const int32_t oldId = m_playerId;
    Nation = newOwner->getNation();
    m_playerId = playerId;
    // convertRebelToNeutral measures the rebel time from this day.
    PlayerChangingDay = levelDay();
    if (m_fortification) {
        m_fortification->army->setPlayer(playerId);
    }
    // OldPlayerId and GameState are cleared only when the city leaves rebel hands; a rebel owner
    // keeps them.
    if (!newOwner->isRebel()) {
        OldPlayerId = -1;
        GameState = 0;
    }
    newOwner->addCity(m_id);
    updatePlayerColours();
    army->setPlayer(m_playerId);
    // Auto building is on for every owner except the human player's nation.
    IsAutoBuilding = playerId != players->getMyPlayerId();
    if (!newOwner->isRebel()) {
        const CRelationsManager* relations = CRelationsManager::getInstance();
        // Every other nation cancels its attacks on the new owner unless it is the old owner or an
        // opponent of the new owner. For example, if A loses a city to B and C is allied with B, C
        // cancels its attacks on B while A keeps its own. All these nations, A included, then hear
        // onCityCaptured.
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            SLPlayer* nation = players->getPlayer(id);
            if (nation == newOwner) {
                continue;
            }
            const SLRelation* relation
                = relations != nullptr ? relations->getRelation(id, playerId) : nullptr;
            if (nation != old && (relation == nullptr || relation->type != rtOpponents)) {
                nation->cancelAttacksOn(playerId);
            }
            nation->onCityCaptured(playerId, this, nullptr);
        }
        newOwner->processCaptives();
    }
    // Only the new owner's own agent is removed; agents of other nations stay.
    removeAgent(m_playerId);
    notifyPersonsEntering();
    // The skill scripts hear of the capture after the persons' entering notices.
    callCityHook("sl_skills_on_city_captured", m_scriptObject);
    SLZoneMap* zones = SLZoneMap::getInstance();
    // History is recorded only for a change from an earlier owner, and not for a rebellion with
    // its army (reason 5).
    if (old != nullptr && reason != kRebellionWithArmy && zones != nullptr) {
        SLZoneHistoryRecord record;
        if (const SLGame* level = SLGame::get()) {
            // Without a level the record keeps its default date.
            record.date = level->getDate();
        }
        record.type = zoneRecordType(reason, oldId, playerId);
        record.winnerPlayerId = playerId;
        record.loserPlayerId = oldId;
        zones->addZoneHistoryRecord(ZoneId, record);
    }
}

void SLCity::updatePlayerColours()
{
    // The colours are redrawn only for a city with a zone.
    PROFILE_SCOPE("SLCity::updatePlayerColours");
    // The zone's colour follows its owner at the borders' next refresh.
    SLZoneBorders* borders = SLZoneBorders::getInstance();
    if (borders != nullptr && !ZoneId.empty()) {
        borders->highlightDirty = true;
        borders->updateZoneBorders(this);
    }
    // Before the city has started, world access is not recalculated.
    if (m_started) {
        if (SLWorldPolicy* policy = SLWorldPolicy::getInstance()) {
            policy->recalcAccess();
        }
    }
}

void SLCity::notifyPersons(const char* hookName)
{
    const SLPersonManager* persons = SLPersonManager::getInstance();
    const SLPersonHooks& hooks = SLPersonHooks::get();
    // If the person manager or either hook is missing, nobody is told. Each person in the game is
    // told once per profession whose radius holds the city, so two such professions give two
    // calls.
    if (persons == nullptr || hooks.professions == nullptr || hooks.isCityInRadius == nullptr) {
        return;
    }
    for (const auto& person : persons->getAll()) {
        if (!isPersonInGame(person.get())) {
            continue;
        }
        std::vector<std::string> professions;
        hooks.professions(person.get(), professions);
        for (const std::string& profession : professions) {
            if (hooks.isCityInRadius(person.get(), this, profession)) {
                callCityHook(hookName, personScriptObject(person.get()), m_scriptObject, profession);
            }
        }
    }
}

void SLCity::notifyPersonsGoingOut()
{
    notifyPersons("sl_skills_on_city_going_out_from_radius");
}

void SLCity::notifyPersonsEntering()
{
    notifyPersons("sl_skills_on_city_entry_in_radius");
}

// --- Capital -------------------------------------------------------------------

bool SLCity::migrateCapitalTo(SLCity* capital)
{
    // A city without a Residence, or a target held by another owner, fails. A null target only
    // removes the Residence.
    if (!hasResidence() || (capital != nullptr && capital->getPlayerId() != m_playerId)) {
        return false;
    }
    m_buildings->removeBuilding("Residence");
    if (capital != nullptr) {
        // Ordered, paid and built at once by the new capital's stack.
        capital->getConstructionStack()->orderBuilding("Residence");
        if (SLPlayer* owner = getPlayer()) {
            owner->getConstructionStack()->processWaitingQueue();
        }
    }
    return true;
}

void SLCity::migrateCapitalOnCapture()
{
    if (!hasResidence()) {
        return;
    }
    SLPlayer* owner = getPlayer();
    if (owner == nullptr) {
        return;
    }
    // Picks the owner's most populous other city. Populations are truncated to integers and must
    // exceed 0, and a tie keeps the first city listed, so populations of 1200.7 and 1200.2 both
    // count as 1200.
    std::vector<SLCity*> cities;
    owner->getCities(cities);
    SLCity* best = nullptr;
    int32_t largest = 0;
    for (SLCity* city : cities) {
        const auto population = static_cast<int32_t>(city->getFactors()->population);
        if (city != this && population > largest) {
            best = city;
            largest = population;
        }
    }
    // The Residence cost is credited before the move and taken back if the move fails. For
    // example, with industry 500 the owner gets +500 and the new capital's order pays 500, a net
    // 0; on failure it is +500 then −500.
    float industry = 0.0f;
    float science = 0.0f;
    residenceCost(industry, science);
    const int32_t item = capitalBudgetItem(owner);
    owner->addResource(item, 0, industry);
    owner->addResource(item, 1, science);
    // With no other city, best is null: the Residence is removed, nothing is ordered, and the
    // credit stays with the owner.
    if (!migrateCapitalTo(best)) {
        owner->addResource(item, 0, -industry);
        owner->addResource(item, 1, -science);
    }
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // The box is shown only when a new capital was found and its owner is the human player not
    // under computer control.
    if (best != nullptr && owner->isMyPlayer() && players != nullptr && !players->isMyPlayerAIEnabled()) {
        showFilledMsgBoxHT(0, CStringTable::instance().getText("IDS_TITLE_CapitalMigration"), std::string(),
            "IDS_MSG_OnAutoCapitalMigration", u"newCapital|" + best->getNameW());
    }
}

void SLCity::convertRebelToNeutral()
{
    PROFILE_SCOPE("SLCity::convertRebelToNeutral");
    const SLPlayer* owner = getPlayer();
    SLPlayersManager* players = SLPlayersManager::getInstance();
    if (owner == nullptr || players == nullptr) {
        return;
    }
    // For example, an owner change on day 100 with a duration of 360 and a MonthRndShift of 12
    // makes the city neutral from day 472 on.
    const int32_t days = levelDay() - PlayerChangingDay;
    const int32_t duration = cv_ai_slRebelToNeutralCityDuration != nullptr
        ? cv_ai_slRebelToNeutralCityDuration->intValue()
        : 360;
    if (days < duration + owner->MonthRndShift) {
        return;
    }
    SLPlayer* neutral = players->getPlayerByNation("Neutral");
    if (neutral == nullptr) {
        logWarning(
            "cities: rebel \"%s\" cannot fall back to \"Neutral\": there is no such nation", m_id.c_str());
        return;
    }
    // The neutral nation is marked alive before it takes the city.
    neutral->IsAlive = true;
    // Reason 0 is stored as the zone history type unchanged.
    setPlayer(neutral->getId(), kRebelToNeutral);
    // Dissent drops to a quarter, e.g. from 80 to 20.
    m_politics->setDissentLevel(m_politics->getDissentLevel() * 0.25f);
    if (!players->isMyPlayerAIEnabled()) {
        showFilledMsgBoxHT(-1, WString(), std::string(), "IDS_MSG_OnRebelToNeutralCity", u"city|" + m_nameW);
    }
    if (SLMessage* message = postGameMessage(8, "IDS_MSG_OnRebelToNeutralCityForLog")) {
        message->addArgument("city", m_nameW, cityLinkScript(m_id));
    }
}
