-- The level script of location 3 (Sunset Isle). The base "level_tasks" sets the level up from the level
-- document "location3" at every start and counts the tasks below; this script adds the island's old
-- lighthouse through the base's hooks.

using("level_tasks")

-- The tasks: what a player builds with the money, materials and workers given and bought here.
local island = level_tasks.extend("location3", {
    {name = "income", icon = "income",
     types = {"income_button_0", "income_button_1", "income_button_2", "income_button_3"}, need = 6,
     text = "task_income_desc_3"},
    {name = "raiting", icon = "raiting",
     types = {"raiting_button_0", "raiting_button_1", "raiting_button_2", "raiting_button_3"}, need = 3,
     text = "task_raiting_desc"},
    {name = "help", icon = "help", types = {"help_button_0", "help_button_1"}, need = 2, text = "task_help_desc"},
})

-- ---- The old lighthouse: a building this script drives. It stands on the isle from the start; its one
-- button on the building action page lights the beacon (a short job without workers), and once it is lit
-- the ships bring money, and the button stays greyed with its hint saying so. ----
-- On the north-western shore, beside the hill road, on none of the document's roads.
local lighthouse_cell = 19
local beacon_lit = false

function island.on_start()
    beacon_lit = false
    local lighthouse = build_custom(lighthouse_cell, "lighthouse")
    if lighthouse then
        custom_command(lighthouse, "add_button", "light_beacon", "on_light_beacon", "can_light_beacon",
                       "lighthouse_hint")
    end
end

function can_light_beacon(building)
    return not beacon_lit
end

function on_light_beacon(building)
    if not beacon_lit then
        custom_command(building, "run_job", "building_bars", 0, 4.0, "on_beacon_lit")
    end
end

-- Called at the end of every later job of the building too (a sale, say): it pays only once.
function on_beacon_lit(building)
    if beacon_lit then
        return
    end
    beacon_lit = true
    add_param("money", 1500)
    custom_command(building, "hint_icon", "light_beacon", "lit", true)
end
