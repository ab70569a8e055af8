// Retreat and disbanding: squads that lose their army seek room in their
// nation's garrisons, nearest first; what finds none is dissolved and its
// recruits go back to the population of the four nearest cities.
#include "StrategicLevel/actors/SLArmy.h"

#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "foundation/math/CRandom.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {


// Cities of the nation (every city for -1) by straight-line distance from
// the point, nearest first.
std::multimap<float, SLCity*> citiesByDistance(const Vector3& point, int32_t playerId)
{
    std::multimap<float, SLCity*> ordered;
    const SLCityManager* cities = SLCityManager::getInstance();
    if (cities == nullptr) {
        return ordered;
    }
    cities->getCitiesByDistance(playerId, point, ordered);
    return ordered;
}

// Adds to the city's population within its bounds; what it really took.
float addCityPopulation(SLCity& city, float amount)
{
    CCityFactors& factors = *city.getFactors();
    const float before = factors.population;
    factors.addPopulation(amount);
    return factors.population - before;
}

// The population a squad's recruits make for the nation; without a nation
// the type's own cost at factor 1.
float squadPopulation(const SLSquad& squad, const SLPlayer* player)
{
    const SLSquadParams* type = squad.getParams();
    if (player != nullptr) {
        return player->getSquadPopulationCost(type);
    }
    return static_cast<float>(type->SquadPopulationCost) * type->CostFactor * 0.001f;
}

// Offers the squads, in order, to the garrisons of the nation's cities,
// nearest first, never the army's own; returns those left over.
std::vector<SLSquad*> offerToGarrisons(SLArmy& army, const std::vector<SLSquad*>& squads, bool skipDead)
{
    std::vector<SLSquad*> pending;
    for (SLSquad* squad : squads) {
        // A dead squad is never taken; letting it keep its turn would hold
        // back the live squads behind it.
        if (!skipDead || !squad->isDead()) {
            pending.push_back(squad);
        }
    }
    if (pending.empty()) {
        return pending;
    }
    for (const auto& [distance, city] : citiesByDistance(army.getPosition(), army.PlayerId)) {
        SLArmy* garrison = city->getArmy();
        if (city == army.getOwnerCity() || garrison == nullptr || garrison == &army) {
            continue;
        }
        int32_t room = garrison->getRoom();
        for (auto squad = pending.begin(); squad != pending.end() && room > 0;) {
            if (garrison->addSquad(*squad)) {
                army.getSquadLists().remove(*squad);
                squad = pending.erase(squad);
                --room;
            } else {
                ++squad;
            }
        }
        if (pending.empty()) {
            break;
        }
    }
    return pending;
}

} // namespace

void SLArmy::moveSquadsToNearbyCities(const std::vector<SLSquad*>& squads)
{
    if (squads.empty() || m_ownerKind == kOwnerNone || PlayerId < 0) {
        return;
    }
    offerToGarrisons(*this, squads, true);
}

void SLArmy::disbandRandomSquads(int32_t n)
{
    const int32_t m = std::min(n, getCount());
    if (m <= 0) {
        return;
    }
    std::vector<SLSquad*> candidates = getSquads();
    std::vector<SLSquad*> selection;
    for (int32_t i = 0; i < m; ++i) {
        const auto index = static_cast<size_t>(crtRand()) % candidates.size();
        selection.push_back(candidates[index]);
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
    }
    moveSquadsToNearbyCities(selection);
}

void SLArmy::disband()
{
    if (isEmpty()) {
        return;
    }
    const std::vector<SLSquad*> squads = getSquads();
    if (PlayerId >= 0 && offerToGarrisons(*this, squads, false).empty()) {
        m_squads->clear();
        return;
    }
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const SLPlayer* player = players != nullptr ? players->getPlayerAt(PlayerId) : nullptr;
    float remainder = 0.0f;
    for (const SLSquad* squad : getSquads()) {
        remainder += squadPopulation(*squad, player);
    }
    const std::multimap<float, SLCity*> cities = citiesByDistance(getPosition(), -1);
    auto city = cities.begin();
    for (int32_t k = 4; k >= 1 && city != cities.end() && std::fabs(remainder) >= 0.001f; --k, ++city) {
        remainder -= addCityPopulation(*city->second, remainder / static_cast<float>(k));
    }
    m_squads->deleteAllSquads();
}
