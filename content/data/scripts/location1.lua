-- The level script of location 1 (Palm Cove). "Initialize" runs at the start of every run (and again on a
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
    call("add_param", "money", 6000)
    call("add_param", "workers", 4)
    call("add_param", "materials", 40)
    call("set_task", "tourists", "task_tourists", 20, 0, "task_tourists_desc")
    -- The buildings the build pages offer here.
    call("load_xml", "location1")
end

function on_goal_closed()
    call("set_fall", true)
end

function OnLevelComplete()
end
