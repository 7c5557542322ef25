#pragma once
// The level screen as far as the game frame reaches it: a window named after the level, built from the
// scene of that name, that is the level scripts' running level while it lives, resets the game state's
// level values and binds its counters when it starts, raises "on_level_stop" when the player leaves it,
// and deletes itself once closed. The island, its grid, buildings, walkers, events and the level's own
// script functions arrive with the game simulation.

#include <string>

#include "source/windows/game_window.h"
#include "source/windows/level_map.h"

class cGameLevel : public cGameWindow {
public:
    // Detached: the game posts it below the scene camera object. It becomes the running level.
    cGameLevel(const std::string& levelName, const sLevelDesc& description);
    // No longer the running level (unless a newer level already is).
    ~cGameLevel() override;

    // Starts the level: the game state's level values are reset and the properties "max_people",
    // "initial_people", "money", "workers" and "materials" are bound to them; then the window shows.
    void Show() override;
    // Closed, the level deletes itself at the next update of its parent.
    void ChangeState(int32_t newState) override;

    sLevelDesc levelDesc;
};
