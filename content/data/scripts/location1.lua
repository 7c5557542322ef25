-- The level script of location 1 (Palm Cove). The base "level_tasks" sets the level up from the level
-- document "location1" at every start and counts the tasks below; this script adds the island's lesson in
-- repairs through the base's hooks.

using("level_tasks")

-- The tasks: what a player builds with the money, materials and workers given and bought here.
local island = level_tasks.extend("location1", {
    {name = "income", icon = "income", types = {"income_button_0", "income_button_1"}, need = 5,
     text = "task_income_desc_1"},
    {name = "raiting", icon = "raiting", types = {"raiting_button_0"}, need = 2, text = "task_raiting_desc_1"},
    -- A full guest house: the island's first tourists, who count towards the islands further out.
    {name = "tourists", icon = "tourists", param = "cur_tourist", need = 4, text = "task_tourists_desc"},
})

-- The island teaches repairs: the first shop to open once the player runs another breaks down. Passers-by
-- alone earn the shops too little for the island's own breakdowns to come early. A building counts once it
-- works, so the one finished last is known for a shop at the next beat, when the shops have gone up by one.
local shops = {"income_button_0", "income_button_1"}
local finished = nil
local shops_then = 0
local repair_taught = false

function island.on_start()
    finished = nil
    repair_taught = false
end

function island.on_build_complete(building)
    finished = building
    shops_then = level_tasks.count(shops)
end

function island.on_timer(elapsed)
    if finished and not repair_taught then
        local now = level_tasks.count(shops)
        if now == shops_then + 1 and now >= 2 then
            repair_taught = true
            break_building(finished)
        end
    end
    finished = nil
end
