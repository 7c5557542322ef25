#pragma once
// The results window of a completed level as far as the game frame reaches it: the modal window built from
// the scene "level_done". The results shown in it arrive with the game screens.

#include <string>

#include "source/windows/game_window.h"

class cResultsWindow : public cModalWindow {
public:
    // Without a parent the window stays detached until it is posted (the loading thread builds it so).
    cResultsWindow(const std::string& name, cGameObject* parent);
    ~cResultsWindow() override;
};
