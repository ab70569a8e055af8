#include "StrategicLevel/actors/SLTimerCmds.h"

#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"

SLPlayerCommand::SLPlayerCommand() = default;
SLPlayerCommand::~SLPlayerCommand() = default;

SLPlayerTimerCmd::SLPlayerTimerCmd() = default;

SLPlayerTimerCmd::SLPlayerTimerCmd(
    std::string name, int32_t duration, std::string function, const LuaPlus::LuaObject& params)
    : SLTimerCmd(std::move(name), duration, std::move(function), params)
{
}

SLPlayerTimerCmd::~SLPlayerTimerCmd() = default;

int32_t SLPlayerTimerCmd::update()
{
    return onDay() ? CMD_UPDATE_FINISHED : CMD_UPDATE_RUNNING;
}

const std::string& SLPlayerTimerCmd::getTypeName() const
{
    static const std::string name("SLPlayerTimerCmd");
    return name;
}

void SLPlayerTimerCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    SLPlayerCommand::save(node);
    SLTimerCmd::store(node);
}

bool SLPlayerTimerCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!SLPlayerCommand::load(node)) {
        return false;
    }
    SLTimerCmd::restore(node);
    return true;
}

SLPersonTimerCmd::SLPersonTimerCmd() = default;
SLPersonTimerCmd::~SLPersonTimerCmd() = default;

SLPersonTimerCmd::SLPersonTimerCmd(
    std::string name, int32_t duration, std::string function, const LuaPlus::LuaObject& params)
    : SLTimerCmd(std::move(name), duration, std::move(function), params)
{
}

int32_t SLPersonTimerCmd::update()
{
    return onDay() ? CMD_UPDATE_FINISHED : CMD_UPDATE_RUNNING;
}

void SLPersonTimerCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    ObjectCommand<SLPerson>::save(node);
    SLTimerCmd::store(node);
}

bool SLPersonTimerCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!ObjectCommand<SLPerson>::load(node)) {
        return false;
    }
    SLTimerCmd::restore(node);
    return true;
}

const std::string& SLPersonTimerCmd::getTypeName() const
{
    static const std::string name("SLPersonTimerCmd");
    return name;
}
