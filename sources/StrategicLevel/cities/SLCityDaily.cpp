// The city's day: resources for the nations' budgets, population, the
// weekly work on the owner's weekday, the daily processes.
#include "StrategicLevel/actors/SLBudget.h"
#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityCmds.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/construction/SLLocalConstructionStack.h"
#include "StrategicLevel/diplomacy/CPoliticSystem.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/diplomacy/SLCityPolitics.h"
#include "StrategicLevel/diplomacy/SLDiplomacy.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/math/CRandom.h"
#include "foundation/profiler/Profiler.h"

#include <algorithm>

namespace {

// The float nearest to one seventh.
constexpr float kOneSeventh = 1.0f / 7.0f;

// Reads the catalogue variable's float, or the given fallback when the variable is not registered
// (null), so every formula below still has a value.
float cvarFloat(const CVar* variable, float fallback)
{
    return variable != nullptr ? variable->floatValue() : fallback;
}

// Keeps a population within 0 to 10000 inclusive; for example, 10012.5 becomes 10000 and -3
// becomes 0.
float cityPopulationClamp(float value)
{
    if (value >= 10000.0f) {
        return 10000.0f;
    }
    return value <= 0.0f ? 0.0f : value;
}

// The nations that share a rebel city's output; one list for the process.
std::vector<SLPlayer*>& receiversList()
{
    // A static vector is reused instead of being allocated for each city each day. updateResources
    // clears it before filling it, so its contents only mean something during one call.
    static std::vector<SLPlayer*> receivers;
    return receivers;
}

} // namespace

// True only for an owner whose nation matches the given name; a city without an owner belongs to
// no nation.
bool SLCity::isNation(const SLPlayer* owner, const char* nation)
{
    return owner != nullptr && owner->getNation() == nation;
}

bool SLCity::isAIOwned(const SLPlayer* owner) const
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // Any owner other than the local human player counts as AI; with no owner or no players
    // manager the answer is false.
    return owner != nullptr && players != nullptr && owner->getId() != players->getMyPlayerId();
}

void SLCity::dailyUpdate(int32_t day)
{
    PROFILE_SCOPE("SLCity::dailyUpdate");
    // Stored first, so that every step below sees this day.
    m_currentDay = day;
    SLPlayer* owner = getPlayer();
    m_constructionStack->dailyUpdate();
    updateResources();
    updatePopulation();
    // A city without owner has no weekday and no nation to work for.
    if (owner != nullptr && (day == 1 || (day + owner->WeekRndShift) % 7 == 0)) {
        // Day 1 always runs the weekly work. After that, the owner's WeekRndShift spreads nations
        // over different weekdays. With shift 3, days 4, 11 and 18 qualify, since (4 + 3) % 7 ==
        // 0.
        weeklyWork(owner);
    }
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // While rebels hold the city and a former owner is recorded, that former owner's war AI is
    // asked every day to put the rebellion down.
    if (isNation(owner, "Rebel") && OldPlayerId != -1 && players != nullptr) {
        if (SLPlayer* former = players->getPlayer(OldPlayerId)) {
            former->getAI()->getWarAI()->putDownRebellion(this);
        }
    }
    if (m_fortification) {
        m_fortification->dailyUpdate();
    }
    m_dailyQueue->update();
    // Checked last, after the daily queue, so the former owner's war AI and the processes have
    // already run this day against the rebel owner.
    if (isNation(owner, "Rebel") && players != nullptr
        && OldPlayerId != players->getPlayerIdByNation("Neutral")) {
        convertRebelToNeutral();
    }
}

void SLCity::weeklyWork(SLPlayer* owner)
{
    // The owner must not be null; dailyUpdate checks this before calling. Politics, rebellion and
    // factors update in that order. Then, only for the local human player's city with
    // IsAutoBuilding set, that player's builder AI constructs buildings.
    m_politics->update();
    updateRebellion();
    updateFactors();
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    if (players != nullptr && owner->getId() == players->getMyPlayerId() && IsAutoBuilding) {
        owner->getAI()->getBuilderAI()->constructBuildings(this);
    }
}

