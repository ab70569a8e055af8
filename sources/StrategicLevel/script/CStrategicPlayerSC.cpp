/*
 * Exposes a nation (SLPlayer) to Lua. The constructor binds each script method name to a member,
 * and each member first turns the calling table into its nation through getObject, answering a
 * neutral value when that gives null. Budget reads and writes pass the budget an item index from
 * SLBudget::itemIndex and a column, 0 for industry and 1 for education. Factor calls map a name to
 * a type through SLFactors. The city bonus calls share addToCities, which adds to one CCityFactors
 * field in each city the nation holds.
 */
#include "StrategicLevel/script/CStrategicPlayerSC.h"

#include "StrategicLevel/actors/SLBudget.h"
#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/script/SLScienceSC.h"
#include "foundation/script/ScriptManager.h"

CStrategicPlayerSC::CStrategicPlayerSC()
{
    // Each string is the name scripts call on a nation table, so renaming one breaks every script
    // that uses it.
    registerMethod("make_dead", this, &CStrategicPlayerSC::makeDead);
    registerMethod("in_war", this, &CStrategicPlayerSC::inWar);
    registerMethod("get_resources", this, &CStrategicPlayerSC::getResources);
    registerMethod("add_resources", this, &CStrategicPlayerSC::addResources);
    registerMethod("get_industry", this, &CStrategicPlayerSC::getIndustry);
    registerMethod("get_education", this, &CStrategicPlayerSC::getEducation);
    registerMethod("add_industry_ex", this, &CStrategicPlayerSC::addIndustryEx);
    registerMethod("add_education_ex", this, &CStrategicPlayerSC::addEducationEx);
    registerMethod("add_factor", this, &CStrategicPlayerSC::addFactor);
    registerMethod("get_factor", this, &CStrategicPlayerSC::getFactor);
    registerMethod("add_timer", this, &CStrategicPlayerSC::addTimer);
    registerMethod("remove_timer", this, &CStrategicPlayerSC::removeTimer);
    registerMethod("has_timer", this, &CStrategicPlayerSC::hasTimer);
    registerMethod("add_industry_bonus", this, &CStrategicPlayerSC::addIndustryBonus);
    registerMethod("add_education_bonus", this, &CStrategicPlayerSC::addEducationBonus);
    registerMethod("add_life_quality_bonus", this, &CStrategicPlayerSC::addLifeQualityBonus);
    registerMethod("add_production_speed", this, &CStrategicPlayerSC::addProductionSpeed);
    registerMethod("add_epidemic_bonus", this, &CStrategicPlayerSC::addEpidemicBonus);
    registerMethod("add_person", this, &CStrategicPlayerSC::addPerson);
    registerMethod("get_id", this, &CStrategicPlayerSC::getId);
    registerMethod("get_science", this, &CStrategicPlayerSC::getScience);
}

LuaPlus::LuaObject CStrategicPlayerSC::getResources(LuaPlus::LuaObject self)
{
    const SLPlayer* player = getObject(self);
    // The budget's own table conversion builds the result; a table that is no nation gets nil.
    return player != nullptr ? player->getBudget()->toScriptTable()
                             : ScriptMgr::ScriptManager::getInstance()->newNil();
}

bool CStrategicPlayerSC::addResources(LuaPlus::LuaObject self, LuaPlus::LuaObject table)
{
    const SLPlayer* player = getObject(self);
    // The && short-circuits, so the budget is touched only for a live nation; the result is
    // whatever addFromScriptTable reports for the table.
    return player != nullptr && player->getBudget()->addFromScriptTable(table);
}

double CStrategicPlayerSC::getIndustry(LuaPlus::LuaObject self, std::string item)
{
    const SLPlayer* player = getObject(self);
    // Column 0 is the industry side of the item; getEducation reads column 1 with the same item
    // index.
    return player != nullptr ? player->getResource(SLBudget::itemIndex(item), 0) : 0.0;
}

double CStrategicPlayerSC::getEducation(LuaPlus::LuaObject self, std::string item)
{
    const SLPlayer* player = getObject(self);
    return player != nullptr ? player->getResource(SLBudget::itemIndex(item), 1) : 0.0;
}

bool CStrategicPlayerSC::addIndustryEx(LuaPlus::LuaObject self, double amount, std::string item)
{
    SLPlayer* player = getObject(self);
    // Scripts pass a double, which is narrowed to float before it reaches the nation; the bool is
    // the nation's own answer.
    return player != nullptr && player->addResource(SLBudget::itemIndex(item), 0, static_cast<float>(amount));
}

bool CStrategicPlayerSC::addEducationEx(LuaPlus::LuaObject self, double amount, std::string item)
{
    SLPlayer* player = getObject(self);
    return player != nullptr && player->addResource(SLBudget::itemIndex(item), 1, static_cast<float>(amount));
}

