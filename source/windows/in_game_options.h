#pragma once
// The pause window of a running level: restart the level, go to the level map or back to the main menu
// (both after a Yes/No question), open the options, close. The game panel creates it and handles its
// events; it owns its own options window.

#include <string>

#include "source/windows/game_window.h"

class cOptionsMenu;

class cInGameOptions : public cModalWindow {
public:
    // Children from the scene description "in_game_options"; a null parent hangs the window below the scene
    // camera object. Its options window is made from the scene "options" and posted on its own.
    cInGameOptions(const std::string& name, cGameObject* parent);
    ~cInGameOptions() override;

    // The options' system-cursor box shows the setting "system_cursor" whenever this window opens.
    void Show() override;

    // The "on_click" of the options' system-cursor box.
    void BindSystemCursorHandler(const tObjectHandler& handler);

    // "on_restart" with the button, then the window hides.
    void OnRestart(cGameObject* button);
    // A click (a sender) asks first; the Yes answer (no sender) hides the quest forms, raises "on_map" and
    // hides the window.
    void OnMap(cGameObject* sender);
    // As OnMap, but the window (and its options, whose "back_to_mmenu" comes here too) hides before
    // "on_main_menu" is raised.
    void OnMainMenu(cGameObject* sender);
    void OnOptions(cGameObject* sender);
    void OnClose(cGameObject* sender);

    tObjectHandler* restartEvent;
    tObjectHandler* mapEvent;
    tObjectHandler* mainMenuEvent;
    cGameObject* mapButton = nullptr;
    cGameObject* toMainMenuButton = nullptr;
    cOptionsMenu* options = nullptr;
    // Each is both its button's click handler and the Yes handler of its question.
    tObjectHandler onMapHandler;
    tObjectHandler onMainMenuHandler;

private:
    void AskToLeave(const tObjectHandler& onYes);
};
