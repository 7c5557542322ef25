#pragma once
// The strip over the level map and the other between-level screens ("global_panel"): the player's wealth,
// income and research points, the time left until the wealth reaches 10,000,000, the income paid every
// 30 seconds, and the story characters the quests have enabled, at whose slots speech forms appear.

#include <cstdint>
#include <string>
#include <vector>

#include "source/windows/game_window.h"

class cGameState;

// The current profile's name; empty when none is current.
const std::u16string& GetCurrentProfileName();

class cGlobalPanel : public cGameWindow {
public:
    static constexpr float kIncomePeriod = 30.0f;
    static constexpr float kWealthTarget = 10000000.0f;

    // Without a parent the window stays detached until it is posted (the loading thread builds it so).
    cGlobalPanel(const std::string& name, cGameObject* parent);
    ~cGlobalPanel() override;

    // Each frame from the game object, before the scene update. While a named profile is current: the
    // counters follow the game state, the income timer runs and each time it passes the period the income
    // goes into the wealth (held to the int range) and "on_increase_income" is raised (before the map has
    // summed the player's income the timer waits at the period's end); the time text counts
    // down to the wealth target (another player's clock is not kept: without income it reads
    // "panel_time_none"); the panel's animations show the share of the period gone.
    void Tick(float dt);
    // Places the enabled characters in their slots; a character without a slot is hidden.
    void UpdateCharacters();
    // "_r" for a character shown in the first three slots, "_l" further on, "" when not shown.
    std::string GetCharacterSide(const std::string& character) const;
    // Shows the speech form at the character's slot; while the panel is not working the request waits.
    void ShowDialogHelper(const std::string& character, cGameWindow* form);

    // Characters are clicked here; input stops at the panel while the story holds it or the panel is not
    // working.
    bool HandleInput() override;
    // The base update, then in the working state the income gain is shown once the income changed.
    void Update(float dt) override;
    // On reaching the working state the waiting speech forms are shown.
    void ChangeState(int32_t newState) override;
    // Shows the counters and characters; the animations then follow the income period.
    void Show() override;

    cGameObject* incomeText = nullptr;
    cGameObject* wealthText = nullptr;
    cGameObject* timeText = nullptr;
    cGameObject* researchText = nullptr;
    std::vector<cGameObject*> characterObjects;
    std::vector<cGameObject*> characterSlots;
    struct sFormRequest {
        std::string character;
        cGameWindow* form;
    };
    std::vector<sFormRequest> pendingForms;
    // By position in the game state's enabled characters; null where nothing is shown.
    std::vector<cGameObject*> shownCharacters;
    // The game state whose income was last announced; compared only, never followed.
    const cGameState* seenState = nullptr;
    float lastTime = -1.0f;
    // The player the time text was last written for (compared only, with the name: a new state may take
    // the place of an old one).
    const cGameState* clockState = nullptr;
    std::u16string clockName;
    int32_t announcedIncome = 0;
    int32_t cachedIncome = -1;
    int32_t cachedWealth = -1;
    int32_t cachedResearch = -1;
};

// The time as H:MM:SS, hours without a leading zero; a negative or undefined time reads 0:00:00.
std::string FormatTimeLeft(float seconds);
