// A city's rebellion: the weekly check at the last dissent stage, the start
// (the city passes to "Rebel", part of its garrison may defect and fight for
// the former owner at once, rebel squads appear) and the end when the city
// is taken back.
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityLinks.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "StrategicLevel/diplomacy/SLCityPolitics.h"
#include "StrategicLevel/game/SLBattles.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/map/SLZoneMap.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/math/RandomTables.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/script/ScriptManager.h"
#include "gamegui/MsgBox.h"
#include "gamegui/texts/CStringTable.h"

#include <algorithm>

namespace {

constexpr int32_t kAnarchismFaction = 5;
constexpr int32_t kRebellionStage = 4;

// News is posted only when postGameMessage returns a message; the city argument carries its wide
// name and a link script, and a source nation is added only for a known player.
void postRebellionNews(const char* key, const SLCity& city, const SLPlayer* source)
{
    if (SLMessage* message = postGameMessage(6, key)) {
        message->addArgument("city", city.getNameW(), cityLinkScript(city.getName()));
        if (source != nullptr) {
            message->setSource(source->getNationW());
        }
    }
}

} // namespace

void SLCity::addRebellionFactors(float sign)
{
    // Slots 0, 1 and 2 of cv_sl_RebellionFactors go to industry, education and production speed;
    // startRebellion passes -1 and stopRebellion 1, so with slot 0 at 0.1 an industry bonus of 0.5
    // drops to 0.4 and stop adds the 0.1 back.
    const CVar* factors = cv_sl_RebellionFactors;
    m_factors->bonus_industry += sign * factors->floatValue(0);
    m_factors->bonus_education += sign * factors->floatValue(1);
    m_factors->production_speed += sign * factors->floatValue(2);
}

void SLCity::updateRebellion()
{
    PROFILE_SCOPE("SLCity::updateRebellion");
    const SLPlayer* owner = getPlayer();
    // GameState 1 is what startRebellion sets, so a city already in rebellion is not checked
    // again.
    if (owner == nullptr || owner->isRebel() || GameState == 1) {
        return;
    }
    if (m_politics->getDissentStage(owner->getPoliticSystem()->getCurrentPolitics()) != kRebellionStage) {
        return;
    }
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // Cities of other players, a human player under AI control, or a switched-off rebellion check
    // rebel at once with their army; only the human player is asked through the message box.
    if (!owner->isMyPlayer() || (players != nullptr && players->isMyPlayerAIEnabled())
        || !isOptionEnabled("OptionsGameplay_Rebellions_Check")) {
        startRebellion(true);
        return;
    }
    const WString text = m_nameW + u"\n" + CStringTable::instance().getText("IDS_StartRebellionMsg");
    MsgBox::show(1, text, rebellionQuestionActions(m_id), "IDS_PROCEED", "IDS_CLOSE", std::string());
}

void SLCity::startRebellion(bool withArmy)
{
    SLPlayersManager* players = SLPlayersManager::getInstance();
    SLPlayer* rebel = players != nullptr ? players->getPlayerByNation("Rebel") : nullptr;
    if (rebel == nullptr) {
        logWarning("cities: \"%s\" cannot rebel: there is no \"Rebel\" nation", m_id.c_str());
        return;
    }
    if (rebel->getId() == m_playerId) {
        return;
    }
    // Posted before the owner changes, so getPlayer still gives the former owner as the source.
    postRebellionNews("IDS_MSG_StartRebellion", *this, getPlayer());
    // The former owner is kept for the defectors' side, the rebel squads' nation and the return in
    // stopRebellion.
    OldPlayerId = m_playerId;
    GameState = 1;
    setPlayer(rebel->getId(), withArmy ? kRebellionWithArmy : kRebellion);
    addRebellionFactors(-1.0f);
    // The whole neutral share moves to faction kAnarchismFaction: with 30 neutral, that faction
    // gains 30 and neutral drops to 0; dissent then falls by 20, say from 85 to 65.
    const float neutralShare = m_politics->getFactionPercent(0);
    m_politics->addFactionPercent(kAnarchismFaction, neutralShare);
    m_politics->addFactionPercent(0, -neutralShare);
    m_politics->setDissentLevel(m_politics->getDissentLevel() - 20.0f);
    if (withArmy) {
        takeSidesInRebellion();
    }
    // Rebel squads come only while the rebels still hold the city after setPlayer and the
    // defectors' battle.
    if (m_playerId == rebel->getId()) {
        addRebelSquads();
    }
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    const LuaPlus::LuaObject hook = scripts != nullptr
        ? scripts->getGlobalFunction("sl_special_political_on_rebellion")
        : LuaPlus::LuaObject();
    // The script hook is optional; a failed call is only logged and the rebellion stands.
    if (hook.isFunction()) {
        const LuaPlus::LuaCallResult result = hook.call(0, m_scriptObject);
        if (!result.ok()) {
            logWarning("cities: \"sl_special_political_on_rebellion\" for \"%s\" failed: %s", m_id.c_str(),
                result.error.c_str());
        }
    }
}

