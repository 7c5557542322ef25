-- The tasks every location sets: so many working buildings of the player's of each kind, counted again
-- whenever a building is finished, bought, repaired or upgraded, and once a second. When every task is done
-- the level completes once; the play time then decides the medal (the level document's medal times).
-- A location's script runs this with "using" and calls "level_tasks.start" from its "Initialize" with its
-- table of tasks: {name, icon, the building types that count, how many, text key}; a task may count a
-- level value instead of buildings ("param", read with "get_param": "cur_tourist" for the hotels' guests).

level_tasks = {}

local function call(name, ...)
    local f = _G[name]
    if type(f) == "function" then
        return f(...)
    end
    return nil
end

local tasks = {}
local completed = false

-- The player's working buildings of the types.
function level_tasks.count(types)
    local total = 0
    for _, name in ipairs(types) do
        total = total + (call("building_count", name, "player_own", true) or 0)
    end
    return total
end

-- What the task has reached so far.
function level_tasks.progress(task)
    if task.param then
        return call("get_param", task.param) or 0
    end
    return level_tasks.count(task.types)
end

function level_tasks.start(list)
    tasks = list
    completed = false
    for _, task in ipairs(tasks) do
        call("set_task", task.name, task.icon, task.need, 0, task.text)
    end
end

-- Counts again; completes the level the first time everything is done (a completed level stays so: the
-- results show once and their sound plays once).
function level_tasks.check()
    if completed then
        return
    end
    for _, task in ipairs(tasks) do
        call("modify_task", task.name, level_tasks.progress(task))
    end
    if #tasks > 0 and call("is_level_completed") then
        completed = true
        call("level_complete")
    end
end

function OnTimer(elapsed)
    level_tasks.check()
end
function OnBuildComplete(building)
    level_tasks.check()
end
function OnRepairComplete(building)
    level_tasks.check()
end
function OnUpgradeComplete(building)
    level_tasks.check()
end