void CStrategicPlayerSC::addFactor(LuaPlus::LuaObject self, std::string name, double value)
{
    if (SLPlayer* player = getObject(self)) {
        // Adds to the factor rather than replacing it; the name is mapped to a factor type by
        // SLFactors::getFactorType first.
        player->getFactors()->addValue(SLFactors::getFactorType(name), static_cast<float>(value));
    }
}

double CStrategicPlayerSC::getFactor(LuaPlus::LuaObject self, std::string name)
{
    const SLPlayer* player = getObject(self);
    // Reads the same factor type that addFactor writes, so a name gives back the running total of
    // every addFactor call for it.
    return player != nullptr ? player->getFactors()->getValue(SLFactors::getFactorType(name)) : 0.0;
}

bool CStrategicPlayerSC::addTimer(
    LuaPlus::LuaObject self, std::string name, int duration, std::string function, LuaPlus::LuaObject params)
{
    SLPlayer* player = getObject(self);
    // The timer keeps the name of the Lua function to call and the parameter table; the nation's
    // addTimer decides whether it is taken.
    return player != nullptr && player->addTimer(name, duration, function, params);
}

bool CStrategicPlayerSC::removeTimer(LuaPlus::LuaObject self, std::string name)
{
    SLPlayer* player = getObject(self);
    return player != nullptr && player->removeTimer(name);
}

bool CStrategicPlayerSC::hasTimer(LuaPlus::LuaObject self, std::string name)
{
    const SLPlayer* player = getObject(self);
    // Only tests for presence through findTimer; the timer itself never reaches the script.
    return player != nullptr && player->findTimer(name) != nullptr;
}

bool CStrategicPlayerSC::inWar(LuaPlus::LuaObject self)
{
    const SLPlayer* player = getObject(self);
    return player != nullptr && player->inWar();
}

void CStrategicPlayerSC::makeDead(LuaPlus::LuaObject self)
{
    if (SLPlayer* player = getObject(self)) {
        // The flag is cleared before makeDead runs, so code reached from makeDead already sees the
        // nation as not alive.
        player->IsAlive = false;
        player->makeDead();
    }
}

// field points to one float member of CCityFactors, so one loop serves all five bonus methods. For
// example, addIndustryBonus(t, 0.1) raises bonus_industry by 0.1 in each city. The cities are
// first gathered into a local vector and then changed one by one.
void CStrategicPlayerSC::addToCities(const LuaPlus::LuaObject& self, float CCityFactors::*field, double value)
{
    const SLPlayer* player = getObject(self);
    if (player == nullptr) {
        return;
    }
    std::vector<SLCity*> cities;
    player->getCities(cities);
    for (SLCity* city : cities) {
        city->getFactors()->*field += static_cast<float>(value);
    }
}

void CStrategicPlayerSC::addIndustryBonus(LuaPlus::LuaObject self, double value)
{
    addToCities(self, &CCityFactors::bonus_industry, value);
}

void CStrategicPlayerSC::addEducationBonus(LuaPlus::LuaObject self, double value)
{
    addToCities(self, &CCityFactors::bonus_education, value);
}

void CStrategicPlayerSC::addLifeQualityBonus(LuaPlus::LuaObject self, double value)
{
    addToCities(self, &CCityFactors::bonus_life_quality, value);
}

void CStrategicPlayerSC::addProductionSpeed(LuaPlus::LuaObject self, double value)
{
    addToCities(self, &CCityFactors::production_speed, value);
}

void CStrategicPlayerSC::addEpidemicBonus(LuaPlus::LuaObject self, double value)
{
    addToCities(self, &CCityFactors::bonus_epidemic, value);
}

LuaPlus::LuaObject CStrategicPlayerSC::getScience(LuaPlus::LuaObject self)
{
    const SLPlayer* player = getObject(self);
    SLScienceSC* sciences = SLScienceSC::getInstance();
    // Nil comes back when any of three things is missing: the nation, a science on it, or the
    // SLScienceSC script class that wraps it.
    if (player == nullptr || player->getScience() == nullptr || sciences == nullptr) {
        return ScriptMgr::ScriptManager::getInstance()->newNil();
    }
    return sciences->createScriptObject(player->getScience());
}

int CStrategicPlayerSC::getId(LuaPlus::LuaObject self)
{
    const SLPlayer* player = getObject(self);
    // -1 lets scripts tell a missing nation from a real id.
    return player != nullptr ? player->getId() : -1;
}

void CStrategicPlayerSC::addPerson(LuaPlus::LuaObject self, LuaPlus::LuaObject person)
{
    SLPlayer* player = getObject(self);
    SLPerson* hired = ScriptMgr::ScriptClass<SLPerson>::getObject(person);
    const SLPersonManager* persons = SLPersonManager::getInstance();
    // The person manager must report the person as free for hire; otherwise nothing happens, and
    // the script gets no result either way.
    if (player != nullptr && hired != nullptr && persons != nullptr
        && persons->isPersonAvailableForHire(hired->getId())) {
        // A default-constructed Vector3 is passed as the place of hiring.
        player->hirePerson(hired, Vector3());
    }
}
