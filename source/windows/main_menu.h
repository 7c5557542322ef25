#pragma once
// The main-menu screen as far as the game frame reaches it: a modal window whose options window carries the
// system-cursor check box. Its buttons, greeting and profile question arrive with the menus.

#include <string>

#include "source/windows/game_window.h"

class cMainMenuScreen : public cModalWindow {
public:
    // Detached, children from the scene "mainmenu".
    cMainMenuScreen();
    ~cMainMenuScreen() override;

    // The options window opened from the menu; it hangs elsewhere in the tree. Null when there is none.
    cGameObject* optionsWindow = nullptr;
};
