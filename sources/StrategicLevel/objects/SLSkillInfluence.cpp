/*
 * Gives a skill influence a name, two integer keys and a Lua parameter table, and moves it to and
 * from an attribute tree for saves. store joins the three keys with underscores into one "Id"
 * string and copies the table under "Params". restore splits that string at each underscore and
 * rebuilds the table. Both constructors make the table through the script manager, so they get a
 * real table only once that manager exists.
 */
#include "StrategicLevel/objects/SLSkillInfluence.h"

#include "StrategicLevel/map/ScriptValues.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/ValueConversions.h"

#include <vector>

// Shared by both constructors, so a missing script manager gives a nil object instead of a call
// through a null pointer.
LuaPlus::LuaObject newEmptyScriptTable()
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    return scripts != nullptr ? scripts->newTable() : LuaPlus::LuaObject();
}

SLSkillInfluence::SLSkillInfluence()
    : params(newEmptyScriptTable())
{
}

SLSkillInfluence::SLSkillInfluence(std::string name, int32_t authorId, int32_t extraId)
    : name(std::move(name))
    , authorId(authorId)
    , extraId(extraId)
    , params(newEmptyScriptTable())
{
}

void SLSkillInfluence::store(const Attr::AttributeHandle& node) const
{
    // For example, name "Pray" with authorId 3 and extraId 7 gives "Pray_3_7"; a negative id keeps
    // its minus sign.
    const std::string id = name + "_" + std::to_string(authorId) + "_" + std::to_string(extraId);
    Attr::getOrCreateChild(node, "Id", Attr::TYPE_STRING)->setValueString(id);
    // Skipped when the table is nil, which is the case when no script manager existed at
    // construction.
    if (params.isTable()) {
        Attr::addChild(node, luaTableToAttributes(params, "Params"));
    }
}

bool SLSkillInfluence::restore(const Attr::AttributeHandle& node)
{
    const std::string id = Attr::getStringValue(Attr::findChild(node, "Id"), std::string());
    if (id.empty()) {
        return false;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    // Cuts at each underscore, so "Pray_3_7" gives "Pray", "3" and "7"; an id with no underscore
    // gives one part and is refused below.
    for (size_t cut = id.find('_'); cut != std::string::npos; cut = id.find('_', start)) {
        parts.push_back(id.substr(start, cut - start));
        start = cut + 1;
    }
    parts.push_back(id.substr(start));
    // Saves write name_first_second: without a key it is no influence.
    if (parts.size() < 2 || parts[0].empty()) {
        logWarning("SkillsInfluences: the influence id \"%s\" has no name and key; left out", id.c_str());
        return false;
    }
    name = parts[0];
    authorId = parts.size() > 1 ? stringToInt(parts[1]) : -1;
    // The second key is read only when exactly three parts came out; with any other count it
    // becomes -1.
    extraId = parts.size() == 3 ? stringToInt(parts[2]) : -1;
    const Attr::AttributeHandle& saved = Attr::findChild(node, "Params");
    // Without a "Params" child or a script manager, params keeps the table it already had.
    if (saved) {
        if (ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance()) {
            params = scripts->newTable();
            attributesToLuaTable(saved, params);
        }
    }
    return true;
}
