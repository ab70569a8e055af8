/*
 * Exposes a city to Lua through two script classes that both turn a table into an SLCity with
 * getObject. SLCitySC forwards to the city for agents, timers, flags, epidemics, rebellion,
 * ownership and positions. It also hands out related script objects, the factors and the army,
 * which the city and squad managers build. SCCityFactors reads and writes the city's CCityFactors
 * through pointer-to-member helpers, except population and epidemic bonus, which go through
 * CCityFactors' own setters. When the table is no live city, most methods answer 0, -1, false or
 * nil or do nothing, but getPos returns a fixed point.
 */
#include "StrategicLevel/script/SLCitySC.h"

#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/construction/SLCityBuildings.h"
#include "StrategicLevel/construction/SLLocalConstructionStack.h"

#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/game/SLGame.h"
#include "foundation/script/ScriptManager.h"
#include "platform/Clock.h"

namespace {

// Used wherever a method must return a Lua object but has nothing to give; without a script
// manager it falls back to a default-constructed object.
LuaPlus::LuaObject scriptNil()
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    return scripts != nullptr ? scripts->newNil() : LuaPlus::LuaObject();
}

} // namespace

SLCitySC::SLCitySC()
{
    // Each string is the name scripts call on a city table, so renaming one breaks every script
    // that uses it.
    registerMethod("add_agent", this, &SLCitySC::addAgent);
    registerMethod("has_agent", this, &SLCitySC::hasAgent);
    registerMethod("is_building", this, &SLCitySC::isBuilding);
    registerMethod("add_person_to_queue", this, &SLCitySC::addPersonToQueue);
    registerMethod("remove_agent", this, &SLCitySC::removeAgent);
    registerMethod("remove_all_agents", this, &SLCitySC::removeAllAgents);
    registerMethod("add_timer", this, &SLCitySC::addTimer);
    registerMethod("remove_timer", this, &SLCitySC::removeTimer);
    registerMethod("has_timer", this, &SLCitySC::hasTimer);
    registerMethod("set_flashing", this, &SLCitySC::setFlashing);
    registerMethod("set_instant_squad_production_flag", this, &SLCitySC::setInstantSquadProductionFlag);
    registerMethod("set_instant_building_production_flag", this, &SLCitySC::setInstantBuildingProductionFlag);
    registerMethod("set_influences_immunity_flag", this, &SLCitySC::setInfluencesImmunityFlag);
    registerMethod("get_influences_immunity_flag", this, &SLCitySC::getInfluencesImmunityFlag);
    registerMethod("get_zone_name_w", this, &SLCitySC::getZoneNameW);
    registerMethod("has_borders_on", this, &SLCitySC::hasBordersOn);
    registerMethod("is_sea_city", this, &SLCitySC::isSeaCity);
    registerMethod("get_real_life_quality", this, &SLCitySC::getRealLifeQuality);
    registerMethod("get_factors", this, &SLCitySC::getFactors);
    registerMethod("start_rebellion", this, &SLCitySC::startRebellion);
    registerMethod("infect", this, &SLCitySC::infect);
    registerMethod("stop_epidemic", this, &SLCitySC::stopEpidemic);
    registerMethod("migrate_capital_to", this, &SLCitySC::migrateCapitalTo);
    registerMethod("set_player_id", this, &SLCitySC::setPlayerId);
    registerMethod("get_fort_pos", this, &SLCitySC::getFortPos);
    registerMethod("get_army", this, &SLCitySC::getArmy);
    registerMethod("get_pos", this, &SLCitySC::getPos);
    registerMethod("get_player_id", this, &SLCitySC::getPlayerId);
}

void SLCitySC::addAgent(LuaPlus::LuaObject self, int playerId)
{
    if (SLCity* city = getObject(self)) {
        city->addAgent(playerId);
    }
}

bool SLCitySC::hasAgent(LuaPlus::LuaObject self, int playerId)
{
    const SLCity* city = getObject(self);
    // A missing city reads the same as a city without that nation's agent: false.
    return city != nullptr && city->hasAgent(playerId);
}

bool SLCitySC::isBuilding(LuaPlus::LuaObject self, std::string building)
{
    const SLCity* city = getObject(self);
    // False both for no city and when the buildings say no, so a script cannot tell the two apart.
    return city != nullptr && city->getBuildings()->isBuilding(building);
}

