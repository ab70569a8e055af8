-- The rules the strategic level runs on every simulation step: sl_main is
-- called once a step after the level's own work. The game's rules grow here
-- as the strategic subsystems come; for now a step needs nothing of them.

dofile("data\\LuaScripts\\sl_skills.lua")

function sl_main()
end
