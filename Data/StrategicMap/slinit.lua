-- The start of a new strategic game. The level runs this file once, then
-- calls sl_after_create_game with the id of the nation the player leads.
-- The campaign's own start (date, events, garrisons, commanders) is the
-- table sl_campaign_start of the campaign file.

dofile("data\\StrategicMap\\sl_campaign_1914.lua")

-- The first day of the campaign when the campaign file names none.
local DEFAULT_START = { day = 4, month = 8, year = 1914 }

function sl_after_create_game(my_player_id)
    if my_player_id ~= nil and my_player_id >= 0 then
        SL:set_my_player_num(my_player_id)
    end
    local start = DEFAULT_START
    if sl_campaign_start ~= nil and sl_campaign_start.date ~= nil then
        start = sl_campaign_start.date
    end
    SL:set_date(start.year, start.month, start.day)
end