void SLCitySC::addPersonToQueue(LuaPlus::LuaObject self, std::string personKey)
{
    SLCity* city = getObject(self);
    // findPersonByKey is an optional hook; when it is unset, the call returns without queuing
    // anything.
    const SLHiringServices& services = hiringServices();
    if (city == nullptr || services.findPersonByKey == nullptr) {
        return;
    }
    const int32_t personId = services.findPersonByKey(personKey);
    // A negative id is taken to mean no person has that key; only ids of 0 and up are queued in
    // the city's construction stack.
    if (personId >= 0) {
        city->getConstructionStack()->addPersonToQueue(personId);
    }
}

void SLCitySC::removeAgent(LuaPlus::LuaObject self, int playerId)
{
    if (SLCity* city = getObject(self)) {
        city->removeAgent(playerId);
    }
}

void SLCitySC::removeAllAgents(LuaPlus::LuaObject self)
{
    if (SLCity* city = getObject(self)) {
        city->removeAllAgents();
    }
}

// City timers are keyed by name and player id together, so removeTimer and hasTimer must pass the
// same pair to find a timer set here.
bool SLCitySC::addTimer(LuaPlus::LuaObject self, std::string name, int playerId, int duration,
    std::string function, LuaPlus::LuaObject params)
{
    SLCity* city = getObject(self);
    return city != nullptr && city->addTimer(name, playerId, duration, function, params);
}

bool SLCitySC::removeTimer(LuaPlus::LuaObject self, std::string name, int playerId)
{
    SLCity* city = getObject(self);
    // The timer is looked up first, because the city's removeTimer takes the timer object itself;
    // false goes back when no timer matches the name and player.
    SLTimerCmd* timer = city != nullptr ? city->findTimer(name, playerId) : nullptr;
    if (timer == nullptr) {
        return false;
    }
    city->removeTimer(timer);
    return true;
}

bool SLCitySC::hasTimer(LuaPlus::LuaObject self, std::string name, int playerId)
{
    const SLCity* city = getObject(self);
    return city != nullptr && city->findTimer(name, playerId) != nullptr;
}

void SLCitySC::setFlashing(LuaPlus::LuaObject self, bool on)
{
    if (SLCity* city = getObject(self)) {
        // The current tick count from the platform clock is handed to the city with each switch,
        // on or off.
        city->setFlashing(on, platform::getTickCount());
    }
}

void SLCitySC::setInstantSquadProductionFlag(LuaPlus::LuaObject self, bool on)
{
    if (SLCity* city = getObject(self)) {
        // The three flag setters differ only in the SLCITY_ bit they set or clear; testFlag reads
        // the same bits back, as in getInfluencesImmunityFlag.
        city->setFlag(SLCITY_INSTANT_SQUAD, on);
    }
}

void SLCitySC::setInstantBuildingProductionFlag(LuaPlus::LuaObject self, bool on)
{
    if (SLCity* city = getObject(self)) {
        city->setFlag(SLCITY_INSTANT_BUILDING, on);
    }
}

void SLCitySC::setInfluencesImmunityFlag(LuaPlus::LuaObject self, bool on)
{
    if (SLCity* city = getObject(self)) {
        city->setFlag(SLCITY_INFLUENCE_IMMUNE, on);
    }
}

bool SLCitySC::getInfluencesImmunityFlag(LuaPlus::LuaObject self)
{
    const SLCity* city = getObject(self);
    // False for a table that is no city, so a missing city reads as not immune.
    return city != nullptr && city->testFlag(SLCITY_INFLUENCE_IMMUNE);
}

LuaPlus::LuaObject SLCitySC::getZoneNameW(LuaPlus::LuaObject self)
{
    const SLCity* city = getObject(self);
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    // The zone name is returned as a wide string made by the script manager; a missing city gives
    // nil.
    return city != nullptr ? scripts->newWString(city->getZoneNameW()) : scriptNil();
}

bool SLCitySC::hasBordersOn(LuaPlus::LuaObject self, int playerId)
{
    const SLCity* city = getObject(self);
    return city != nullptr && city->hasBordersOn(playerId);
}