float SLCity::getRealWeekIndustry() const
{
    PROFILE_SCOPE("SLCity::getRealWeekIndustry");
    // A NuclearBombConsequences timer on the city stops its industry entirely.
    if (findTimer("NuclearBombConsequences", -1) != nullptr) {
        return 0.0f;
    }
    const SLPlayer* owner = getPlayer();
    float bonus = m_factors->bonus_industry;
    if (owner != nullptr) {
        bonus += owner->getFactors()->getValue(ftIndustry);
    }
    bonus += static_cast<float>(getLeaderBonus());
    // The summed bonus (city, nation factor and leader) is clamped to 0 up to IndustryBonusMax,
    // which is 300 by default.
    bonus = std::max(std::min(bonus, cvarFloat(cv_sl_IndustryBonusMax, 300.0f)), 0.0f);
    // With industry 50, population 1000 and bonus 100: 50 * 1000 * 100 * 0.000002 = 10 per week.
    float total = m_factors->industry * m_factors->population * bonus * 0.000002f;
    if (isAIOwned(owner)) {
        // AI nations produce 1.25 times as much by default.
        total *= cvarFloat(cv_ai_slResProductionAIFactor, 1.25f);
    }
    return std::max(total, 0.0f);
}

float SLCity::getRealWeekEducation() const
{
    PROFILE_SCOPE("SLCity::getRealWeekEducation");
    if (findTimer("NuclearBombConsequences", -1) != nullptr) {
        return 0.0f;
    }
    const SLPlayer* owner = getPlayer();
    float bonus = m_factors->bonus_education;
    if (owner != nullptr) {
        bonus += owner->getFactors()->getValue(ftEducation);
    }
    bonus += static_cast<float>(getLeaderBonus());
    bonus = std::max(std::min(bonus, cvarFloat(cv_sl_EducationBonusMax, 300.0f)), 0.0f);
    // With the same numbers as industry (50, 1000, 100): 50 * 1000 * 100 * 0.0000005 = 2.5 per
    // week, a quarter of the industry figure.
    float total = m_factors->education * m_factors->population * bonus * 0.0000005f;
    if (isAIOwned(owner)) {
        total *= cvarFloat(cv_ai_slResProductionAIFactor, 1.25f);
    }
    return std::max(total, 0.0f);
}

int32_t SLCity::getLeaderBonus() const
{
    const SLPlayer* owner = getPlayer();
    // Only a communist owner whose main person (MainPersonId >= 0) is known to the person manager
    // gets a leader bonus.
    if (owner == nullptr || owner->getPoliticSystem()->getCurrentPolitics() != ptCommunism
        || owner->MainPersonId < 0) {
        return 0;
    }
    const SLPersonManager* persons = SLPersonManager::getInstance();
    if (persons == nullptr || persons->getPerson(owner->MainPersonId) == nullptr) {
        return 0;
    }
    const int32_t leader = leaderLevel(owner->MainPersonId);
    // Only levels above 5 count: level 8 gives 3 points, and levels up to 5 give none.
    return leader > 5 ? leader - 5 : 0;
}

