#pragma once
// The rescue click's place in the level's input walk: an invisible child of the level that hands every
// frame's input to the level's rescue click. It stands in until the level's own input step calls the
// rescue click first; a second call in one frame finds the helicopter on its way and does nothing.

#include "source/scene/game_object.h"

class cGameLevel;

class cRescueClick : public cGameObject {
public:
    explicit cRescueClick(cGameLevel* level);

    // Never keeps the input from the rest of the level.
    bool HandleInput() override;

private:
    cGameLevel* m_level;
};