bool SLCitySC::isSeaCity(LuaPlus::LuaObject self)
{
    const SLCity* city = getObject(self);
    return city != nullptr && city->isSeaCity();
}

double SLCitySC::getRealLifeQuality(LuaPlus::LuaObject self)
{
    const SLCity* city = getObject(self);
    // 0.0 for a missing city, which scripts cannot tell apart from a real quality of zero.
    return city != nullptr ? city->getRealLifeQuality() : 0.0;
}

LuaPlus::LuaObject SLCitySC::getFactors(LuaPlus::LuaObject self)
{
    SLCity* city = getObject(self);
    const SLCityManager* manager = SLCityManager::getInstance();
    // The factors object comes from the city manager and answers to the SCCityFactors methods
    // below; nil without a city or a manager.
    return city != nullptr && manager != nullptr ? manager->createFactorsScriptObject(city) : scriptNil();
}

LuaPlus::LuaObject SLCitySC::getArmy(LuaPlus::LuaObject self)
{
    const SLCity* city = getObject(self);
    SLSquadManager* squads = SLSquadManager::getInstance();
    // Nil also when the city exists but has no army, so scripts check the result before calling
    // army methods on it.
    if (city == nullptr || city->getArmy() == nullptr || squads == nullptr) {
        return scriptNil();
    }
    return squads->createArmyScriptObject(city->getArmy());
}

// --- SCCityFactors -----------------------------------------------------------

void SLCitySC::startRebellion(LuaPlus::LuaObject self, bool withArmy)
{
    if (SLCity* city = getObject(self)) {
        city->startRebellion(withArmy);
    }
}

void SLCitySC::infect(LuaPlus::LuaObject self)
{
    const SLGame* level = SLGame::get();
    if (SLCity* city = getObject(self)) {
        // The epidemic starts on the game's day counter; with no running game, the city's own
        // current day is used instead.
        city->startEpidemic(level != nullptr ? level->getDayCounter() : city->getCurrentDay());
    }
}

void SLCitySC::stopEpidemic(LuaPlus::LuaObject self)
{
    if (SLCity* city = getObject(self)) {
        city->stopEpidemic();
    }
}

bool SLCitySC::migrateCapitalTo(LuaPlus::LuaObject self, LuaPlus::LuaObject capital)
{
    SLCity* city = getObject(self);
    // A capital that is not a table is passed on as null without calling getObject, and the city's
    // migrateCapitalTo decides the result.
    return city != nullptr && city->migrateCapitalTo(capital.isTable() ? getObject(capital) : nullptr);
}

void SLCitySC::setPlayerId(LuaPlus::LuaObject self, int playerId)
{
    if (SLCity* city = getObject(self)) {
        // The change of owner is made as a capture (SLCity::kCapture).
        city->setPlayer(playerId, SLCity::kCapture);
    }
}

int SLCitySC::getPlayerId(LuaPlus::LuaObject self)
{
    const SLCity* city = getObject(self);
    // -1 marks a missing city, apart from any real owner id.
    return city != nullptr ? city->getPlayerId() : -1;
}

LuaPlus::LuaObject SLCitySC::getPos(LuaPlus::LuaObject self)
{
    const SLCity* city = getObject(self);
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (scripts == nullptr) {
        return LuaPlus::LuaObject();
    }
    // Without a live city the answer is still a table, holding (-111, -111, -111), so scripts test
    // those values rather than nil; nil comes only when no script manager exists.
    const Vector3 point = city != nullptr ? city->getFishPos() : Vector3(-111.0f, -111.0f, -111.0f);
    LuaPlus::LuaObject position = scripts->newTable();
    position.setNumber("x", point.x);
    position.setNumber("y", point.y);
    position.setNumber("z", point.z);
    return position;
}

LuaPlus::LuaObject SLCitySC::getFortPos(LuaPlus::LuaObject self)
{
    const SLCity* city = getObject(self);
    // Nil when the city has no fortification, the same as when there is no city.
    const SLFortification* fortification = city != nullptr ? city->getFortification() : nullptr;
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (fortification == nullptr || scripts == nullptr) {
        return scriptNil();
    }
    LuaPlus::LuaObject position = scripts->newTable();
    position.setNumber("x", fortification->getFishPos().x);
    position.setNumber("y", fortification->getFishPos().y);
    position.setNumber("z", fortification->getFishPos().z);
    return position;
}

