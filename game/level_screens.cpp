/*
 * Hands out pointers to the current panel's own members, valid only as long as that panel lives.
 */
#include "game/level_screens.h"

#include "source/windows/game_panel.h"

cBuildingButtons* LevelActionPage() {
    cGamePanel* panel = cGamePanel::GetCurrent();
    return panel ? &panel->buildingButtons : nullptr;
}

cGameHud* LevelHud() {
    cGamePanel* panel = cGamePanel::GetCurrent();
    return panel ? &panel->hud : nullptr;
}
