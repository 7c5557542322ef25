-- Ada's shells: the tide has left treasures on Palm Cove's beach. Ada asks the player to click the shell
-- on the map, the hidden-object game follows, and her thanks hand the story on to Tom's card game.

function on_init()
    char_enable("ada", true)
    char_quest("ada", "quest_shells")
    add_dialog_form("bubble_message")
    -- Said beside the character while the global panel shows it.
    add_dialog_form("bubble_message_r")
    add_scene("form_marker")
    if quest_get_progress("shells") ~= "found" then
        ask()
    end
end

function ask()
    quest_display_dlg("ada", "bubble_message", "quest_shells_ask")
    -- The request stays up until the player has found the beach.
    dlg_manual_stop(true)
    show_form("form_marker", "shell_beach")
    check_click("shell_beach", "on_beach")
end

function on_character_click(name)
    if quest_get_progress("shells") ~= "found" then
        ask()
    end
end

function on_beach()
    hide_form("form_marker")
    dlg_close()
    quest_progress("shells", "searching")
    show_ispy("ispy_beach", "on_found")
end

-- won: 1 when everything was found, 0 when the picture was skipped.
function on_found(won)
    quest_progress("shells", "found")
    if won == 1 then
        quest_display_dlg("ada", "bubble_message", "quest_shells_thanks", "Three")
    else
        quest_display_dlg("ada", "bubble_message", "quest_shells_skipped")
    end
    quest_add("quest_cards")
    quest_remove("quest_shells")
end
