/*
 * Builds the strategic game's nations from the campaign's "Players" node of a game-parameter tree
 * and keeps them in a list whose index is each nation's id. It registers each id with the
 * relations manager and exposes the nations to scripts. Callers then drive the nations through
 * initPlayers, update and dailyUpdate. dailyUpdate gives at most one nation its daily work per
 * call, and store and restore carry the human player's id, the round-robin cursor and each
 * nation's last updated day through a save.
 */
#include "StrategicLevel/actors/SLPlayersManager.h"

#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/diplomacy/SLDiplomacy.h"
#include "StrategicLevel/game/SLScriptClasses.h"
#include "StrategicLevel/map/ScriptValues.h"
#include "app/CTorvane.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/script/ScriptFunctions.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"

#include <algorithm>

namespace {

Attr::AttributeHandle applicationGameParams()
{
    // Without an application instance the manager is built from the null attribute, so build finds
    // no campaign node, logs nothing and leaves the list empty.
    const CTorvane* app = CTorvane::getInstance();
    return app != nullptr ? app->gameParams : Attr::nullAttribute();
}

} // namespace

SLPlayersManager::SLPlayersManager(const std::string& campaign)
    : SLPlayersManager(campaign, applicationGameParams())
{
}

SLPlayersManager::SLPlayersManager(const std::string& campaign, const Attr::AttributeHandle& gameParams)
    : QCC::FlagObject<uint8_t>(0)
    , m_campaign(campaign)
{
    // Without a script manager no script class is made, and createScriptObject then answers with
    // an empty LuaObject instead of a table.
    if (ScriptMgr::ScriptManager::getInstance() != nullptr) {
        m_scriptClass = SLScriptClasses::make(SLScriptClasses::makers().player);
    }
    build(gameParams);
}

SLPlayersManager::~SLPlayersManager()
{
    // Nations go before the script class whose tables stand for them.
    m_players.clear();
}

Attr::AttributeHandle SLPlayersManager::gameParams()
{
    const SLPlayersManager* manager = getInstance();
    // A manager built from a null tree defers to the cities' game parameters, as it does when no
    // manager exists.
    if (manager != nullptr && manager->m_gameParams) {
        return manager->m_gameParams;
    }
    return SLCityManager::gameParams();
}

void SLPlayersManager::build(const Attr::AttributeHandle& gameParams)
{
    m_gameParams = gameParams;
    // The node name is "Players" joined to the campaign suffix, e.g. "PlayersCampaignDefault" for
    // the default campaign.
    const Attr::AttributeHandle& campaign = Attr::findChild(gameParams, "Players" + m_campaign);
    if (!campaign) {
        // A null tree returns silently; only a real tree that lacks the campaign's node is logged.
        // Either way no script functions are registered.
        if (gameParams) {
            logWarning("SLPlayersManager: the game parameters hold no \"Players%s\"; the game has no nations",
                m_campaign.c_str());
        }
        return;
    }
    m_players.reserve(Attr::childCount(campaign));
    CRelationsManager* relations = CRelationsManager::getInstance();
    for (auto child = Attr::childrenBegin(campaign); child != Attr::childrenEnd(campaign); ++child) {
        // Taking the count before push_back makes each id equal to the nation's index in
        // m_players, which getPlayerAt relies on.
        const int32_t id = getPlayersCount();
        m_players.push_back(std::make_unique<SLPlayer>(id, child->second));
        if (relations != nullptr) {
            relations->addPlayer(id);
        }
    }
    // Initial relations load only after every nation id has been passed to addPlayer.
    if (relations != nullptr) {
        relations->loadInitialRelations(Attr::findChild(gameParams, "Relations" + m_campaign),
            Attr::findChild(gameParams, "NotFormalRelations_" + m_campaign));
    }
    registerScriptFunctions();
}

