#pragma once
// The research lab as far as the game frame reaches it: the modal window "research_lab" built from its
// scene. The researches offered in it arrive with the game screens.

#include <string>

#include "source/windows/game_window.h"

class cResearchLab : public cModalWindow {
public:
    // Without a parent the window stays detached until it is posted (the loading thread builds it so).
    cResearchLab(const std::string& name, cGameObject* parent);
    ~cResearchLab() override;
};
