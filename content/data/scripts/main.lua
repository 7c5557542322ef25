-- The main script: the level map's script, run when the main menu has closed ("main") and when a new
-- player has been made ("on_start"); the map's last island's door calls "on_fake_button". "main" shows the
-- lab's button (a bonus), adds the map's assistant bubble and arrow to the story's forms, and starts the
-- story's first quest while it is not done. The map has no house buttons: a house is neither bought nor
-- tried anywhere in this game.
-- Game functions are looked up before use, so the script runs wherever a function is not offered.

local function call(name, ...)
    local f = _G[name]
    if type(f) == "function" then
        return f(...)
    end
    return nil
end

local forms_added = false

function main()
    call("is_level_completed", 1)
    call("apply_bonus", "research")
    -- Once a run: the forms live as long as the game.
    if not forms_added then
        call("add_dialog_form", "common")
        call("add_scene", "build_button_arrow")
        forms_added = true
    end
    -- The story starts with Ada's shells; an active quest is not added twice.
    if call("quest_get_progress", "shells") ~= "found" then
        call("quest_add", "quest_shells")
    end
end

function on_start()
    -- A new player starts with some money and a few workers for the first island.
    call("add_param", "wealth", 5000)
    call("show_dialog", "dialog_welcome", "on_welcome_closed")
end

function on_welcome_closed()
    call("show_document", "document_welcome", "")
end

function on_fake_button()
    call("show_document", "document_welcome", "")
end
