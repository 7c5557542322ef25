#pragma once
// The counters part of the game panel: money with a floating indicator of each change, materials, workers,
// tourists and waiting tourists, the income counter and the income cycle that pays the income each time
// the clip "income" of "income_progress" ends, the warning indicator, the medal lines and the time lines.
// It also owns the crew of walking workers, one per hired worker, and sends free workers to the jobs.
//
// The game state holds money, materials, total and busy workers and the play time; the HUD holds the
// level's tourists, rating and income per cycle.

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/worker_crew.h"
#include "source/dsound/sound_resource.h"
#include "source/scene/object_handles.h"

class cBuilding;
class cGameObject;
class cGamePanel;
class cWorkerController;

class cGameHud {
public:
    cGameHud();
    ~cGameHud();
    cGameHud(const cGameHud&) = delete;
    cGameHud& operator=(const cGameHud&) = delete;

    // Finds the counters and indicators below the panel; once, from the panel's constructor.
    void Build(cGamePanel* owner);
    // Zero state for a level that starts or restarts; removes every worker.
    void Reset();
    // Clears the warning, the previous income and the pending arrivals; the money, worker and material
    // counters from the game state.
    void RefreshCounters();

    // Money += delta (held to the int range) at once; a non-zero delta that is not silent starts the
    // floating indicator anew with it ("+250" in font "39", "-80" in font "40").
    void AddMoney(int32_t delta, bool silent);
    // Total workers += delta; the worker counters and walking workers follow.
    void AddWorkers(int32_t delta);
    // The counter of the resource from the game state (wealth and research points have none here), and
    // for money, materials and workers a refresh of the pages, whose buttons follow what the player can
    // now afford.
    void ShowResource(eResource resource);
    void SetMoneyText(int32_t value);
    void SetMaterialsText(int32_t value);
    // Makes the walking workers match the total (lowering it replaces them all), then shows free "/" total.
    // They are made on the walkers' level, else below the panel, and none without a panel.
    void SetWorkersText(int32_t total, int32_t busy);
    void SetIncomeText();
    void SetWaitingText(int32_t count);
    // Positive deltas queue arrival clips; tourists never go below 0.
    void AddTourists(int32_t delta);
    void AddRating(int32_t delta);
    // Every worker of the building's job: busy workers - 1 and the worker finishes its job.
    bool ReleaseWorker(cBuilding* building);
    // Sends count free workers that can reach the building to it, the first at once and each further one
    // 0.25 s later. False, changing nothing, when a worker serves the building already or too few free
    // workers can reach it.
    bool DispatchWorkers(int32_t count, cBuilding* building);
    void UpdateWarning();
    void HideIndicators();
    // The clip "income" starts on the income progress.
    void StartIncomeCycle();
    // The frame's step, after the panel's subtree.
    void Update();

    // The walking workers, live ones only, in hiring order.
    std::vector<cWorkerController*> GetWorkers() const;

    cGameObject* floatingMoney = nullptr;
    // 0 idle (hidden), 1 appearing, 2 working, 3 disappearing.
    int32_t floatingState = 0;
    cGamePanel* panel = nullptr;
    cGameObject* moneyCounter = nullptr;
    cGameObject* workerCounters[2] = {nullptr, nullptr};
    cGameObject* materialCounters[2] = {nullptr, nullptr};
    cGameObject* incomeProgress = nullptr;
    cGameObject* incomeCounter = nullptr;
    cGameObject* touristCounters[2] = {nullptr, nullptr};
    cGameObject* waitingCounters[2] = {nullptr, nullptr};
    // Gold, silver, bronze.
    cGameObject* medalLines[3] = {nullptr, nullptr, nullptr};
    // The play time and the time of the medal still to be had.
    cGameObject* timeLines[2] = {nullptr, nullptr};
    // The object that plays its clip "income" at the end of each income cycle beside the HUD's own (the
    // running level); null when none or once it is gone.
    cObjectRef<cGameObject> extraIncomeObject;
    cGameObject* noMaterialNotes[2] = {nullptr, nullptr};
    cGameObject* arrivalObjects[2] = {nullptr, nullptr};
    cGameObject* plusIndicator = nullptr;
    cGameObject* minusIndicator = nullptr;
    cResourceRef<cSoundResource> cycleSound;
    // The walking workers; they go with the HUD.
    cWorkerCrew crew;
    // Asks the panel to refresh the current page and the page buttons.
    bool needRefresh = false;
    bool warningShown = false;
    int32_t incomePerCycle = 0;
    int32_t previousIncome = 0;
    int32_t pendingArrivals = 0;
    int32_t tourists = 0;
    int32_t rating = 0;
    // A missing income clip is told once.
    bool missingClipLogged = false;

private:
    void UpdateFloating();
    void UpdateIncomeCycle();
    void UpdateMedalLines();
    void ShowFloating(int32_t delta);
    // Whether a free worker can get to the building: a hidden one always (it starts from the work
    // places), a visible one along the roads of the building's level from its cell.
    bool CanReach(const cWorkerController* worker, cBuilding* building);

    // Road checks made this frame, by building handle and worker cell.
    struct sReach {
        int32_t building;
        int32_t cell;
        bool reached;
    };
    std::vector<sReach> reachable;
};

// The way the player's resources change in play (a price, a sale, a refund, a delivery, a reward, a bonus, a
// script's gift): the game state's one operation applies it, held to the int range, and with the panel up
// the HUD shows it (money, unless silent, with its floating figure); without a panel only the game state
// changes. A price the rules take whether or not it is covered (materials at placement, which tested them)
// goes through ChangeResource; a price the player may no longer have goes through PayResource.
void ChangeResource(eResource resource, int64_t delta, bool silent = false);
// Takes the price, shown as ChangeResource shows it, when CanAfford says the player has it; false, changing
// nothing, when not.
bool PayResource(eResource resource, int32_t price);
// Money's change.
inline void ChangeMoney(int32_t delta, bool silent = false) {
    ChangeResource(eResource::Money, delta, silent);
}

// Minutes and seconds, two digits each ("01:15"), made visible; 3600 s or more hides the object. A negative
// or undefined time reads 00:00. A null object is left alone.
void SetTimeText(cGameObject* object, float seconds);
