// SLSkillInfluence: one effect of a person's skill that a script put on a
// city or a person, keyed by its name and two ids (who set it, and a
// second key of the script's choosing), with a free table of parameters.
// Held by value in SLGameObject's list. Main thread only.
#pragma once

#include "foundation/attr/Attribute.h"
#include "platform/lua/LuaObject.h"

#include <cstdint>
#include <string>

class SLSkillInfluence {
public:
    // The empty name, both ids -1 and a new empty table.
    SLSkillInfluence();
    // A new empty parameter table (nil while no script manager exists).
    SLSkillInfluence(std::string name, int32_t authorId, int32_t extraId);

    // "Id" = name_author_extra and, from the parameter table, "Params".
    void store(const Attr::AttributeHandle& node) const;
    // False, nothing changed, when the node has no non-empty "Id".
    bool restore(const Attr::AttributeHandle& node);

    bool matches(const std::string& otherName, int32_t otherAuthor, int32_t otherExtra) const
    {
        return authorId == otherAuthor && name == otherName && extraId == otherExtra;
    }

    std::string name;
    int32_t authorId = -1;
    int32_t extraId = -1;
    LuaPlus::LuaObject params;
};

// A new empty Lua table, or nil without a script manager.
LuaPlus::LuaObject newEmptyScriptTable();
