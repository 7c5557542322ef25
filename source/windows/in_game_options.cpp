/*
 * Runs the pause window's buttons and the options window that opens from it. The constructor finds
 * the buttons in the scene, binds their clicks to the On... methods and makes the options window.
 * Leaving for the map or the main menu passes twice through the same method: a click brings a
 * sender and only asks, then the Yes answer comes back without one and does the work. Restart,
 * options and close act at once.
 */
#include "source/windows/in_game_options.h"

#include "game/quest_manager.h"
#include "source/config.h"
#include "source/log.h"
#include "source/text_manager.h"
#include "source/windows/help_window.h"
#include "source/windows/message_box.h"
#include "source/windows/options_menu.h"

cInGameOptions::cInGameOptions(const std::string& name, cGameObject* parent)
    : cModalWindow(name, parent, true), restartEvent(&events["on_restart"]), mapEvent(&events["on_map"]),
      mainMenuEvent(&events["on_main_menu"]) {
    CreateFromScene("in_game_options");
    cGameObject* buttons = node->FindChild("window_options");
    if (buttons) {
        mapButton = buttons->node->FindChild("map");
        toMainMenuButton = buttons->node->FindChild("to_main_menu");
    } else {
        ZT_LOG(1, "%s has no \"window_options\": its buttons answer nothing", name.c_str());
    }
    // Made before the early return below, so the options window and the two stored handlers exist
    // even when the scene has no buttons.
    options = new cOptionsMenu("options");
    options->SetEventHandler("help", StaticDelegate(&ShowHelp));
    onMapHandler = MemberDelegate(this, &cInGameOptions::OnMap);
    onMainMenuHandler = MemberDelegate(this, &cInGameOptions::OnMainMenu);
    // The options' "Main menu" leaves the level as this window's own button does: asked first.
    options->SetEventHandler("back_to_mmenu", onMainMenuHandler);
    if (!buttons)
        return;
    const struct {
        const char* name;
        tObjectHandler handler;
    } bindings[] = {
        {"restart", MemberDelegate(this, &cInGameOptions::OnRestart)},
        {"map", onMapHandler},
        {"to_main_menu", onMainMenuHandler},
        {"options", MemberDelegate(this, &cInGameOptions::OnOptions)},
        {"close", MemberDelegate(this, &cInGameOptions::OnClose)},
    };
    for (const auto& binding : bindings)
        if (cGameObject* button = buttons->node->FindChild(binding.name))
            button->SetEventHandler("on_click", binding.handler);
}

cInGameOptions::~cInGameOptions() {
    onMainMenuHandler.Release();
    onMapHandler.Release();
}

void cInGameOptions::Show() {
    cModalWindow::Show();
    if (!options)
        return;
    // The setting is read afresh at each opening, so a change made elsewhere since the last one
    // appears in the box.
    if (cGameObject* box = options->node->FindChildByPath(kSystemCursorPath))
        box->properties.SetProperty("checked", cConfig::Instance()->GetValue("system_cursor"));
}

void cInGameOptions::BindSystemCursorHandler(const tObjectHandler& handler) {
    if (options)
        options->BindEvent(kSystemCursorPath, "on_click", handler);
}

// The empty second handler means that a No has nothing to run, and the pause window stays as it
// was.
void cInGameOptions::AskToLeave(const tObjectHandler& onYes) {
    cTextManager* texts = cTextManager::Instance();
    ShowMessageBoxYesNo(texts->GetText("warning_title"), texts->GetText("warning_message"), onYes,
                        tObjectHandler());
}

void cInGameOptions::OnRestart(cGameObject* button) {
    // Invoked through a local copy, so a handler that rebinds "on_restart" while it runs does not
    // replace the one being called.
    tObjectHandler handler = *restartEvent;
    if (!handler.IsNull())
        handler->Invoke(button);
    Hide();
}

// Code that wants to leave without the question must pass null; any sender, whatever object it is,
// leads to the question only.
void cInGameOptions::OnMap(cGameObject* sender) {
    if (sender) {
        AskToLeave(onMapHandler);
        return;
    }
    cQuestManager::Instance()->HideAllForms();
    FireEvent("on_map");
    Hide();
}

void cInGameOptions::OnMainMenu(cGameObject* sender) {
    if (sender) {
        AskToLeave(onMainMenuHandler);
        return;
    }
    cQuestManager::Instance()->HideAllForms();
    // The Yes may come from the options' own button: they go with the level.
    if (options && options->IsUp())
        options->Hide();
    // The event comes last, after both windows are hidden, so this method uses no member once the
    // "on_main_menu" handler has run.
    Hide();
    FireEvent("on_main_menu");
}

void cInGameOptions::OnOptions(cGameObject*) {
    if (options)
        options->Show();
}

void cInGameOptions::OnClose(cGameObject*) {
    Hide();
}
