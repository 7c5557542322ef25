-- The level script of location 3 (Sunset Isle). "Initialize" runs at the start of every run (and again on a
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
    call("load_xml", "location3")
    -- The material page's batches (the bonus button's batch larger still) and the worker page's hires:
    -- amount, price, delivery seconds.
    call("material_config", 0, 60, 1200, 20.0)
    call("material_config", 1, 150, 2700, 30.0)
    call("material_config", 2, 360, 6000, 45.0)
    call("material_config", 3, 600, 9000, 40.0)
    call("worker_config", 0, 1, 900, 10.0)
    call("worker_config", 1, 3, 2400, 20.0)
    call("worker_config", 2, 6, 4500, 30.0)
    call("add_param", "money", 12000)
    call("add_param", "workers", 6)
    call("add_param", "materials", 60)
    -- The tasks: what a player builds with the money, materials and workers given and bought here.
    level_tasks.start({
        {name = "income", icon = "income", types = {"income_button_0", "income_button_1", "income_button_2"},
         need = 6, text = "task_income_desc"},
        {name = "raiting", icon = "raiting",
         types = {"raiting_button_0", "raiting_button_1", "raiting_button_2", "raiting_button_3"}, need = 3,
         text = "task_raiting_desc"},
        {name = "help", icon = "help", types = {"help_button_0", "help_button_1"}, need = 2,
         text = "task_help_desc"},
    })
end

function on_goal_closed()
    call("set_fall", true)
end

function OnLevelComplete()
end

-- ---- The old lighthouse: a building this script drives. It stands on the isle from the start; its one
-- button on the building action page lights the beacon (a short job without workers), and once it is lit
-- the ships bring money, and the button stays greyed with its hint saying so. ----
local lighthouse_cell = 36
local beacon_lit = false

local initialize_before_lighthouse = Initialize
function Initialize()
    initialize_before_lighthouse()
    beacon_lit = false
    local lighthouse = call("build_custom", lighthouse_cell, "lighthouse")
    if lighthouse then
        call("custom_command", lighthouse, "add_button", "light_beacon", "on_light_beacon", "can_light_beacon",
             "lighthouse_hint")
    end
end

function can_light_beacon(building)
    return not beacon_lit
end

function on_light_beacon(building)
    if not beacon_lit then
        call("custom_command", building, "run_job", "building_bars", 0, 4.0, "on_beacon_lit")
    end
end

-- Called at the end of every later job of the building too (a sale, say): it pays only once.
function on_beacon_lit(building)
    if beacon_lit then
        return
    end
    beacon_lit = true
    call("add_param", "money", 1500)
    call("custom_command", building, "hint_icon", "light_beacon", "lit", true)
end