int32_t SLCity::rebellionDefectors(float draw, int32_t squads)
{
    // A draw of 0 gives 20% of the squads and a draw of 1 gives 80%, truncated: draw 0.5 with 10
    // squads gives 5, draw 0 with 3 squads gives 0.
    return static_cast<int32_t>((draw * 0.6f + 0.2f) * static_cast<float>(squads));
}

void SLCity::takeSidesInRebellion()
{
    const int32_t squads = army->getCount();
    const int32_t defectors = rebellionDefectors(frand(), squads);
    // No defectors means no battle; the zone history just records a rebel capture with no winner
    // or loser, dated when a level exists.
    if (defectors <= 0) {
        if (SLZoneMap* zones = SLZoneMap::getInstance()) {
            SLZoneHistoryRecord record;
            if (const SLGame* level = SLGame::get()) {
                record.date = level->getDate();
            }
            record.type = SLZoneHistoryRecord::RebelCapture;
            record.winnerPlayerId = -1;
            record.loserPlayerId = -1;
            zones->addZoneHistoryRecord(ZoneId, record);
        }
        return;
    }
    // The loyalists: a person of no table row who leads them for one battle.
    SLPerson loyalists(-1, Attr::AttributeHandle());
    loyalists.setPlayerId(OldPlayerId);
    SLArmy* loyal = loyalists.createArmy();
    std::vector<SLSquad*> garrison = army->getSquads();
    int32_t moved = 0;
    size_t at = 0;
    // Each squad is asked in turn until enough have gone over; a random
    // table that never says yes would ask for ever, so the asking is capped.
    const size_t cap = garrison.size() * 65536;
    // at wraps to the first squad; a draw below 0.5 skips the squad, otherwise it moves to the
    // loyal army and erasing it leaves at on the next one. A squad the loyal army refuses goes
    // back and the asking stops short.
    for (size_t visit = 0; moved < defectors && !garrison.empty() && visit < cap; ++visit) {
        if (at >= garrison.size()) {
            at = 0;
        }
        if (frand() < 0.5f) {
            ++at;
            continue;
        }
        SLSquad* squad = garrison[at];
        army->getSquadLists().remove(squad);
        if (!loyal->addSquad(squad)) {
            army->addSquad(squad);
            break;
        }
        garrison.erase(garrison.begin() + static_cast<std::ptrdiff_t>(at));
        ++moved;
    }
    if (SLBattles* battles = SLBattles::current()) {
        // The defectors attack the city at once in an automatic battle, on the former owner's
        // side.
        battles->attackCity(this, &loyalists, SLBattles::kAutomatic);
    }
}

void SLCity::addRebelSquads()
{
    // Without the console variable no squads are added.
    const int32_t count
        = cv_sl_squadsCountToAddOnRebellion != nullptr ? cv_sl_squadsCountToAddOnRebellion->intValue() : 0;
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const SLPlayer* former = players != nullptr ? players->getPlayer(OldPlayerId) : nullptr;
    // The new squads take the former owner's nation, or an empty one when that player is unknown.
    const std::string nation = former != nullptr ? former->getNation() : std::string();
    for (int32_t i = 0; i < count; ++i) {
        army->addNewSquadOfSLType("soldier", nation);
    }
}

void SLCity::stopRebellion(SLPerson* person)
{
    if (person == nullptr) {
        return;
    }
    addRebellionFactors(1.0f);
    GameState = 0;
    // Id -1 marks the loyalists made by takeSidesInRebellion: the city goes back to OldPlayerId
    // and their squads rejoin the garrison; any other taker gets the city for its own player.
    const bool loyalists = person->getId() == -1;
    setPlayer(loyalists ? OldPlayerId : person->getPlayerId(), kRebellionWithArmy);
    if (loyalists && person->getArmy() != nullptr) {
        // The squads are copied first because each is taken out of the list being walked.
        const std::vector<SLSquad*> squads = person->getArmy()->getSquads();
        for (SLSquad* squad : squads) {
            person->getArmy()->getSquadLists().remove(squad);
            if (!army->addSquad(squad)) {
                // No room: the squad stays with the loyalists' army and goes with it.
                person->getArmy()->getSquadLists().add(squad);
            }
        }
    }
    postRebellionNews("IDS_MSG_StopRebellion", *this, getPlayer());
}
