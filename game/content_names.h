#pragma once
// The names a player's file may hold, read from the content loaded now (see sContentNames).

#include "game/game_state.h"

// The islands of "levels_desc", the researches of "building_config" and those earlier builds sold, the
// scripts (a quest is one), the characters of the scene "characters" and the goal icons of the scene "goals".
// A kind whose resource is missing is left empty, and so not checked.
sContentNames ReadContentNames();
