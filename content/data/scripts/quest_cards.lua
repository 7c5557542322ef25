-- Tom's card pairs: a few seconds after Ada's thanks Tom invites the player to a round of shell pairs
-- by his boat; the game ended, won or skipped, ends his quest, and his thanks claim no win.

local waited = 0

function on_init()
    char_enable("tom", true)
    char_quest("tom", "quest_cards")
    add_dialog_form("bubble_tom")
    -- Said beside the character while the global panel shows it.
    add_dialog_form("bubble_tom_r")
    add_scene("form_marker")
    waited = 0
end

function on_timer()
    if quest_get_progress("cards") ~= "won" then
        waited = waited + 1
        -- Ada speaks first.
        if waited == 3 then
            ask()
        end
    end
end

function ask()
    -- Ada's words give way: the request stands alone, pointing at the boat.
    dlg_close()
    quest_display_dlg("tom", "bubble_tom", "quest_cards_ask")
    dlg_manual_stop(true)
    show_form("form_marker", "tom_boat")
    check_click("tom_boat", "on_boat")
end

function on_character_click(name)
    if quest_get_progress("cards") ~= "won" then
        ask()
    end
end

function on_boat()
    hide_form("form_marker")
    dlg_close()
    quest_progress("cards", "playing")
    show_game("cards_shells", "on_cards_done")
end

function on_cards_done()
    quest_progress("cards", "won")
    quest_display_dlg("tom", "bubble_tom", "quest_cards_done")
    quest_remove("quest_cards")
end
