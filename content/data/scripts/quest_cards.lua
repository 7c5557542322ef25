-- Tom's card pairs: a few seconds after Ada's last words, once the player has clicked them away or could
-- have read them, Tom invites the player to a round of shell pairs by his boat; the game ended, won or
-- skipped, ends his quest, and he answers a skipped game as skipped.

local waited = 0
local asked = false

local function words(text)
    local count = 0
    for _ in string.gmatch(text, "%S+") do
        count = count + 1
    end
    return count
end

-- The seconds Ada's words after her game may stand before Tom speaks over them: a moment to look up at the
-- bubble, then three words a second, an ordinary reading pace, for the longer of her two answers.
local function reading_time()
    local longest = math.max(words(get_text("quest_shells_thanks")), words(get_text("quest_shells_skipped")))
    return math.max(5, 2 + math.ceil(longest / 3))
end

function on_init()
    char_enable("tom", true)
    char_quest("tom", "quest_cards")
    add_dialog_form("bubble_tom")
    -- Said beside the character while the global panel shows it.
    add_dialog_form("bubble_tom_r")
    add_scene("form_marker")
    waited = 0
    asked = false
end

function on_timer()
    if quest_get_progress("cards") ~= "won" then
        waited = waited + 1
        -- Ada speaks first (the first call comes as the quest starts, with her words).
        if not asked and waited >= 3 and (waited > reading_time() or not dlg_shown("ada", "bubble_message")) then
            asked = true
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
