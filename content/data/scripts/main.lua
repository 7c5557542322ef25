-- The main script: the level map's script, run when the main menu has closed ("main") and when a new
-- player has been made ("on_start"); the map's last island's door calls "on_fake_button". "main" shows the
-- lab's button (a bonus), adds the map's assistant bubble and arrow to the story's forms, and starts the
-- story's first quest while it is not done. The map has no house buttons: a house is neither bought nor
-- tried anywhere in this game.

local forms_added = false

function main()
    is_level_completed(1)
    apply_bonus("research")
    -- Once a run: the forms live as long as the game.
    if not forms_added then
        add_dialog_form("common")
        add_scene("build_button_arrow")
        forms_added = true
    end
    -- The story starts with Ada's shells; an active quest is not added twice.
    if quest_get_progress("shells") ~= "found" then
        quest_add("quest_shells")
    end
end

function on_start()
    -- A new player starts with some money and a few workers for the first island.
    add_param("wealth", 5000)
    show_dialog("dialog_welcome", "on_welcome_closed")
end

function on_welcome_closed()
    show_document("document_welcome", "")
end

function on_fake_button()
    show_document("document_welcome", "")
end
