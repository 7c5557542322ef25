-- Tom's card pairs: a few seconds after Ada's thanks Tom invites the player to a round of shell pairs
-- by his boat; the game ended, won or skipped, ends his quest, and he answers a skipped game as skipped.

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

-- won: 1 when the pairs were all found, 0 when the game was skipped.
function on_cards_done(won)
    quest_progress("cards", "won")
    if won == 1 then
        quest_display_dlg("tom", "bubble_tom", "quest_cards_done")
    else
        quest_display_dlg("tom", "bubble_tom", "quest_cards_skipped")
    end
    quest_remove("quest_cards")
end
