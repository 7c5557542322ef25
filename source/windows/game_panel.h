#pragma once
// The in-level game panel as far as the game frame and the level scripts reach it: the window
// "game_panel" built from the scene "interface", its copy of the running level's description, its
// counters, and its HUD and goals parts with the operations the level scripts call. The pages, popups and
// the drawn counters of the panel arrive with the game screens.

#include <cstdint>
#include <string>
#include <vector>

#include "source/dsound/sound_resource.h"
#include "source/windows/building_buttons.h"
#include "source/windows/game_window.h"
#include "source/windows/level_map.h"
#include "source/windows/placement_control.h"

class cHoverHint;
class cGamePanel;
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

// Minutes and seconds, two digits each ("01:15"), made visible; 3600 s or more hides the object. A negative
// or undefined time reads 00:00. A null object is left alone.
void SetTimeText(cGameObject* object, float seconds);

// One displayed row of tasks, on the panel or in the goals window; null where the row has no such child.
struct sTaskRow {
    cGameObject* root = nullptr;
    cGameObject* back = nullptr;
    cGameObject* doneBack = nullptr;
    cGameObject* doneCheck = nullptr;
    cGameObject* need = nullptr;
    cGameObject* longNeed = nullptr;
    cGameObject* current = nullptr;
    cGameObject* longCurrent = nullptr;
    cGameObject* slash = nullptr;
    cGameObject* longSlash = nullptr;
    cGameObject* text = nullptr;
    cGameObject* stars[3] = {nullptr, nullptr, nullptr};
    // Every other child of the bound object: one of them shows, by the task's icon name.
    std::vector<cGameObject*> icons;
};

// The level's goals: the tasks of the current game state that the level script sets and advances, shown
// in the panel's rows "goal_1".."goal_3" and in the goals window "goals" (scene "window_goals"). A stored
// task keeps its icon in "text", its stars in "kind" and its text id in "description".
class cGoals {
public:
    cGoals();

    // Builds the panel rows and the goals window under the panel. Once, from the panel's constructor.
    void Init(cGamePanel* owner);
    // Enters or updates the task: icon, need, stars and text id replaced; done and the current value
    // kept (zero for a new task). Nothing without a current game state.
    void SetTask(const std::string& name, const std::string& icon, int32_t need, int32_t stars,
                 const std::string& textId);
    // A task not done yet takes the value and is done once the value reaches its need, both read as
    // unsigned 32-bit numbers (so -1 completes any task); "goal_complete" plays when it becomes done.
    void ModifyTask(const std::string& name, int32_t value);
    // Every task of the current game state is done (no tasks count as done); otherwise the forced flag.
    bool AllDone() const;
    // Resets the display for a level and fills the medal times and money rewards of the goals window.
    void SetMedalLimits();

    // The medal the play time of the current game state earns now against the limits: 1 gold, 2 silver,
    // 3 bronze, 0 none. Whole seconds are compared.
    int32_t GetMedalRank() const;
    // Fills the research-point rewards and shows the goals window (the panel's "goals" button).
    void ShowWindow(cGameObject* sender);
    // Opens the goals at a level's start; the callback is called once when they close.
    void ShowWindow(const tObjectHandler& onClosed);
    // The goals close now: the window hides and the callback given last is called once and forgotten.
    void CloseWindow();
    // Per frame from the panel: notices the goals window closing.
    void Update(float dt);
    // Shows or hides "window_goal/blank" of the goals window.
    void ShowBlank(bool on);

    void AddPanelRow(cGameObject* rowObject);
    void BindRow(sTaskRow& row, cGameObject* root);
    void FillTaskRow(sTaskRow& row, const sTask& task);

    cGamePanel* panel = nullptr;
    std::vector<cGameObject*> panelRowObjects;
    std::vector<sTaskRow> panelRows;
    std::vector<sTaskRow> windowRows;
    // The tasks touched in this level, in first-touch order; the position is the row index.
    std::vector<std::string> displayedTasks;
    // The goals window; null until Init.
    cModalWindow* window = nullptr;

    // Set by the debug keys; makes AllDone true.
    bool forcedDone = false;
    // Medal time limits, seconds of play time.
    float goldTime = 0.0f;
    float silverTime = 0.0f;
    float bronzeTime = 0.0f;
    bool windowOpen = false;
    tObjectHandler closedCallback;
    cResourceRef<cSoundResource> completeSound;

private:
    // "window_goal/ok": the goals window hides; Update notices it has gone.
    void OnOk(cGameObject* sender);
    // Fills the rows of the task's index, appending it to the displayed tasks when new.
    void Display(const std::string& name, const sTask& task);
};

class cGamePanel : public cGameWindow {
public:
    // Built detached from the scene "interface" and posted below the scene camera object; it becomes the
    // current game panel.
    cGamePanel();
    ~cGamePanel() override;

    // The one panel, null while none exists.
    static cGamePanel* GetCurrent();
    // Leaves a placement mode.
    void CancelPlacement() { placement.Cancel(); }
    // The window's update, then the goals'.
    void Update(float dt) override;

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

    // ---- Pages, placement and the building action page ----
    // Shown afresh for a level: page 0, no placement left over (nothing drawn, normal cursor), no selection.
    void Show() override;
    // A fresh right click leaves a placement mode.
    bool HandleInput() override;
    // The page of that index becomes the only one shown and refreshes at once; an index with no page does
    // nothing but a log line.
    void SelectPage(int32_t index);
    // Every page refreshed; each page button and back shows while its page has content.
    void RefreshPageButtons();
    // 0 the button's building can be built now, 1 it is offered but materials or workers are short, 2 it is
    // not offered in this level.
    int32_t CheckBuildAvailability(const cGameObject* button) const;
    // The page of that index, or null.
    cGameObject* GetPage(int32_t index) const;
    // The children "page_0", "page_1", ..., "button_0", ... and "back_0", ... up to the first missing number.
    std::vector<cGameObject*> pages;
    std::vector<cGameObject*> pageButtons;
    std::vector<cGameObject*> backs;
    int32_t currentPage = 0;
    cPlacementControl placement;
    cBuildingButtons buildingButtons;

private:
    // The panel's own "remove": toggles the demolish mode.
    void OnRemove(cGameObject* sender);
    // The panel's "road", where the interface has one: toggles road painting.
    void OnRoad(cGameObject* sender);
    // ---- end of pages, placement and the building action page ----
};
