-- The rules the strategic level runs on every simulation step: sl_main is
-- called once a step after the level's own work. The game's rules grow here
-- as the strategic subsystems come.

dofile("data\\LuaScripts\\sl_skills.lua")
-- The campaign's table: its wars and alliances of the record by date.
dofile("data\\StrategicMap\\sl_campaign_1914.lua")

-- The day the record's wars were last looked at, as year * 10000 + month * 100 + day.
sl_wars_day = nil

-- True when the nation's relation towards the other is still of the type.
local function sl_relation_is(nation, other, type)
    local player = sl_get_player_by_nation(nation)
    if player == nil then
        return false
    end
    local names = sl_get_nations_by_relations(player:get_id(), type) or ""
    for name in string.gmatch(names, "[^|]+") do
        if name == other then
            return true
        end
    end
    return false
end

-- On its day each war or alliance of the record begins, unless the player's
-- own doings have already changed that relation. A game loaded after a day
-- keeps the relations it saved.
local function sl_historic_wars()
    local wars = sl_campaign_start and sl_campaign_start.wars
    local date = SL and SL:get_date()
    if wars == nil or date == nil then
        return
    end
    local today = date.Year * 10000 + date.Month * 100 + date.Day
    if today == sl_wars_day then
        return
    end
    sl_wars_day = today
    for _, war in ipairs(wars) do
        local day = war.date.year * 10000 + war.date.month * 100 + war.date.day
        if day == today and sl_relation_is(war.nation, war.other, war.before) then
            sl_set_relation_type(war.nation, war.other, war.type, war.delta)
        end
    end
end

function sl_main()
    sl_historic_wars()
end