void SLCity::updateResources()
{
    PROFILE_SCOPE("SLCity::updateResources");
    SLPlayer* owner = getPlayer();
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    if (owner == nullptr || players == nullptr) {
        return;
    }
    // The weekly yields become one day's share; for example, 10 industry a week gives about 1.43 a
    // day.
    float industryDay = getRealWeekIndustry() * kOneSeventh;
    float educationDay = getRealWeekEducation() * kOneSeventh;
    float loss = 0.0f;
    const CRelationsManager* relations = CRelationsManager::getInstance();
    for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
        SLPlayer* other = players->getPlayer(id);
        // Neutral and rebel nations never trade. With no relations manager, no relation is found,
        // so no one is skipped as an opponent.
        if (other == owner || other->isNeutral() || other->isRebel()) {
            continue;
        }
        const SLRelation* relation
            = relations != nullptr ? relations->getRelation(owner->getId(), id) : nullptr;
        if (relation != nullptr && relation->type == rtOpponents) {
            continue;
        }
        const float value = owner->getDiplomacy()->getTradeAgreementValue(id);
        // Values within a millionth of zero count as no agreement.
        if (value >= 0.000001f) {
            // A positive value gives the partner a copy of the day's yield, raised by value
            // percent (value 20 gives 1.2 times), without taking it from the owner.
            const float share = 1.0f + value * 0.01f;
            other->addResource(0, 0, share * industryDay);
            other->addResource(0, 1, share * educationDay);
        } else if (value <= -0.000001f) {
            loss += value;
        }
    }
    // Summed negative values cut the owner's own yield by that many percent; losses of -10 and -15
    // give kept = 0.75.
    const float kept = 1.0f + loss * 0.01f;
    industryDay *= kept;
    educationDay *= kept;
    std::vector<SLPlayer*>& receivers = receiversList();
    receivers.clear();
    // A rebel city's yield goes to every anarchist nation in equal parts; any other owner takes
    // all of it.
    if (!owner->isRebel()) {
        receivers.push_back(owner);
    } else {
        for (int32_t id = 0; id < players->getPlayersCount(); ++id) {
            SLPlayer* nation = players->getPlayer(id);
            if (nation->getPoliticSystem()->getCurrentPolitics() == ptAnarchism) {
                receivers.push_back(nation);
            }
        }
    }
    if (receivers.empty()) {
        // With no anarchist nation, a rebel city's yield is lost.
        return;
    }
    const float count = static_cast<float>(receivers.size());
    // Two anarchist receivers get half each.
    industryDay /= count;
    educationDay /= count;
    for (SLPlayer* receiver : receivers) {
        SLBudget* budget = receiver->getBudget();
        // Each receiver's budget records the share both as a weekly increase and as an added
        // resource: index 0 for industry, 1 for education.
        budget->addWeeklyIncrease(0, industryDay);
        budget->addWeeklyIncrease(1, educationDay);
        budget->addResource(0, industryDay, 0);
        budget->addResource(1, educationDay, 0);
    }
}

float SLCity::getPopulationGrowth()
{
    const SLPlayer* owner = getPlayer();
    const float bonus = std::max(
        std::min(m_factors->bonus_life_quality, cvarFloat(cv_sl_PopulationBonusMax, 300.0f)), 0.0f);
    float growth = 0.0f;
    if (!IsEpidemic) {
        // The 0.05 floor keeps tiny cities growing. With bonus 100, population 1000 and life
        // quality 50: 100 * 0.4 * 50 * 0.0001 = 0.2 per week.
        growth = bonus * std::max(m_factors->population * 0.0004f, 0.05f) * m_factors->life_quality * 0.01f
            * 0.01f;
    } else {
        // During an epidemic the population shrinks, faster when bonus and life quality are low.
        // Population 1000, bonus 99, life quality 49 and factor 1 give 0.4 * 1 * 2 * 1 = 0.8 lost
        // per week. With the cvar's fallback of 0 it does not change.
        growth = -(m_factors->population * 0.0004f * (100.0f / (bonus + 1.0f))
            * (100.0f / (m_factors->life_quality + 1.0f)) * cvarFloat(cv_ai_slCityEpidemicFactor, 0.0f));
    }
    // Only growth, never loss, gets the AI factor.
    if (growth > 0.0f && isAIOwned(owner)) {
        growth *= cvarFloat(cv_ai_slResProductionAIFactor, 1.25f);
    }
    // Stored so the factors show the weekly change.
    m_factors->dpopulation = growth;
    return growth;
}

void SLCity::updatePopulation()
{
    PROFILE_SCOPE("SLCity::updatePopulation");
    m_factors->population = cityPopulationClamp(m_factors->population + getPopulationGrowth() * kOneSeventh);
    const int32_t minimum = cv_ai_slCityPopulationMin != nullptr ? cv_ai_slCityPopulationMin->intValue() : 10;
    // A city below the minimum (10 by default) gains a random 0 to minimum - 1 people. Because
    // population is never negative, a minimum of 0 or less never enters here, so the remainder is
    // never taken by zero.
    if (static_cast<float>(minimum) > m_factors->population) {
        m_factors->population
            = cityPopulationClamp(m_factors->population + static_cast<float>(crtRand() % minimum));
    }
}

void SLCity::updateFactors()
{
    PROFILE_SCOPE("SLCity::updateFactors");
    std::vector<SLCity*> cities;
    if (const SLCityManager* manager = SLCityManager::getInstance()) {
        manager->getCitiesOfPlayer(cities, m_playerId);
    }
    // The count of cities held by m_playerId, capped at 92. If m_playerId is -1, getCitiesOfPlayer
    // returns every city, so the whole map is counted.
    m_factors->state_separatism = std::clamp(static_cast<float>(cities.size()), 0.0f, 92.0f);
}