void SLPlayersManager::registerScriptFunctions()
{
    if (ScriptMgr::ScriptManager::getInstance() == nullptr) {
        return;
    }
    // The functions are bound to this instance, so the set lives exactly as long as the manager.
    m_scriptFunctions = std::make_unique<ScriptMgr::ScriptFunctionSet>();
    ScriptMgr::ScriptFunctionSet& set = *m_scriptFunctions;
    set.registerFunction("sl_get_player_by_nation", this, &SLPlayersManager::scriptGetPlayerByNation);
    set.registerFunction("sl_get_players_by_nation", this, &SLPlayersManager::scriptGetPlayersByNation);
    set.registerFunction("sl_get_players", this, &SLPlayersManager::scriptGetPlayers);
    set.registerFunction("sl_get_player", this, &SLPlayersManager::scriptGetPlayer);
    set.registerFunction("sl_is_my_player_ai_enabled", this, &SLPlayersManager::scriptIsMyPlayerAIEnabled);
    set.registerFunction("sl_set_my_player_ai_enabled", this, &SLPlayersManager::scriptSetMyPlayerAIEnabled);
    set.registerFunction("sl_get_my_player_id", this, &SLPlayersManager::scriptGetMyPlayerId);
    set.registerFunction("sl_get_player_id", this, &SLPlayersManager::scriptGetPlayerId);
    set.registerFunction("sl_make_all_players_dead", this, &SLPlayersManager::scriptMakeAllPlayersDead);
}

SLPlayer* SLPlayersManager::addPlayer(const std::string& nation)
{
    const int32_t id = getPlayersCount();
    m_players.push_back(std::make_unique<SLPlayer>(id, nation));
    if (CRelationsManager* relations = CRelationsManager::getInstance()) {
        relations->addPlayer(id);
    }
    // While the list is empty, dailyUpdate will fill it with zeros at its first call. Once filled,
    // appending 0 keeps it the same length as m_players, so the new nation counts as behind any
    // positive day.
    if (!m_lastDailyUpdates.empty()) {
        m_lastDailyUpdates.push_back(0);
    }
    return m_players.back().get();
}

SLPlayer* SLPlayersManager::getPlayerAt(int32_t id) const
{
    // Covers -1 from getPlayerIdByNation and an unset m_myPlayerId, both giving null.
    if (id < 0 || id >= getPlayersCount()) {
        return nullptr;
    }
    return m_players[static_cast<size_t>(id)].get();
}

bool SLPlayersManager::setMyPlayerId(int32_t id)
{
    if (id < 0 || id >= getPlayersCount()) {
        return false;
    }
    m_myPlayerId = id;
    if (const SLCityManager* cities = SLCityManager::getInstance()) {
        for (const auto& city : cities->getCities()) {
            // The new human nation's cities stop building by themselves, and every other city
            // builds automatically. With id 2, a city of nation 2 gets false and a city of nation
            // 0 gets true.
            city->IsAutoBuilding = city->getPlayerId() != id;
        }
    }
    return true;
}

int32_t SLPlayersManager::getPlayerIdByNation(const std::string& nation) const
{
    // A linear scan that returns the first exact match, so a duplicate nation name resolves to the
    // lower id.
    for (const auto& player : m_players) {
        if (player->getNation() == nation) {
            return player->getId();
        }
    }
    return -1;
}

SLPlayer* SLPlayersManager::getPlayerByNation(const std::string& nation) const
{
    return getPlayerAt(getPlayerIdByNation(nation));
}

WString SLPlayersManager::getPlayersNames(const std::vector<int32_t>& ids) const
{
    WString names;
    for (size_t i = 0; i < ids.size(); ++i) {
        const SLPlayer* player = getPlayerAt(ids[i]);
        // The separator depends on position rather than on a found nation, so ids {0, 9, 1} with
        // only two nations give "A, , B".
        if (i > 0) {
            names += u", ";
        }
        if (player != nullptr) {
            names += player->getNationW();
        }
    }
    return names;
}

