// SLPlayersManager: every nation of the strategic game, by id (the index in
// its list), built once from the campaign's node "Players" + suffix of the
// game parameters in the node's child order (by name). It knows the human
// player's nation (MyPlayerId) and whether that nation is handed to its AI
// (flag bit 0x01), spreads the nations' daily work over the steps (at most
// one nation's daily update per step, round robin, for a nation behind the
// day counter), and registers the "sl_get_player" family of script
// functions. Owned by the strategic level; main thread only.
#pragma once

#include "StrategicLevel/actors/SLPlayer.h"
#include "foundation/FlagObject.h"
#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "foundation/script/ScriptClass.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ScriptMgr {
class ScriptFunctionSet;
}

// Bits of the players manager's flag byte (not saved).
enum : uint8_t {
    // The human player's nation is run by its AI; no historic and bonus
    // events run on a new day (the automatic tests use it).
    SLPM_MY_PLAYER_AI = 0x1,
    SLPM_AUTOTEST = SLPM_MY_PLAYER_AI,
    SLPM_BATTLE_TEST_A = 0x4,
    SLPM_BATTLE_TEST_B = 0x10,
};

class SLPlayersManager : public QCC::Singleton<SLPlayersManager>, public QCC::FlagObject<uint8_t> {
public:
    // From the application's game parameters (none without an application).
    explicit SLPlayersManager(const std::string& campaign = "CampaignDefault");
    // From the given game-parameter tree (its children are the tables). A
    // tree without the campaign's node gives no nations and no script
    // functions, with a log line.
    SLPlayersManager(const std::string& campaign, const Attr::AttributeHandle& gameParams);
    ~SLPlayersManager() override;

    // A new nation of that name with no campaign values, after the
    // campaign's (tests and tools); its id is its index.
    SLPlayer* addPlayer(const std::string& nation);

    // Null when the id is negative or not below the number of nations.
    SLPlayer* getPlayerAt(int32_t id) const;
    SLPlayer* getPlayer(int32_t id) const { return getPlayerAt(id); }
    SLPlayer* getMyPlayer() const { return getPlayerAt(m_myPlayerId); }
    int32_t getPlayersCount() const { return static_cast<int32_t>(m_players.size()); }
    int32_t getMyPlayerId() const { return m_myPlayerId; }
    // False, nothing changed, for an id out of range; else the cities of
    // the other nations build by themselves.
    bool setMyPlayerId(int32_t id);
    bool isMyPlayerAIEnabled() const { return testFlag(SLPM_MY_PLAYER_AI); }
    // The first nation of exactly that name, -1 when none.
    int32_t getPlayerIdByNation(const std::string& nation) const;
    SLPlayer* getPlayerByNation(const std::string& nation) const;
    // The display names of the nations, joined by ", ".
    WString getPlayersNames(const std::vector<int32_t>& ids) const;

    // One nation's daily update per call, round robin, when it is behind
    // the day count.
    void dailyUpdate(int32_t dayCount);
    // Every nation's per-step work.
    void update();
    // First start of each nation not started yet (restoring: after a load).
    void initPlayers(bool restoring);
    // Every living nation dies (except the human one when asked).
    void makeAllPlayersDead(bool exceptMyPlayer);

    int32_t getCurrentPlayerId() const { return m_currentPlayerId; }
    const std::vector<int32_t>& getLastDailyUpdates() const { return m_lastDailyUpdates; }

    // The node "SLPlayersManager" under the save module.
    void bindAttributes(bool loading, const Attr::AttributeHandle& node);
    void store(const Attr::AttributeHandle& parent);
    // False, nothing changed, without the node "SLPlayersManager". The
    // nations are those the campaign built; each reads its own node.
    bool restore(const Attr::AttributeHandle& parent);

    // The nation's script table (nil for null).
    LuaPlus::LuaObject createScriptObject(SLPlayer* player) const;
    const std::string& getCampaign() const { return m_campaign; }
    // The tree the nations were built from (their science reads its
    // "Science"); the cities' game parameters when there is no manager or
    // it was built from none.
    static Attr::AttributeHandle gameParams();

private:
    void build(const Attr::AttributeHandle& gameParams);
    void registerScriptFunctions();

    LuaPlus::LuaObject scriptGetPlayerByNation(std::string nation);
    LuaPlus::LuaObject scriptGetPlayersByNation(std::string nations);
    LuaPlus::LuaObject scriptGetPlayers();
    LuaPlus::LuaObject scriptGetPlayer(int id);
    bool scriptIsMyPlayerAIEnabled();
    void scriptSetMyPlayerAIEnabled(bool on);
    int scriptGetMyPlayerId();
    int scriptGetPlayerId(std::string nation);
    void scriptMakeAllPlayersDead(bool exceptMyPlayer);

    std::string m_campaign;
    Attr::AttributeHandle m_gameParams;
    std::vector<std::unique_ptr<SLPlayer>> m_players;
    int32_t m_myPlayerId = -1;
    int32_t m_currentPlayerId = 0;
    std::vector<int32_t> m_lastDailyUpdates;
    std::unique_ptr<ScriptMgr::ScriptClass<SLPlayer>> m_scriptClass;
    std::unique_ptr<ScriptMgr::ScriptFunctionSet> m_scriptFunctions;
};

// False when a player other than the person's own (any player, for a
// person of none) lists the person among its persons; true without a
// players manager.
bool isPersonFree(const SLPerson* person);
