-- The base of every location's level script, which runs it with "using" and then calls
-- "level_tasks.extend" with its level document's name and its tasks. The base sets the level up at every start
-- (and again on a restart, which wipes whatever the run set up before it): it loads the document, gives the
-- material and worker pages their offers and the run its money, workers and materials, all from the
-- document's "settings", and sets the tasks. A task counts so many working buildings of the player's of each
-- type, again whenever a building is finished, repaired or upgraded and once a second; a task may count a
-- level value instead ("param", read with "get_param": "cur_tourist" for the hotels' guests). When every task
-- is done the level completes once; the play time then decides the medal (the document's medal times).
--
-- What an island does of its own goes into the hooks of the table "extend" returns, each optional:
--   on_start()                   at every start, once the base has set the level up;
--   on_timer(elapsed)            once a second;
--   on_build_complete(building), on_repair_complete(building), on_upgrade_complete(building)
-- The base counts the tasks after each hook, even when the hook fails (its error is raised after the count).

level_tasks = {}

local hook_names = {
    on_start = true,
    on_timer = true,
    on_build_complete = true,
    on_repair_complete = true,
    on_upgrade_complete = true,
}

local document = nil
local island_tasks = {}
local hooks = {}
local tasks = {}
local completed = false

-- The level document names the island's level; the tasks are set at every start. A hook of a name the base
-- never calls is logged as it is set: it would never run.
function level_tasks.extend(name, list)
    document = name
    island_tasks = list or {}
    hooks = setmetatable({}, {
        __newindex = function(table, key, value)
            if not hook_names[key] then
                log("level_tasks: ", tostring(document), " sets a hook ", tostring(key), " that is never called")
            end
            rawset(table, key, value)
        end,
    })
    return hooks
end

-- The player's working buildings of the types.
function level_tasks.count(types)
    local total = 0
    for _, name in ipairs(types) do
        total = total + (building_count(name, "player_own", true) or 0)
    end
    return total
end

-- What the task has reached so far.
function level_tasks.progress(task)
    if task.param then
        return get_param(task.param) or 0
    end
    return level_tasks.count(task.types)
end

function level_tasks.start(list)
    tasks = list
    completed = false
    for _, task in ipairs(tasks) do
        set_task(task.name, task.icon, task.need, 0, task.text)
    end
end

-- Counts again; completes the level the first time everything is done (a completed level stays so: the
-- results show once and their sound plays once).
function level_tasks.check()
    if completed then
        return
    end
    for _, task in ipairs(tasks) do
        modify_task(task.name, level_tasks.progress(task))
    end
    if #tasks > 0 and is_level_completed() then
        completed = true
        level_complete()
    end
end

-- A setting of the level document as text ("" when it has none).
local function setting(name)
    return level_setting(name) or ""
end

-- The page offers of a setting, offers apart by commas, each amount, price and delivery seconds:
-- "20 400 20, 50 900 30" gives {{20, 400, 20}, {50, 900, 30}}.
local function offers(name)
    local list = {}
    for offer in string.gmatch(setting(name), "[^,]+") do
        local numbers = {}
        for number in string.gmatch(offer, "%S+") do
            numbers[#numbers + 1] = tonumber(number) or 0
        end
        list[#list + 1] = numbers
    end
    return list
end

local function run_hook(name, ...)
    local hook = hooks[name]
    if hook then
        return pcall(hook, ...)
    end
    return true
end

-- The hook, then the count; a failed hook's error comes after the count.
local function hook_then_check(name, ...)
    local ran, message = run_hook(name, ...)
    level_tasks.check()
    if not ran then
        error(message, 0)
    end
end

function Initialize()
    load_xml(document)
    -- The material page's batches (its last slot the bonus button's, larger still) and the worker page's
    -- hires.
    for slot, offer in ipairs(offers("material_offers")) do
        material_config(slot - 1, offer[1], offer[2], offer[3])
    end
    for slot, offer in ipairs(offers("worker_offers")) do
        worker_config(slot - 1, offer[1], offer[2], offer[3])
    end
    for _, counter in ipairs({"money", "workers", "materials"}) do
        local amount = tonumber(setting("start_" .. counter))
        if amount then
            add_param(counter, amount)
        end
    end
    level_tasks.start(island_tasks)
    if hooks.on_start then
        hooks.on_start()
    end
end

function OnTimer(elapsed)
    hook_then_check("on_timer", elapsed)
end
function OnBuildComplete(building)
    hook_then_check("on_build_complete", building)
end
function OnRepairComplete(building)
    hook_then_check("on_repair_complete", building)
end
function OnUpgradeComplete(building)
    hook_then_check("on_upgrade_complete", building)
end

-- The opening sequence of falling objects waits for the player to close the goals.
function on_goal_closed()
    set_fall(true)
end
