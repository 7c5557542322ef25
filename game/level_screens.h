#pragma once
// What the level, its buildings and walkers need of the screens, in one place. A level runs inside the one
// game panel (`cGamePanel::GetCurrent()`, null while there is none); every call below finds the panel at the
// call and keeps nothing, so a panel that goes leaves no pointer behind in the level.
//
// Through the panel's own operations:
// - money, materials and workers: `ChangeResource`, `PayResource` and `ChangeMoney` (game_hud.h: the game
//   state's one operation per resource, shown on the counters, with or without a panel), and `CanAfford`
//   (game_state.h) for what a button or a price shows;
// - tourists, rating and the counters: `cGameHud::AddTourists`, `AddRating`;
// - the hired workers: `cGameHud::DispatchWorkers`, `ReleaseWorker`. The HUD owns their crew
//   (`cGameHud::crew`, game/worker_crew.h): one `cWorkerController` per hired worker, made on the walkers'
//   level and held by handle, so a level that goes takes its workers and a HUD that goes lets them go. A
//   worker with no way to its job gives the job back through `LevelHud()`.
// - the player's first action, which starts the level clock: `cGamePanel::OnPlayerAction`;
// - placing, demolishing and the preview: `cGamePanel::placement`;
// - the goals and the medal: `cGamePanel::goals`;
// - the building action page and its popups: `LevelActionPage()` below.
// The screens reach the level the other way through `cGameLevel::GetCurrent()` and the handlers the level
// binds on the panel, which are taken back when the level goes.

class cBuildingButtons;
class cGameHud;

// The running panel's building action page; null without a panel.
cBuildingButtons* LevelActionPage();
// The running panel's HUD; null without a panel.
cGameHud* LevelHud();
