/*
 * Binds script-callable names to the strategic level's methods for the script class of
 * CStrategicLevel. Each bound method gets the level from the script's self table through getObject
 * and forwards the call. When there is no level, it returns nil, 0, an empty string or nothing.
 * Dates go to scripts as new tables with only Year, Month and Day, built by dateTable. The science
 * script class is created together with this binding and owned by it.
 */
#include "StrategicLevel/level/CStrategicLevelSC.h"

#include "StrategicLevel/level/CStrategicLevel.h"
#include "StrategicLevel/map/GameDate.h"
#include "StrategicLevel/script/SLScienceSC.h"
#include "foundation/script/ScriptManager.h"

namespace {

// Only the year, month and day are copied; the time of day and the day of the week are not passed
// to scripts.
LuaPlus::LuaObject dateTable(const SYSTEMTIME& date)
{
    LuaPlus::LuaObject table = ScriptMgr::ScriptManager::getInstance()->newTable();
    table.setNumber("Year", date.wYear);
    table.setNumber("Month", date.wMonth);
    table.setNumber("Day", date.wDay);
    return table;
}

} // namespace

CStrategicLevelSC::CStrategicLevelSC()
    : m_scienceClass(std::make_unique<SLScienceSC>())
{
    // These strings are the method names scripts use, and each one is registered against this
    // instance.
    registerMethod("get_range_random", this, &CStrategicLevelSC::getRangeRandom);
    registerMethod("get_range_random_int", this, &CStrategicLevelSC::getRangeRandomInt);
    registerMethod("add_random_tactic_map", this, &CStrategicLevelSC::addRandomTacticMap);
    registerMethod("get_date", this, &CStrategicLevelSC::getDate);
    registerMethod("get_date_with_days_added", this, &CStrategicLevelSC::getDateWithDaysAdded);
    registerMethod("get_date_as_string", this, &CStrategicLevelSC::getDateAsString);
    registerMethod("update_main_bar", this, &CStrategicLevelSC::updateMainBar);
    registerMethod("gui_update", this, &CStrategicLevelSC::guiUpdate);
    registerMethod("set_date", this, &CStrategicLevelSC::setDate);
    registerMethod("quick_load", this, &CStrategicLevelSC::quickLoad);
    registerMethod("set_my_player_num", this, &CStrategicLevelSC::setMyPlayerNum);
}

CStrategicLevelSC::~CStrategicLevelSC() = default;

void CStrategicLevelSC::setMyPlayerNum(LuaPlus::LuaObject self, int player)
{
    if (CStrategicLevel* level = getObject(self)) {
        // Passed through unchanged; any check of the number is left to the level.
        level->setMyPlayerNum(player);
    }
}

void CStrategicLevelSC::setDate(LuaPlus::LuaObject self, int year, int month, int day)
{
    if (CStrategicLevel* level = getObject(self)) {
        // The brace initialisation zeroes every other field, which gives the midnight time and day
        // of week 0.
        SYSTEMTIME date {};
        date.wYear = static_cast<WORD>(year);
        date.wMonth = static_cast<WORD>(month);
        date.wDay = static_cast<WORD>(day);
        level->setDate(date);
    }
}

void CStrategicLevelSC::quickLoad(LuaPlus::LuaObject self)
{
    if (CStrategicLevel* level = getObject(self)) {
        level->quickLoad();
    }
}

double CStrategicLevelSC::getRangeRandom(LuaPlus::LuaObject self, double a, double b)
{
    CStrategicLevel* level = getObject(self);
    // The bounds are narrowed from double to float before they reach the level.
    return level != nullptr ? level->getRangeRandom(static_cast<float>(a), static_cast<float>(b)) : 0.0;
}

int CStrategicLevelSC::getRangeRandomInt(LuaPlus::LuaObject self, double a, double b)
{
    CStrategicLevel* level = getObject(self);
    if (level == nullptr) {
        return 0;
    }
    // The value is shifted by 0.5 before clampToInt turns the double into an int.
    return ScriptMgr::detail::clampToInt(
        level->getRangeRandom(static_cast<float>(a), static_cast<float>(b)) + 0.5);
}

void CStrategicLevelSC::addRandomTacticMap(LuaPlus::LuaObject self, const std::string& mapName)
{
    if (CStrategicLevel* level = getObject(self)) {
        level->addRandomTacticMap(mapName);
    }
}

LuaPlus::LuaObject CStrategicLevelSC::getDate(LuaPlus::LuaObject self)
{
    CStrategicLevel* level = getObject(self);
    return level != nullptr ? dateTable(level->getDate()) : ScriptMgr::ScriptManager::getInstance()->newNil();
}

LuaPlus::LuaObject CStrategicLevelSC::getDateWithDaysAdded(LuaPlus::LuaObject self, int days)
{
    CStrategicLevel* level = getObject(self);
    if (level == nullptr) {
        return ScriptMgr::ScriptManager::getInstance()->newNil();
    }
    // A copy of the date is advanced, so the level's own date does not change.
    SYSTEMTIME date = level->getDate();
    addDaysToDate(date, days);
    return dateTable(date);
}

std::string CStrategicLevelSC::getDateAsString(LuaPlus::LuaObject self)
{
    CStrategicLevel* level = getObject(self);
    // An empty string when there is no level.
    return level != nullptr ? formatDate(level->getDate(), "%d.%d.%d") : std::string();
}

void CStrategicLevelSC::updateMainBar(LuaPlus::LuaObject self)
{
    if (CStrategicLevel* level = getObject(self)) {
        level->UpdateMainBar();
    }
}

void CStrategicLevelSC::guiUpdate(LuaPlus::LuaObject self)
{
    if (CStrategicLevel* level = getObject(self)) {
        // A fixed step of 0.03 is passed each time, whatever time has actually passed.
        level->guiUpdate(0.03f);
    }
}
