-- The level script of location 1 (Palm Cove). "Initialize" runs at the start of every run (and again on a
-- restart, which wipes whatever the run set up before it), so the level's starting money, workers,
-- materials and tasks are set there, and so is its level document.
-- Game functions are looked up before use, so the script runs wherever a function is not offered.

local function call(name, ...)
    local f = _G[name]
    if type(f) == "function" then
        return f(...)
    end
    return nil
end

-- The tasks and the level's end, shared by the locations.
call("using", "level_tasks")

-- What the island's lesson in repairs remembers (below); set again at every start.
local shops = {"income_button_0", "income_button_1"}
local finished = nil
local shops_then = 0
local repair_taught = false

function OnLoading()
end

function Initialize()
    call("load_xml", "location1")
    -- The material page's batches (the bonus button's batch larger still) and the worker page's hires:
    -- amount, price, delivery seconds.
    call("material_config", 0, 20, 400, 20.0)
    call("material_config", 1, 50, 900, 30.0)
    call("material_config", 2, 120, 2000, 45.0)
    call("material_config", 3, 200, 3000, 40.0)
    call("worker_config", 0, 1, 300, 10.0)
    call("worker_config", 1, 3, 800, 20.0)
    call("worker_config", 2, 6, 1500, 30.0)
    call("add_param", "money", 6000)
    call("add_param", "workers", 4)
    call("add_param", "materials", 40)
    finished = nil
    repair_taught = false
    -- The tasks: what a player builds with the money, materials and workers given and bought here.
    level_tasks.start({
        {name = "income", icon = "income", types = {"income_button_0", "income_button_1"}, need = 5,
         text = "task_income_desc_1"},
        {name = "raiting", icon = "raiting", types = {"raiting_button_0"}, need = 2,
         text = "task_raiting_desc_1"},
        -- A full guest house: the island's first tourists, who count towards the islands further out.
        {name = "tourists", icon = "tourists", param = "cur_tourist", need = 4, text = "task_tourists_desc"},
    })
end

-- The island teaches repairs: the first shop to open once the player runs another breaks down. Passers-by
-- alone earn the shops too little for the island's own breakdowns to come early. A building counts once it
-- works, so the one finished last is known for a shop at the next beat, when the shops have gone up by one.
function OnBuildComplete(building)
    finished = building
    shops_then = level_tasks.count(shops)
    level_tasks.check()
end

function OnTimer(elapsed)
    if finished and not repair_taught then
        local now = level_tasks.count(shops)
        if now == shops_then + 1 and now >= 2 then
            repair_taught = true
            call("break_building", finished)
        end
    end
    finished = nil
    level_tasks.check()
end

-- A tourist started drowning (its figure's handle).
function OnTouristDrow(figure)
end

function on_goal_closed()
    call("set_fall", true)
end
function OnLevelComplete()
end
