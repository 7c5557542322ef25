#pragma once
// The in-level game panel as far as the game frame and the level scripts reach it: the window
// "game_panel" built from the scene "interface", its copy of the running level's description, its
// counters, and its HUD and goals parts with the operations the level scripts call. The pages, popups and
// the drawn counters of the panel arrive with the game screens.

#include <cstdint>
#include <string>

#include "source/dsound/sound_resource.h"
#include "source/windows/game_window.h"
#include "source/windows/level_map.h"

class cHoverHint;
class cInGameOptions;
struct sTask;

// The panel's counters part.
class cGameHud {
public:
    // Adds the amount to the current game state's money (held to the int range) and sets the refresh
    // flag; a non-zero amount that is not quiet also shows as floating text.
    void ShowFloatingText(int32_t amount, bool quiet);
    void SetWorkersText(int32_t workers, int32_t busyWorkers);
    void SetMaterialsText(int32_t materials);

    // The counters are to be drawn again.
    bool needRefresh = false;
    // The object that plays its animation "income" at the end of each income cycle beside the HUD's own
    // (the running level); null when none.
    cGameObject* extraIncomeObject = nullptr;
    // What the floating text showed last ("+100" or "-100") and its font id, "39" or "40".
    std::string floatingText;
    std::string floatingFont;
};

// The level's goals: the tasks of the current game state that the level script sets and advances.
class cGoals {
public:
    cGoals();

    // Enters or updates the task: text, need, kind and description replaced; done and the current value
    // kept (zero for a new task). Nothing without a current game state.
    void SetTask(const std::string& name, const std::string& text, int32_t need, int32_t kind,
                 const std::string& description);
    // A task not done yet takes the value and is done once the value reaches its need, both read as
    // unsigned 32-bit numbers (so -1 completes any task); "goal_complete" plays when it becomes done.
    void ModifyTask(const std::string& name, int32_t value);
    // Every task of the current game state is done (no tasks count as done); otherwise the forced flag.
    bool AllDone() const;

    // The medal the play time of the current game state earns now against the limits: 1 gold, 2 silver,
    // 3 bronze, 0 none. Whole seconds are compared.
    int32_t GetMedalRank() const;
    // Opens the goals; the callback is called once when they close (CloseWindow).
    void ShowWindow(const tObjectHandler& onClosed);
    // The goals close: the callback given last is called once and forgotten.
    void CloseWindow();

    // Set by the debug keys; makes AllDone true.
    bool forcedDone = false;
    // Medal time limits, seconds of play time.
    float goldTime = 0.0f;
    float silverTime = 0.0f;
    float bronzeTime = 0.0f;
    bool windowOpen = false;
    tObjectHandler closedCallback;
    cResourceRef<cSoundResource> completeSound;
};

class cGamePanel : public cGameWindow {
public:
    // Built detached from the scene "interface" and posted below the scene camera object; it becomes the
    // current game panel.
    cGamePanel();
    ~cGamePanel() override;

    // The one panel, null while none exists.
    static cGamePanel* GetCurrent();
    // Leaves a placement mode; the panel has none yet.
    void CancelPlacement() {}

    sLevelDesc levelDesc;
    // The pause window "in_game_options", a child of the panel.
    cInGameOptions* inGameOptions = nullptr;
    // The hints shown over the panel's buttons; null while the panel has none.
    cHoverHint* hoverHint = nullptr;
    cGameHud hud;
    cGoals goals;
    int32_t income = 0;
    int32_t tourists = 0; // tourists present
    int32_t people = 0;   // never below 0
    // A level waits for the player while frozen; stopped while its script holds it ("stop_level").
    bool frozen = false;
    bool stopped = false;
};
