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
    call("set_task", "tourists", "task_tourists", 20, 0, "task_tourists_desc")
    -- The buildings the build pages offer here.
    call("load_xml", "location1")
end

-- A tourist started drowning (its figure's handle).
function OnTouristDrow(figure)
end

function on_goal_closed()
    call("set_fall", true)
end
function OnLevelComplete()
end

-- ---- Completion: once a second the level asks whether its tasks are done, and ends with the results
-- window once they are (the level shows the results only once, but its sound would play at every ask).
local completed = false

local initialize_tasks = Initialize
function Initialize()
    completed = false
    initialize_tasks()
end

function OnTimer()
    if not completed and call("is_level_completed") then
        completed = true
        call("level_complete")
    end
end