void SLPlayersManager::dailyUpdate(int32_t dayCount)
{
    PROFILE_SCOPE("SLPlayersManager::dailyUpdate");
    if (m_players.empty()) {
        return;
    }
    if (m_lastDailyUpdates.empty()) {
        // The first call after a fresh start marks every nation as last updated on day 0.
        m_lastDailyUpdates.assign(m_players.size(), 0);
    } else if (m_lastDailyUpdates.size() != m_players.size()) {
        // A save of another campaign: nations it does not know start today.
        logWarning("SLPlayersManager: \"LastDailyUpdates\" holds %zu days for %zu nations; resized",
            m_lastDailyUpdates.size(), m_players.size());
        m_lastDailyUpdates.resize(m_players.size(), dayCount);
    }
    // A cursor restored from a save with more nations than this campaign restarts at nation 0.
    if (m_currentPlayerId < 0 || m_currentPlayerId >= getPlayersCount()) {
        m_currentPlayerId = 0;
    }
    const size_t current = static_cast<size_t>(m_currentPlayerId);
    // A nation already updated for this day stops the round, and the cursor stays put. With three
    // nations at day 5, calls update nations 0, 1 and 2 in turn, then nation 0 blocks further
    // calls until day 6.
    if (m_lastDailyUpdates[current] >= dayCount) {
        return;
    }
    m_lastDailyUpdates[current] = dayCount;
    m_players[current]->dailyUpdate(dayCount);
    // Advances the cursor only after an actual update, wrapping from the last id back to 0.
    m_currentPlayerId = m_currentPlayerId + 1 < getPlayersCount() ? m_currentPlayerId + 1 : 0;
}

void SLPlayersManager::update()
{
    PROFILE_SCOPE("SLPlayersManager::update");
    for (const auto& player : m_players) {
        player->update();
    }
}

void SLPlayersManager::initPlayers(bool restoring)
{
    for (const auto& player : m_players) {
        // The started flag makes repeated calls skip nations already initialised, including those
        // added later by addPlayer.
        if (player->started) {
            continue;
        }
        if (!restoring) {
            // Skipped when restoring, so a loaded game does not apply the political bonus a second
            // time.
            player->getPoliticSystem()->applyPoliticalBonus();
        }
        // Each diplomacy table is sized to the nation count at the moment of this call.
        player->getDiplomacy()->resizeNationTable(m_players.size());
        player->updateRating();
        player->started = true;
    }
}

void SLPlayersManager::makeAllPlayersDead(bool exceptMyPlayer)
{
    for (const auto& player : m_players) {
        // Dead nations are skipped so makeDead runs at most once per nation. When exceptMyPlayer
        // is set, the human nation is skipped as well.
        if (!player->IsAlive || (exceptMyPlayer && player->getId() == m_myPlayerId)) {
            continue;
        }
        // IsAlive is cleared before makeDead is called.
        player->IsAlive = false;
        player->makeDead();
    }
}

void SLPlayersManager::bindAttributes(bool loading, const Attr::AttributeHandle& node)
{
    Attr::bindMember(node, "MyPlayerId", m_myPlayerId, loading);
    // Each value's node is detached right after binding, on both store and load.
    Attr::findChild(node, "MyPlayerId")->detach();
    Attr::bindMember(node, "CurrentPlayerId", m_currentPlayerId, loading);
    Attr::findChild(node, "CurrentPlayerId")->detach();
}

void SLPlayersManager::store(const Attr::AttributeHandle& parent)
{
    const Attr::AttributeHandle node = Attr::getOrCreateChild(parent, "SLPlayersManager", Attr::TYPE_OBJECT);
    bindAttributes(false, node);
    for (const auto& player : m_players) {
        player->store(node);
    }
    // Days are written as space-separated integers, e.g. [3, 4, 4] becomes "3 4 4".
    Attr::getOrCreateChild(node, "LastDailyUpdates", Attr::TYPE_STRING)
        ->setValueString(intsToString(m_lastDailyUpdates, " "));
}

