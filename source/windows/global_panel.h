#pragma once
// The panel shown between and in levels, as far as the game frame reaches it: the window built from the
// scene "global_panel", and its income clock, which pays the game state's income into the wealth every
// 30 seconds of play. The counters and characters drawn on it arrive with the game screens.

#include <string>

#include "source/windows/game_window.h"

class cGlobalPanel : public cGameWindow {
public:
    static constexpr float kIncomePeriod = 30.0f;

    // Without a parent the window stays detached until it is posted (the loading thread builds it so).
    cGlobalPanel(const std::string& name, cGameObject* parent);
    ~cGlobalPanel() override;

    // Each frame from the game object. While a named profile is current: the game state's income timer
    // runs, and each time it passes the period the income goes into the wealth (held to the int range)
    // and "on_increase_income" is raised.
    void Tick(float dt);
    // Keeps the panel's input while the story holds the player's (cQuestManager::IsStoryInputLocked).
    bool HandleInput() override;

    // The story's characters on the panel. No character is drawn on it yet: none has a side, a speech form
    // asked for at a character is not shown there, and there is nothing to place.
    // "_r" or "_l" for a character shown on the panel, "" otherwise.
    std::string GetCharacterSide(const std::string& character) const;
    // Shows the speech form at the character's place on the panel.
    void ShowDialogHelper(const std::string& character, cGameWindow* form);
    // Places the game state's enabled characters.
    void UpdateCharacters();
};
