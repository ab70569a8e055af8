#include "StrategicLevel/actors/SLPersonManager.h"

#include "StrategicLevel/core/SLStandInCalls.h"

void SLPerson::dailyUpdate(int32_t)
{
    SLStandInCalls::record("SLPerson::dailyUpdate");
}

SLPersonManager::SLPersonManager() = default;
SLPersonManager::~SLPersonManager() = default;

SLPerson* SLPersonManager::addPerson(int32_t playerId)
{
    m_persons.push_back(std::make_unique<SLPerson>(static_cast<int32_t>(m_persons.size()), playerId));
    return m_persons.back().get();
}

SLPerson* SLPersonManager::getPerson(int32_t id) const
{
    if (id < 0 || static_cast<size_t>(id) >= m_persons.size()) {
        return nullptr;
    }
    return m_persons[static_cast<size_t>(id)].get();
}

int32_t SLPersonManager::getPersons(std::vector<int32_t>& out, int32_t playerId) const
{
    int32_t found = 0;
    for (const auto& person : m_persons) {
        if (playerId == -1 || person->getPlayerId() == playerId) {
            out.push_back(person->getId());
            ++found;
        }
    }
    return found;
}

void SLPersonManager::checkDeaths()
{
    SLStandInCalls::record("SLPersonManager::checkDeaths");
}

void SLPersonManager::update()
{
    SLStandInCalls::record("SLPersonManager::update");
}
