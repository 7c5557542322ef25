-- The level script of location 2 (Coral Bay). "Initialize" runs at the start of every run (and again on a
-- restart, which wipes whatever the run set up before it), so the level's starting money, workers,
-- materials and tasks are set there, and so is its level document once the level reads one.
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
    call("set_task", "tourists", "task_tourists", 30, 0, "task_tourists_desc")
end

function on_goal_closed()
    call("set_fall", true)
end

function OnLevelComplete()
end
