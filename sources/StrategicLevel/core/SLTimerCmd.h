// SLTimerCmd: the day-counting timer mixed into the timer commands of
// nations, persons and cities. Each day step counts "Duration" down; at 0 or
// below it calls the Lua function named by "OnTimeOutScriptFunc" with the
// "ScriptParams" table, and the timer is done. The function is named by data
// (scripts, saves): only a plain global name holding a function is called.
// Main thread only.
#pragma once

#include "foundation/attr/Attribute.h"
#include "platform/lua/LuaObject.h"

#include <cstdint>
#include <string>

class SLTimerCmd {
public:
    SLTimerCmd() = default;
    SLTimerCmd(std::string name, int32_t duration, std::string function, const LuaPlus::LuaObject& params);
    virtual ~SLTimerCmd();

    // One day: true when the timer has run out (and called its function).
    bool dayStep();
    // One day counted down without the call: true when the timer has run out.
    bool countDownDay();

    // The four keys into and out of the command's node. A restore without
    // a script manager keeps the saved parameters to write them back.
    void storeTimer(const Attr::AttributeHandle& node) const;
    void restoreTimer(const Attr::AttributeHandle& node);

    const std::string& getTimerName() const { return m_name; }
    int32_t getDuration() const { return m_duration; }
    const std::string& getScriptFunction() const { return m_function; }
    // The parameter table; nil when none (or no script manager).
    LuaPlus::LuaObject getScriptParams() const;

private:
    std::string m_name;
    int32_t m_duration = -1;
    std::string m_function;
    LuaPlus::LuaObject m_params;
    // Parameters read from a save while no script manager existed.
    Attr::AttributeHandle m_savedParams;
};
