-- The start of a new strategic game. The level runs this file once, then
-- calls sl_after_create_game with the id of the nation the player leads.
-- The campaign's own start (date, events, garrisons, commanders) is the
-- table sl_campaign_start of the campaign file.

dofile("data\\StrategicMap\\sl_campaign_1914.lua")

-- The first day of the campaign when the campaign file names none.
local DEFAULT_START = { day = 4, month = 8, year = 1914 }

-- Every city named in the table gets its garrison ("type|count" items).
-- Cities are taken in the map's order, so a start is the same every time.
local function sl_start_garrisons(garrisons)
    if garrisons == nil then
        return
    end
    local names = sl_get_city_names()
    for i = 0, sl_get_city_count() - 1 do
        local name = names[i]
        local squads = name and garrisons[name]
        if squads ~= nil then
            local army = sl_get_city(name):get_army()
            if army ~= nil then
                army:add_squads(squads)
            end
        end
    end
end

-- Every commander of the table is hired by its nation, stands at its city
-- and takes the field with its squads. The cities have no owners yet at this
-- point of a new game, so each row names its nation. A row whose person,
-- nation or city is unknown is passed over.
local function sl_start_commanders(armies)
    if armies == nil then
        return
    end
    for _, row in ipairs(armies) do
        local person = SLPersMan:get_person_by_name(row.person)
        local nation = sl_get_player_by_nation(row.nation)
        local city = sl_get_city(row.city)
        if person ~= nil and nation ~= nil and city ~= nil then
            nation:add_person(person)
            person:set_pos(city:get_pos())
            local army = person:get_army()
            if army ~= nil and row.squads ~= nil then
                army:add_squads(row.squads)
            end
        end
    end
end

function sl_after_create_game(my_player_id)
    if my_player_id ~= nil and my_player_id >= 0 then
        SL:set_my_player_num(my_player_id)
    end
    local start = sl_campaign_start or {}
    local date = start.date or DEFAULT_START
    SL:set_date(date.year, date.month, date.day)
    if start.events ~= nil then
        sl_set_events(start.events)
    end
    sl_start_garrisons(start.garrisons)
    sl_start_commanders(start.armies)
end
