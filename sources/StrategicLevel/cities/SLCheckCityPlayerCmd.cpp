/*
 * Two polling commands for the command queue. Each update returns running while its condition
 * lasts, then sets exitCode to 1 and returns finished. Both save their own values as children
 * after the base command's fields. The city check finds its city by zone id through the city
 * manager on load.
 */
#include "StrategicLevel/cities/SLCheckCityPlayerCmd.h"

#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/game/SLGame.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"

namespace {

int32_t currentDayCounter()
{
    const SLGame* level = SLGame::get();
    // 0 when no level exists.
    return level != nullptr ? level->getDayCounter() : 0;
}

} // namespace

SLCheckCityPlayerCmd::SLCheckCityPlayerCmd(SLCity* city, int32_t playerId)
    : city(city)
    , playerId(playerId)
{
}

int32_t SLCheckCityPlayerCmd::update()
{
    // With a null city the command finishes on its first update.
    if (city != nullptr && city->getPlayerId() == playerId) {
        return CMD_UPDATE_RUNNING;
    }
    exitCode = 1;
    return CMD_UPDATE_FINISHED;
}

const std::string& SLCheckCityPlayerCmd::getTypeName() const
{
    static const std::string name("SLCheckCityPlayerCmd");
    return name;
}

void SLCheckCityPlayerCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    AbstractCommand::save(node);
    // A null city saves an empty id, which load turns back into null without a warning.
    const std::string id = city != nullptr ? city->getZoneId() : std::string();
    Attr::getOrCreateChild(node, "City", Attr::TYPE_STRING)->setValueString(id);
    Attr::getOrCreateChild(node, "PlayerId", Attr::TYPE_INTEGER)->setValueString(std::to_string(playerId));
}

bool SLCheckCityPlayerCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!AbstractCommand::load(node)) {
        return false;
    }
    const std::string id = Attr::getStringValue(Attr::findChild(node, "City"), std::string());
    const SLCityManager* cities = SLCityManager::getInstance();
    // Looked up only when the id is non-empty and a city manager exists.
    city = cities != nullptr && !id.empty() ? cities->getCity(id) : nullptr;
    if (city == nullptr && !id.empty()) {
        logWarning("SLCheckCityPlayerCmd: the saved city \"%s\" is not on the map", id.c_str());
    }
    // A missing "PlayerId" reads as -1.
    playerId = Attr::getIntegerValue(Attr::findChild(node, "PlayerId"), -1);
    return true;
}

void SLCheckDayCounterCmd::init(SLCheckDayCounterCmd* command, int32_t days, int32_t playerId)
{
    command->playerId = playerId;
    // For example, counter 10 and days 3 give day 13, and the command finishes once the counter
    // reaches 13. Without a level the counter is 0, so day equals days.
    command->day = currentDayCounter() + days;
}

int32_t SLCheckDayCounterCmd::update()
{
    // Without a level the counter reads 0, so the command keeps running unless day is 0 or below.
    if (currentDayCounter() < day) {
        return CMD_UPDATE_RUNNING;
    }
    exitCode = 1;
    return CMD_UPDATE_FINISHED;
}

const std::string& SLCheckDayCounterCmd::getTypeName() const
{
    static const std::string name("SLCheckDayCounterCmd");
    return name;
}

void SLCheckDayCounterCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    AbstractCommand::save(node);
    Attr::getOrCreateChild(node, "PlayerId", Attr::TYPE_INTEGER)->setValueString(std::to_string(playerId));
    Attr::getOrCreateChild(node, "Day", Attr::TYPE_INTEGER)->setValueString(std::to_string(day));
}

bool SLCheckDayCounterCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!AbstractCommand::load(node)) {
        return false;
    }
    playerId = Attr::getIntegerValue(Attr::findChild(node, "PlayerId"), -1);
    // A missing "Day" reads as 0, so the command finishes on its first update whenever the counter
    // is 0 or more.
    day = Attr::getIntegerValue(Attr::findChild(node, "Day"), 0);
    return true;
}
