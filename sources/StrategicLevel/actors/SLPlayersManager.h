// SLPlayersManager and SLPlayer: the nations of a campaign. A stand-in so
// far: it holds the players, the human player's id, the round-robin cursor
// of the players' daily work and its flag byte, and notes its daily and
// per-step calls (SLStandInCalls); the players' economy, science and AI come
// with the strategic actors.
#pragma once

#include "foundation/Singleton.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SLPlayer {
public:
    SLPlayer(int32_t id, std::string nation);

    int32_t getId() const { return m_id; }
    const std::string& getNation() const { return m_nation; }
    // A copy of the nation's name, widened.
    WString getNationW() const;
    bool isRebel() const { return m_nation == "Rebel"; }

    // The ids of the persons the player holds.
    std::vector<int32_t> personIds;
    // The day counter of the player's last daily work.
    int32_t lastDailyDay = 0;
    // The computer player of this nation works.
    bool aiActive = true;
    // Cleared when the nation has lost the war.
    bool alive = true;

private:
    int32_t m_id;
    std::string m_nation;
};

// Bits of the players manager's flag byte.
enum : uint8_t {
    SLPM_AUTOTEST = 0x1, // automatic test mode: no events in the daily chain
    SLPM_BATTLE_TEST_A = 0x4,
    SLPM_BATTLE_TEST_B = 0x10,
};

class SLPlayersManager : public QCC::Singleton<SLPlayersManager> {
public:
    explicit SLPlayersManager(std::string campaign = "CampaignDefault");
    ~SLPlayersManager() override;

    // A new player of that nation; its id is its index.
    SLPlayer* addPlayer(const std::string& nation);
    // Null when the id is negative or not below the number of players.
    SLPlayer* getPlayer(int32_t id) const;
    SLPlayer* getMyPlayer() const { return getPlayer(m_myPlayerId); }
    int32_t getPlayersCount() const { return static_cast<int32_t>(m_players.size()); }
    int32_t getMyPlayerId() const { return m_myPlayerId; }
    void setMyPlayerId(int32_t id) { m_myPlayerId = id; }
    // The first player of the nation, -1 when none.
    int32_t getPlayerIdByNation(const std::string& nation) const;
    // The AI of every player but the human one on or off.
    void setAIFlag(bool on);

    // The daily work of one player per call, round robin, when that player
    // is behind the day counter.
    void dailyUpdate(int32_t dayCounter);
    // The per-step work of every player.
    void update();

    const std::string& getCampaign() const { return m_campaign; }
    uint8_t flags = 0;

private:
    std::string m_campaign;
    std::vector<std::unique_ptr<SLPlayer>> m_players;
    int32_t m_myPlayerId = 0;
    size_t m_cursor = 0;
};