bool SLPlayersManager::restore(const Attr::AttributeHandle& parent)
{
    const Attr::AttributeHandle& node = Attr::findChild(parent, "SLPlayersManager");
    if (!node) {
        logWarning("SLPlayersManager: the save holds no \"SLPlayersManager\"");
        return false;
    }
    bindAttributes(true, node);
    // Restore only fills nations that already exist; it creates none, so the campaign must build
    // the same list first.
    for (const auto& player : m_players) {
        player->restore(node);
    }
    const std::string days = Attr::getStringValue(Attr::findChild(node, "LastDailyUpdates"), std::string());
    // A save without days keeps the current list. A list of the wrong length is reconciled by
    // dailyUpdate on its next call.
    if (!days.empty()) {
        m_lastDailyUpdates.clear();
        stringToInts(days, " ", m_lastDailyUpdates);
    }
    return true;
}

LuaPlus::LuaObject SLPlayersManager::createScriptObject(SLPlayer* player) const
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        return LuaPlus::LuaObject();
    }
    // A null player or a missing script class gives the script manager's nil rather than an empty
    // object.
    if (player == nullptr || !m_scriptClass) {
        return scripts->newNil();
    }
    return m_scriptClass->createScriptObject(player);
}

// --- Script functions ------------------------------------------------------

LuaPlus::LuaObject SLPlayersManager::scriptGetPlayerByNation(std::string nation)
{
    return createScriptObject(getPlayerByNation(nation));
}

LuaPlus::LuaObject SLPlayersManager::scriptGetPlayersByNation(std::string nations)
{
    LuaPlus::LuaObject table = ScriptMgr::ScriptManager::getInstance()->newTable();
    if (nations.empty()) {
        return table;
    }
    // split drops empty pieces, so they take no position.
    const std::vector<std::string> names = split(nations, "|");
    // Table keys are positions in the split list starting at 0, and unknown nations leave gaps:
    // "A|X|B" with X unknown fills keys 0 and 2 only.
    for (size_t i = 0; i < names.size(); ++i) {
        if (SLPlayer* player = getPlayerByNation(names[i])) {
            table.setObject(static_cast<int>(i), createScriptObject(player));
        }
    }
    return table;
}

LuaPlus::LuaObject SLPlayersManager::scriptGetPlayers()
{
    LuaPlus::LuaObject table = ScriptMgr::ScriptManager::getInstance()->newTable();
    for (const auto& player : m_players) {
        // Keys are the nation ids, so the table starts at key 0.
        table.setObject(player->getId(), createScriptObject(player.get()));
    }
    return table;
}

LuaPlus::LuaObject SLPlayersManager::scriptGetPlayer(int id)
{
    return createScriptObject(getPlayerAt(id));
}

bool SLPlayersManager::scriptIsMyPlayerAIEnabled()
{
    return isMyPlayerAIEnabled();
}

void SLPlayersManager::scriptSetMyPlayerAIEnabled(bool on)
{
    // SLPM_AUTOTEST is the same bit, so this also switches the automatic-test behaviour.
    setFlag(SLPM_MY_PLAYER_AI, on);
}

int SLPlayersManager::scriptGetMyPlayerId()
{
    return m_myPlayerId;
}

int SLPlayersManager::scriptGetPlayerId(std::string nation)
{
    return getPlayerIdByNation(nation);
}

void SLPlayersManager::scriptMakeAllPlayersDead(bool exceptMyPlayer)
{
    makeAllPlayersDead(exceptMyPlayer);
}

bool isPersonFree(const SLPerson* person)
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    if (person == nullptr || players == nullptr) {
        return true;
    }
    // getPlayer cannot return null here because every id in this loop is in range. A person whose
    // player id matches no nation is checked against every nation.
    for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
        const SLPlayer* player = players->getPlayer(id);
        if (id == person->getPlayerId()) {
            continue;
        }
        const std::vector<int32_t>& held = player->personIds;
        if (std::find(held.begin(), held.end(), person->getId()) != held.end()) {
            return false;
        }
    }
    return true;
}
