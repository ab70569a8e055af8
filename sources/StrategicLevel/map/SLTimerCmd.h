// SLTimerCmd: the day-counting timer mixed into the timer commands of
// nations, persons and cities. Each day counts "Duration" down; at 0 or
// below it calls the Lua function named by "OnTimeOutScriptFunc" with the
// "ScriptParams" table, and the timer is done. The function is named by data
// (scripts, saves): only a plain global name holding a function is called,
// and its errors are logged, never passed on. Saved as the object
// "SLTimerCmd" of the owning command's node. Main thread only.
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
    virtual bool onDay();
    // One day counted down without the call: true when the timer has run out.
    bool countDownDay();

    // The object "SLTimerCmd" under the command's node. A restore without
    // a script manager keeps the saved parameters to write them back.
    void store(const Attr::AttributeHandle& parent) const;
    // False, the timer as it was, without "SLTimerCmd". A negative
    // "Duration" is taken as 0 with a log line: the timer fires next day.
    bool restore(const Attr::AttributeHandle& parent);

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