// Most names are get_/set_ pairs over single CCityFactors fields; set_defaults and get_table act
// on all the factors at once.
SCCityFactors::SCCityFactors()
{
    registerMethod("set_defaults", this, &SCCityFactors::setDefaults);
    registerMethod("get_table", this, &SCCityFactors::getTable);
    registerMethod("get_population", this, &SCCityFactors::getPopulation);
    registerMethod("set_population", this, &SCCityFactors::setPopulation);
    registerMethod("get_dpopulation", this, &SCCityFactors::getDPopulation);
    registerMethod("set_dpopulation", this, &SCCityFactors::setDPopulation);
    registerMethod("get_life_quality_bonus", this, &SCCityFactors::getLifeQualityBonus);
    registerMethod("set_life_quality_bonus", this, &SCCityFactors::setLifeQualityBonus);
    registerMethod("get_industry_bonus", this, &SCCityFactors::getIndustryBonus);
    registerMethod("set_industry_bonus", this, &SCCityFactors::setIndustryBonus);
    registerMethod("get_education_bonus", this, &SCCityFactors::getEducationBonus);
    registerMethod("set_education_bonus", this, &SCCityFactors::setEducationBonus);
    registerMethod("get_production_speed", this, &SCCityFactors::getProductionSpeed);
    registerMethod("set_production_speed", this, &SCCityFactors::setProductionSpeed);
    registerMethod("get_epidemic_bonus", this, &SCCityFactors::getEpidemicBonus);
    registerMethod("set_epidemic_bonus", this, &SCCityFactors::setEpidemicBonus);
    registerMethod("get_main_person_defence", this, &SCCityFactors::getMainPersonDefence);
    registerMethod("set_main_person_defence", this, &SCCityFactors::setMainPersonDefence);
    registerMethod("get_production_dissent", this, &SCCityFactors::getProductionDissent);
    registerMethod("set_production_dissent", this, &SCCityFactors::setProductionDissent);
    registerMethod("get_humanist_agitation", this, &SCCityFactors::getHumanistAgitation);
    registerMethod("set_humanist_agitation", this, &SCCityFactors::setHumanistAgitation);
    registerMethod("set_minimal_dissent", this, &SCCityFactors::setMinimalDissent);
}

// getObject here also yields an SLCity, so a factors table stands for its city, and every read or
// write reaches that city's CCityFactors.
CCityFactors* SCCityFactors::factors(const LuaPlus::LuaObject& self)
{
    SLCity* city = getObject(self);
    return city != nullptr ? city->getFactors() : nullptr;
}

// field picks one float member; for example, get(t, &CCityFactors::bonus_industry) returns that
// field widened to double, or 0.0 without a city.
double SCCityFactors::get(const LuaPlus::LuaObject& self, float CCityFactors::*field)
{
    const CCityFactors* values = factors(self);
    return values != nullptr ? values->*field : 0.0;
}

// Writes the narrowed float straight into the field with no range check; population and epidemic
// bonus do not use this path.
void SCCityFactors::set(const LuaPlus::LuaObject& self, float CCityFactors::*field, double value)
{
    if (CCityFactors* values = factors(self)) {
        values->*field = static_cast<float>(value);
    }
}

void SCCityFactors::setDefaults(LuaPlus::LuaObject self)
{
    if (CCityFactors* values = factors(self)) {
        // Puts all the factors back through CCityFactors::reset.
        values->reset();
    }
}

// Returns a snapshot of fourteen fields, so changing the returned table does not change the city.
// bonus_epidemic is reached only through its own getter, and minimal_dissent only through its
// setter.
LuaPlus::LuaObject SCCityFactors::getTable(LuaPlus::LuaObject self)
{
    const CCityFactors* values = factors(self);
    if (values == nullptr) {
        return scriptNil();
    }
    LuaPlus::LuaObject table = ScriptMgr::ScriptManager::getInstance()->newTable();
    table.setNumber("population", values->population);
    table.setNumber("dpopulation", values->dpopulation);
    table.setNumber("life_quality", values->life_quality);
    table.setNumber("bonus_life_quality", values->bonus_life_quality);
    table.setNumber("industry", values->industry);
    table.setNumber("bonus_industry", values->bonus_industry);
    table.setNumber("education", values->education);
    table.setNumber("bonus_education", values->bonus_education);
    table.setNumber("production_speed", values->production_speed);
    table.setNumber("separatism", values->separatism);
    table.setNumber("state_separatism", values->state_separatism);
    table.setNumber("main_person_defence", values->main_person_defence);
    table.setNumber("production_dissent", values->production_dissent);
    table.setNumber("humanist_agitation", values->humanist_agitation);
    return table;
}

