#include "StrategicLevel/actors/SLPlayersManager.h"

#include "StrategicLevel/core/SLStandInCalls.h"
#include "foundation/text/StringUtils.h"

SLPlayer::SLPlayer(int32_t id, std::string nation)
    : m_id(id)
    , m_nation(std::move(nation))
{
}

WString SLPlayer::getNationW() const
{
    return stringToWide(m_nation);
}

SLPlayersManager::SLPlayersManager(std::string campaign)
    : m_campaign(std::move(campaign))
{
}

SLPlayersManager::~SLPlayersManager() = default;

SLPlayer* SLPlayersManager::addPlayer(const std::string& nation)
{
    m_players.push_back(std::make_unique<SLPlayer>(getPlayersCount(), nation));
    return m_players.back().get();
}

SLPlayer* SLPlayersManager::getPlayer(int32_t id) const
{
    if (id < 0 || id >= getPlayersCount()) {
        return nullptr;
    }
    return m_players[static_cast<size_t>(id)].get();
}

int32_t SLPlayersManager::getPlayerIdByNation(const std::string& nation) const
{
    for (const auto& player : m_players) {
        if (player->getNation() == nation) {
            return player->getId();
        }
    }
    return -1;
}

void SLPlayersManager::setAIFlag(bool on)
{
    for (const auto& player : m_players) {
        if (player->getId() != m_myPlayerId) {
            player->aiActive = on;
        }
    }
}

void SLPlayersManager::dailyUpdate(int32_t dayCounter)
{
    SLStandInCalls::record("SLPlayersManager::dailyUpdate");
    if (m_players.empty()) {
        return;
    }
    m_cursor %= m_players.size();
    SLPlayer& player = *m_players[m_cursor];
    m_cursor = (m_cursor + 1) % m_players.size();
    if (player.lastDailyDay < dayCounter) {
        player.lastDailyDay = dayCounter;
        SLStandInCalls::record("SLPlayer::dailyUpdate");
    }
}

void SLPlayersManager::update()
{
    SLStandInCalls::record("SLPlayersManager::update");
}
