// For tests that run Lua text: catching the alerts the runs report and
// describing the values they leave.
#pragma once

#include "platform/lua/LuaObject.h"

#include <string>

namespace testing_support {

// Lua text that points "_ALERT" at a function appending each message to the
// global table "alerts".
inline constexpr const char* kCollectAlerts = "alerts = {} _ALERT = function(m) alerts[#alerts + 1] = m end";

// The last message of an "alerts" table; empty when there is none.
inline std::string lastAlert(const LuaPlus::LuaObject& alerts)
{
    return alerts[static_cast<int>(alerts.getCount())].getString();
}

// A value as "<type> <text>"; booleans as "boolean true" or "boolean false".
inline std::string describeValue(const LuaPlus::LuaObject& value)
{
    if (value.isBoolean()) {
        return value.getBoolean() ? "boolean true" : "boolean false";
    }
    return value.getTypeName() + " " + value.getString();
}

} // namespace testing_support
