// Epidemics: the city manager's pass (a random outbreak every
// "ai_slEpidemicBase" days, recovery and spreading every
// "ai_slEpidemicRecoverChance" days) and a city's catching, start and end.
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityLinks.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/map/SLStandInCalls.h"
#include "StrategicLevel/messages/SLMessageManager.h"
#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/math/CRandom.h"
#include "foundation/math/RandomTables.h"
#include "foundation/profiler/Profiler.h"
#include "gamegui/MsgBox.h"
#include "gamegui/texts/CStringTable.h"

#include <algorithm>

namespace {

// Cities closer than this infect each other.
constexpr float kEpidemicReach = 100.0f;

// Returns 0 for an unregistered variable; a period of 0 disables the steps it controls.
int32_t epidemicCvar(const CVar* variable)
{
    return variable != nullptr ? variable->intValue() : 0;
}

bool applicationInDebugMode()
{
    const CTorvane* app = CTorvane::getInstance();
    return app != nullptr && app->debugMode;
}

} // namespace

// Called once a day after every city's daily update. A random city may catch an outbreak; then, on
// recovery days, each sick city either recovers or spreads the disease to nearby cities.
void SLCityManager::updateEpidemic(int32_t dayCount)
{
    PROFILE_SCOPE("SLCityManager::updateEpidemic");
    // The level's daily chain is followed through the journal.
    SLStandInCalls::record("SLCityManager::updateEpidemic");
    const int32_t count = getCitiesCount();
    if (count == 0) {
        return;
    }
    // A period of 0 or less is no period: that step does not run (the
    // remainder by it would be undefined).
    const int32_t base = epidemicCvar(cv_ai_slEpidemicBase);
    const SLCity* fresh = nullptr;
    // With base 30 and shift 5, the outbreak days are 25, 55 and 85. The picked city still has to
    // pass canCatchEpidemic.
    if (base > 0 && (dayCount + epidemicCvar(cv_ai_slEpidemicShift)) % base == 0) {
        SLCity* city = m_cities[static_cast<size_t>(crtRand() % count)].get();
        if (city->canCatchEpidemic()) {
            city->startEpidemic(dayCount);
            // Remembered so that the city neither recovers nor spreads on the day it falls ill.
            fresh = city;
        }
    }
    const int32_t recovery = epidemicCvar(cv_ai_slEpidemicRecoverChance);
    if (recovery <= 0 || dayCount % recovery != 0) {
        return;
    }
    const int32_t minimum = epidemicCvar(cv_ai_slCityPopulationMin);
    for (int32_t i = 0; i < count; ++i) {
        SLCity* sick = m_cities[static_cast<size_t>(i)].get();
        // A city infected by spreading earlier in this loop is not skipped. If it comes later in
        // the list, it can recover or spread on the same day.
        if (!sick->IsEpidemic || sick == fresh) {
            continue;
        }
        const CCityFactors* factors = sick->getFactors();
        // A city that has shrunk below the minimum population ends its epidemic without a recovery
        // roll.
        if (static_cast<float>(minimum) > factors->population) {
            sick->stopEpidemic();
            continue;
        }
        const float hospital = sick->hasBuilding("Hospital") ? 20.0f : 0.0f;
        // A hospital adds 20 points. With life quality 50 and bonus 100: (20 + 50) * 0.01 = 0.7.
        const float chance = (hospital + factors->life_quality * factors->bonus_life_quality * 0.01f) * 0.01f;
        if (chance > frand()) {
            sick->stopEpidemic();
            continue;
        }
        const Vector3 from = sick->getFishPos();
        for (const auto& other : m_cities) {
            const Vector3 offset = other->getFishPos() - from;
            // Distances are compared squared, so cities within 100 units count. The sick city
            // itself is in the list, but startEpidemic returns at once for it.
            if (offset.lengthSquared() < kEpidemicReach * kEpidemicReach && other->canCatchEpidemic()) {
                other->startEpidemic(dayCount);
            }
        }
    }
}

bool SLCity::canCatchEpidemic() const
{
    const float risk = std::max(
        m_factors->bonus_epidemic - m_factors->bonus_life_quality * m_factors->life_quality * 0.01f, 0.0f);
    // The risk is in percent. With bonus_epidemic 30, bonus 100 and life quality 20: 30 - 20 = 10,
    // so a chance of 0.1.
    return risk * 0.01f > frand();
}

void SLCity::addEpidemicFactors(float sign)
{
    const CVar* factors = cv_sl_EpidemicFactors;
    // Sign -1 subtracts the three penalties in entries 0 to 2, and +1 adds them back. Start and
    // stop pair these calls, so the factors return to their earlier values.
    m_factors->bonus_industry += sign * factors->floatValue(0);
    m_factors->bonus_education += sign * factors->floatValue(1);
    m_factors->production_speed += sign * factors->floatValue(2);
}

void SLCity::postEpidemicNews(const char* messageKey, const char* boxKey)
{
    const std::string link = epidemicLinkScript(m_id);
    const SLPlayer* owner = getPlayer();
    if (SLMessage* message = postGameMessage(8, messageKey)) {
        message->addArgument("city", m_nameW, link);
        if (owner != nullptr) {
            message->setSource(owner->getNationW());
        }
    }
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const bool human = owner != nullptr && owner->isMyPlayer();
    // The box appears only with the gameplay option on, for the human player's city or in debug
    // mode, and never while isMyPlayerAIEnabled holds.
    if (!isOptionEnabled("OptionsGameplay_Epidemies_Check") || !(human || applicationInDebugMode())
        || (players != nullptr && players->isMyPlayerAIEnabled())) {
        return;
    }
    MsgBox::show(1, m_nameW + u"\n" + CStringTable::instance().getText(boxKey), "MsgBox/Yes|" + link,
        "IDS_PROCEED", "IDS_CLOSE", std::string());
}

void SLCity::startEpidemic(int32_t day)
{
    // A repeated start does nothing, so the penalties are applied only once per epidemic.
    if (IsEpidemic) {
        return;
    }
    EpidemicStartTime = day;
    IsEpidemic = true;
    addEpidemicFactors(-1.0f);
    postEpidemicNews("IDS_MSG_StartEpidemic", "IDS_StartEpidemicMsg");
}

void SLCity::stopEpidemic()
{
    // A repeated stop does nothing, so the penalties are never given back twice.
    if (!IsEpidemic) {
        return;
    }
    IsEpidemic = false;
    addEpidemicFactors(1.0f);
    postEpidemicNews("IDS_MSG_StopEpidemic", "IDS_StopEpidemicMsg");
}
