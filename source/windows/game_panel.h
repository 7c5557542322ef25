#pragma once
// The in-level game panel: the window "game_panel" built from the scene "interface" that frames a running
// level with its pages ("page_N", opened by the page buttons "button_N" beside the counter plates
// "back_N"), the counters of the HUD, the level's goals and the in-game options. There is one panel; the
// level, its buildings and scripts reach it globally. Its flags hold the level: frozen until the player's
// first action, stopped while a script holds the level.

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "source/bounding_box.h"
#include "source/color.h"
#include "source/dsound/sound_resource.h"
#include "source/windows/building_buttons.h"
#include "source/windows/game_hud.h"
#include "source/windows/game_window.h"
#include "source/windows/level_map.h"
#include "source/windows/placement_control.h"

class cHoverHint;
class cGamePanel;
class cInGameOptions;
class cScriptCallback;
struct sTask;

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
    // Whether a child of a task row (the "goals" scene) is a task's icon rather than a part of the row: a
    // task is named after the icon it shows.
    static bool IsTaskIcon(const std::string& childName);
    // Resets the display for a level and fills the medal times and money rewards of the goals window.
    void SetMedalLimits();

    // The medal the play time of the current game state earns now against the limits. Whole seconds are
    // compared.
    eMedal GetMedal() const;
    // The same as a rank: 1 gold, 2 silver, 3 bronze, 0 none.
    int32_t GetMedalRank() const;
    // Fills the research-point rewards, names the running island in the title and shows the goals window
    // (the panel's "goals" button).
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
    // The player's first action in a level (a building placed, bought, sold, demolished, repaired or
    // upgraded, a lot or materials or workers bought, a scripted building's button) starts its clock, and
    // with it the tourists and the income; later actions find it running. Nothing without a panel.
    static void OnPlayerAction();

    // Blocks its subtree while the story holds the player's input. A fresh left press on a visible page
    // button selects its page in every window state; a fresh right press cancels a placement mode. Outside
    // the working state the children get no input.
    bool HandleInput() override;
    // While busy the subtree steps with 0 but for the options, the goals and the hints; then the HUD, the
    // refresh it asked for, and the hidden material and worker pages.
    void Update(float dt) override;
    // Plays "start", shows, starts the income cycle, page 0, no placement or selection, resets for the
    // level and takes the line's bounds.
    void Show() override;
    // Also shows again what "panel_hide" hid.
    void Hide() override;

    // The page becomes the current and only visible page and refreshes at once; a page number the panel
    // does not have is refused with a log line.
    void SelectPage(int32_t index);
    // Every page refreshes; page button and plate N show exactly while page N has content.
    void RefreshPageButtons();
    void ResetForLevel();
    // 0 the button's building type can be built now, 1 offered here but short of materials or workers,
    // 2 not offered in this level.
    int32_t CheckBuildAvailability(const cGameObject* button) const;
    // The player has the type's materials and (in total) its workers: asked by the build pages and again by
    // the click that places it.
    static bool CanAffordToBuild(const cBuildingType& type);
    // The box of "line_bound" as "line" stands now.
    cBoundingBox GetWorldBounds() const;
    // Holds the clip "income_done" where it is, then stores the flag.
    void SetStopped(bool on);
    // Frozen, stopped, or the options, goals or full-screen effect window shows.
    bool IsBusy() const;
    // The object was hidden by "panel_hide" and not shown again since.
    bool IsHiddenByScript(const cGameObject* object) const;
    // Leaves a placement mode.
    void CancelPlacement();

    // Lua "panel_hide" (paths...), "setupColor" (three "a r g b" texts), "setFreeze" (bool),
    // "hide_awards" ().
    static void LuaPanelHide(cScriptCallback& call);
    static void LuaSetupColor(cScriptCallback& call);
    static void LuaSetFreeze(cScriptCallback& call);
    static void LuaHideAwards(cScriptCallback& call);

    // The page of that number; null when the interface has none.
    cGameObject* GetPage(int32_t index) const;

    sLevelDesc levelDesc;
    // Placing buildings and roads, demolishing, and the building action page.
    cPlacementControl placement;
    cBuildingButtons buildingButtons;
    std::vector<cGameObject*> pages;
    // The pause window "in_game_options", a child of the panel.
    cInGameOptions* inGameOptions = nullptr;
    cGameHud hud;
    cGoals goals;
    std::vector<cGameObject*> pageButtons;
    // Handles of what "panel_hide" hid, in order (twice when hidden twice); a deleted one is skipped.
    std::vector<int32_t> hiddenByScript;
    // One per page button, null where its "click_snd" names no sound.
    std::vector<cResourceRef<cSoundResource>> clickSounds;
    std::vector<cGameObject*> backs;
    cGameObject* line = nullptr;
    // "setupColor"'s second and third colours: the income counter's with and without the warning.
    sColor warningColour;
    sColor normalColour;
    // The hints shown over the panel's buttons; null while the panel has none.
    cHoverHint* hoverHint = nullptr;
    // Over the panel's own "remove" button: what the demolish mode does; null without its scene.
    cHintPopup* demolishModePopup = nullptr;
    cBoundingBox lineBounds;
    int32_t currentPage = 0;
    // A level waits for the player while frozen; stopped while its script holds it ("stop_level").
    bool frozen = false;
    bool stopped = false;

private:
    void OnPageButton(cGameObject* sender);
    void OnRemove(cGameObject* sender);
    void OnRoad(cGameObject* sender);
    void OnMenu(cGameObject* sender);
    // The build buttons of pages 0 to 3 get their info popups as hover entries; each popup fills its page's
    // detail block on the panel ("build_info", "rating_info", "income_info", "support_info").
    void MakeInfoPopups();
    // The demolish mode's button gets its popup, standing above it: the button shows only an icon.
    void MakeDemolishModeHint();
    // The running level has been shown since the panel was: the panel takes a newer place in the draw
    // order, over the island it frames.
    void KeepOverLevel();
};
