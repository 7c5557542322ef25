-- The level script of location 2 (Coral Bay). The base "level_tasks" sets the level up from the level
-- document "location2" at every start and counts the tasks below.

using("level_tasks")

-- The tasks: what a player builds with the money, materials and workers given and bought here.
level_tasks.extend("location2", {
    {name = "income", icon = "income", types = {"income_button_0", "income_button_1", "income_button_2"},
     need = 5, text = "task_income_desc"},
    -- A full guest house: with Palm Cove's, the guests Sunset Isle asks before it opens. The places the
    -- guests enjoy raise the rating that brings them.
    {name = "tourists", icon = "tourists", param = "cur_tourist", need = 8, text = "task_tourists_desc"},
    {name = "help", icon = "help", types = {"help_button_0", "help_button_1"}, need = 1, text = "task_help_desc"},
})
