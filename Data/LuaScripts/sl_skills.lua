-- The skills of the campaign's persons. A skill used on a city calls its
-- function sl_skill_<name>(person, city) when the person stands within the
-- radius of the skill's profession; the skill then reloads for the days of
-- its "Time" in "PersonSkills". The strategic level's rules load this file.

local function reload(person, skill)
    person:init_skill_reloading(skill)
end

-- Posters and speeches: life in the city looks better for a while.
function sl_skill_Propaganda(person, city)
    local factors = city:get_factors()
    factors:set_life_quality_bonus(factors:get_life_quality_bonus() + 10)
    city:set_flashing(true)
    reload(person, "Propaganda")
end

-- Fire in the workshops: the city builds a fifth slower.
function sl_skill_Sabotage(person, city)
    local factors = city:get_factors()
    factors:set_production_speed(factors:get_production_speed() * 0.8)
    city:set_flashing(true)
    reload(person, "Sabotage")
end

-- The guns of the army shell the city: its garrison loses a squad.
function sl_skill_Bombardment(person, city)
    local army = city:get_army()
    if army ~= nil and not army:is_empty() then
        army:remove_rnd_squad()
    end
    city:set_flashing(true)
    reload(person, "Bombardment")
end