double SCCityFactors::getPopulation(LuaPlus::LuaObject self)
{
    return get(self, &CCityFactors::population);
}

void SCCityFactors::setPopulation(LuaPlus::LuaObject self, double value)
{
    if (CCityFactors* values = factors(self)) {
        // Goes through CCityFactors::setPopulation rather than the set helper, so any work that
        // setter does beyond storing the value takes place.
        values->setPopulation(static_cast<float>(value));
    }
}

double SCCityFactors::getDPopulation(LuaPlus::LuaObject self)
{
    return get(self, &CCityFactors::dpopulation);
}

void SCCityFactors::setDPopulation(LuaPlus::LuaObject self, double value)
{
    set(self, &CCityFactors::dpopulation, value);
}

double SCCityFactors::getLifeQualityBonus(LuaPlus::LuaObject self)
{
    return get(self, &CCityFactors::bonus_life_quality);
}

void SCCityFactors::setLifeQualityBonus(LuaPlus::LuaObject self, double value)
{
    set(self, &CCityFactors::bonus_life_quality, value);
}

double SCCityFactors::getIndustryBonus(LuaPlus::LuaObject self)
{
    return get(self, &CCityFactors::bonus_industry);
}

void SCCityFactors::setIndustryBonus(LuaPlus::LuaObject self, double value)
{
    set(self, &CCityFactors::bonus_industry, value);
}

double SCCityFactors::getEducationBonus(LuaPlus::LuaObject self)
{
    return get(self, &CCityFactors::bonus_education);
}

void SCCityFactors::setEducationBonus(LuaPlus::LuaObject self, double value)
{
    set(self, &CCityFactors::bonus_education, value);
}

double SCCityFactors::getProductionSpeed(LuaPlus::LuaObject self)
{
    return get(self, &CCityFactors::production_speed);
}

void SCCityFactors::setProductionSpeed(LuaPlus::LuaObject self, double value)
{
    set(self, &CCityFactors::production_speed, value);
}

double SCCityFactors::getEpidemicBonus(LuaPlus::LuaObject self)
{
    return get(self, &CCityFactors::bonus_epidemic);
}

void SCCityFactors::setEpidemicBonus(LuaPlus::LuaObject self, double value)
{
    if (CCityFactors* values = factors(self)) {
        // Goes through CCityFactors::setEpidemicBonus rather than the set helper, the same choice
        // as for population.
        values->setEpidemicBonus(static_cast<float>(value));
    }
}

double SCCityFactors::getMainPersonDefence(LuaPlus::LuaObject self)
{
    return get(self, &CCityFactors::main_person_defence);
}

void SCCityFactors::setMainPersonDefence(LuaPlus::LuaObject self, double value)
{
    set(self, &CCityFactors::main_person_defence, value);
}

double SCCityFactors::getProductionDissent(LuaPlus::LuaObject self)
{
    return get(self, &CCityFactors::production_dissent);
}

void SCCityFactors::setProductionDissent(LuaPlus::LuaObject self, double value)
{
    set(self, &CCityFactors::production_dissent, value);
}

double SCCityFactors::getHumanistAgitation(LuaPlus::LuaObject self)
{
    return get(self, &CCityFactors::humanist_agitation);
}

void SCCityFactors::setHumanistAgitation(LuaPlus::LuaObject self, double value)
{
    set(self, &CCityFactors::humanist_agitation, value);
}

// minimal_dissent has no registered getter and is not in get_table, so scripts can write it but
// cannot read it back.
void SCCityFactors::setMinimalDissent(LuaPlus::LuaObject self, double value)
{
    set(self, &CCityFactors::minimal_dissent, value);
}
