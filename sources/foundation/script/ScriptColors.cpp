/*
 * Converts a Color to and from a script table with number fields r, g, b and a, building new
 * tables through the script manager's state.
 */
#include "foundation/script/ScriptColors.h"

#include "foundation/script/ScriptManager.h"

void colorToLuaTable(const Color& colour, LuaPlus::LuaObject& out)
{
    out = ScriptMgr::ScriptManager::getInstance()->newTable();
    out.setNumber("r", colour.r);
    out.setNumber("g", colour.g);
    out.setNumber("b", colour.b);
    out.setNumber("a", colour.a);
}

Color luaTableToColor(const LuaPlus::LuaObject& table)
{
    // Channels start at 1 and only number fields overwrite them, so {r = 0.5} gives (0.5, 1, 1,
    // 1).
    Color colour(1.0f, 1.0f, 1.0f, 1.0f);
    float* channels[] = { &colour.r, &colour.g, &colour.b, &colour.a };
    const char* names[] = { "r", "g", "b", "a" };
    for (int i = 0; i < 4; ++i) {
        const LuaPlus::LuaObject field = table.getByName(names[i]);
        if (field.isNumber()) {
            *channels[i] = static_cast<float>(field.getNumber());
        }
    }
    return colour;
}
