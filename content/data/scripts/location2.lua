-- The level script of location 2 (Coral Bay). "Initialize" runs at the start of every run (and again on a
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

function OnLoading()
end

function Initialize()
    call("load_xml", "location2")
    -- The material page's batches (the bonus button's batch larger still) and the worker page's hires:
    -- amount, price, delivery seconds.
    call("material_config", 0, 40, 800, 20.0)
    call("material_config", 1, 100, 1800, 30.0)
    call("material_config", 2, 240, 4000, 45.0)
    call("material_config", 3, 400, 6000, 40.0)
    call("worker_config", 0, 1, 600, 10.0)
    call("worker_config", 1, 3, 1600, 20.0)
    call("worker_config", 2, 6, 3000, 30.0)
    call("add_param", "money", 9000)
    call("add_param", "workers", 5)
    call("add_param", "materials", 50)
    -- The tasks: what a player builds with the money, materials and workers given and bought here.
    level_tasks.start({
        {name = "income", icon = "income", types = {"income_button_0", "income_button_1", "income_button_2"},
         need = 5, text = "task_income_desc"},
        -- A full guest house: with Palm Cove's, the guests Sunset Isle asks before it opens. The places the
        -- guests enjoy raise the rating that brings them.
        {name = "tourists", icon = "tourists", param = "cur_tourist", need = 8, text = "task_tourists_desc"},
        {name = "help", icon = "help", types = {"help_button_0", "help_button_1"}, need = 1,
         text = "task_help_desc"},
    })
end

function on_goal_closed()
    call("set_fall", true)
end

function OnLevelComplete()
end
