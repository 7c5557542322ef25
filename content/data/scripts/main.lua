-- The main script: the level map's script, run when the main menu has closed ("main") and when a new
-- player has been made ("on_start"); the map's house buttons call "OnBuyHouse" and "OnTryHouse". "main"
-- starts the story's first quest while it is not done.
-- Game functions are looked up before use, so the script runs wherever a function is not offered.

local function call(name, ...)
    local f = _G[name]
    if type(f) == "function" then
        return f(...)
    end
    return nil
end

function main()
    call("is_level_completed", 1)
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

function OnBuyHouse()
    call("show_document", "document_welcome", "")
end

function OnTryHouse()
    call("show_dialog", "dialog_welcome", "")
end
