/*
 * Keeps the panel's counters and indicators in step with the game state and runs the income cycle.
 * Build looks up the scene objects once; one the scene lacks stays null, and the code that uses it
 * skips it. A resource change is applied to the game state first and then read back by
 * ShowResource, so the text shows the value the state really holds. DispatchWorkers and
 * ReleaseWorker move the crew between free and busy, and SetWorkersText fits the crew to the
 * worker total. Update runs once a frame and advances the floating figure, the arrival clips, the
 * warning, the income cycle and the medal lines.
 */
#include "source/windows/game_hud.h"

#include <algorithm>
#include <cstdint>

#include "game/cell_grid.h"
#include "game/game_level.h"
#include "game/game_state.h"
#include "game/hotel.h"
#include "game/map_object.h"
#include "game/repairable_building.h"
#include "game/worker_controller.h"
#include "source/dsound/sound_player.h"
#include "source/log.h"
#include "source/math_utils.h"
#include "source/scene/motion_player.h"
#include "source/scene/object_clips.h"
#include "source/scene/object_handles.h"
#include "source/scene/object_motions.h"
#include "source/string_utils.h"
#include "source/windows/game_panel.h"

namespace {

// ---- Clips ----

bool AnythingPlays(const cGameObject* object) {
    // A null object counts as not playing, so callers that wait for a clip to end must test for
    // null themselves.
    return object && (object->animations->IsAnyAnimationPlaying() || object->motions->IsMotionPlaying());
}

// The object's current animation or current motion clip is that one.
bool CurrentClipIs(const cGameObject* object, const std::string& clip) {
    if (!object)
        return false;
    if (object->animations->GetAnimationName() == clip)
        return true;
    const cMotionPlayer* player = object->motions->player;
    if (!player || !player->currentClip)
        return false;
    // The motion player keeps a pointer to its clip and not a name, so the name is looked up in
    // its clips and the addresses are compared.
    auto found = player->clips.find(clip);
    return found != player->clips.end() && &found->second == player->currentClip;
}

void SetText(cGameObject* object, const std::string& text) {
    if (object)
        object->properties.SetProperty("text", text);
}

// Only a change is written: writing the same flag again would end a "just shown" the scene has not seen yet.
void ShowChanged(cGameObject* object, bool on) {
    if (object && object->properties.visible != on)
        object->SetVisible(on);
}

cGameObject* Find(cGamePanel* panel, const char* path) {
    cGameObject* found = panel->node->FindChildByPath(path);
    // Told here, at lookup, because later uses of the null pointer are silent.
    if (!found)
        ZT_LOG(2, "The game panel has no \"%s\": it is not shown", path);
    return found;
}

} // namespace

cGameHud::cGameHud() : cycleSound("turn_complete") {}

cGameHud::~cGameHud() = default;

void cGameHud::Build(cGamePanel* owner) {
    panel = owner;
    if (!owner)
        return;
    // Pairs each path with the address of the field it fills. Several counters exist twice, below
    // "back_N" and below "page_N", and both copies get the same text later.
    const struct {
        const char* path;
        cGameObject** field;
    } objects[] = {
        {"small_money", &floatingMoney},
        {"money_icon/money", &moneyCounter},
        {"back_5/worker_icon/worker", &workerCounters[0]},
        {"page_5/worker_big_icon/worker", &workerCounters[1]},
        {"back_4/material_icon/material", &materialCounters[0]},
        {"page_4/material_big_icon/material", &materialCounters[1]},
        {"income_progress", &incomeProgress},
        {"income", &incomeCounter},
        {"back_0/tourist/tourist", &touristCounters[0]},
        {"page_0/tourist_big_icon/tourist", &touristCounters[1]},
        {"back_1/bag_icon/bag", &waitingCounters[0]},
        {"page_1/bag_big_icon/bag", &waitingCounters[1]},
        {"line/gold", &medalLines[0]},
        {"line/silver", &medalLines[1]},
        {"line/bronze", &medalLines[2]},
        {"line/cur_time", &timeLines[0]},
        {"line/goal_time", &timeLines[1]},
        {"back_4/no_material", &noMaterialNotes[0]},
        {"page_4/no_material", &noMaterialNotes[1]},
        {"back_1/bag_animated", &arrivalObjects[0]},
        {"page_1/bag_animated", &arrivalObjects[1]},
        {"line/plus", &plusIndicator},
        {"line/minus", &minusIndicator},
    };
    for (const auto& object : objects)
        *object.field = Find(owner, object.path);
    // The clip is started once here; afterwards Update only switches the notes' visibility.
    for (cGameObject* note : noMaterialNotes)
        PlayClip(note, "no_material");
}

std::vector<cWorkerController*> cGameHud::GetWorkers() const {
    return crew.GetWorkers();
}

// Touches the HUD's own values and texts, not the game state. The warning flag and the queued
// arrivals are left to RefreshCounters.
void cGameHud::Reset() {
    ShowChanged(floatingMoney, false);
    floatingState = 0;
    tourists = 0;
    rating = 0;
    previousIncome = 0;
    incomePerCycle = 0;
    SetText(incomeCounter, "0");
    SetText(moneyCounter, "0");
    for (cGameObject* counter : materialCounters)
        SetText(counter, "0");
    // A total of 0 also empties the crew, since SetWorkersText makes the walking workers match the
    // total.
    SetWorkersText(0, 0);
    if (incomeProgress)
        incomeProgress->animations->SetAnimationPosition(0.0f);
    HideIndicators();
    if (incomeCounter && panel)
        incomeCounter->transform.SetColour(panel->normalColour);
}

void cGameHud::RefreshCounters() {
    warningShown = false;
    // With 0 here Update does not call UpdateWarning until a frame has stored a positive income
    // and the income then changes.
    previousIncome = 0;
    pendingArrivals = 0;
    const cGameState* state = cGameState::GetCurrent();
    SetMoneyText(state ? state->money : 0);
    SetWorkersText(state ? state->workers : 0, state ? state->busyWorkers : 0);
    SetMaterialsText(state ? state->materials : 0);
}

void cGameHud::ShowFloating(int32_t delta) {
    if (!floatingMoney)
        return;
    floatingMoney->SetVisible(true);
    floatingMoney->properties.SetProperty("text", delta > 0 ? "+" + IntToString(delta) : IntToString(delta));
    floatingMoney->properties.SetProperty("font_id", delta > 0 ? "39" : "40");
    PlayClip(floatingMoney, "appear");
    // Starting again at 1 lets a new change replace a figure still on screen; the two amounts are
    // not added up.
    floatingState = 1;
}

void cGameHud::AddMoney(int32_t delta, bool silent) {
    if (delta != 0 && !silent)
        ShowFloating(delta);
    if (cGameState* state = cGameState::GetCurrent())
        state->Add(eResource::Money, delta);
    // The counter takes the state's value and not the old text plus delta, so an amount the state
    // has limited is shown as limited.
    ShowResource(eResource::Money);
}

void cGameHud::AddWorkers(int32_t delta) {
    if (cGameState* state = cGameState::GetCurrent())
        state->Add(eResource::Workers, delta);
    ShowResource(eResource::Workers);
}

void cGameHud::ShowResource(eResource resource) {
    const cGameState* state = cGameState::GetCurrent();
    // Without a game state the money and worker counters keep their last text, while materials
    // fall back to 0.
    switch (resource) {
    case eResource::Money:
        if (state)
            SetMoneyText(state->money);
        break;
    case eResource::Materials:
        SetMaterialsText(state ? state->materials : 0);
        break;
    case eResource::Workers:
    case eResource::BusyWorkers:
        if (state)
            SetWorkersText(state->workers, state->busyWorkers);
        break;
    case eResource::Wealth:
    case eResource::ResearchPoints:
        return;
    }
    // Busy workers share the workers' counter but ask for no refresh of the pages.
    if (resource != eResource::BusyWorkers)
        needRefresh = true;
}

void ChangeResource(eResource resource, int64_t delta, bool silent) {
    cGamePanel* panel = cGamePanel::GetCurrent();
    // AddMoney changes the game state itself, so this branch must return before the Add below, or
    // the delta would count twice.
    if (resource == eResource::Money && panel) {
        panel->hud.AddMoney(HoldToInt32(delta), silent);
        return;
    }
    if (cGameState* state = cGameState::GetCurrent())
        state->Add(resource, delta);
    if (panel)
        panel->hud.ShowResource(resource);
}

bool PayResource(eResource resource, int32_t price) {
    if (!CanAfford(resource, price))
        return false;
    // Widened before the minus sign, because negating the lowest 32-bit value would overflow.
    ChangeResource(resource, -int64_t{price});
    return true;
}

void cGameHud::SetMoneyText(int32_t value) {
    SetText(moneyCounter, IntToString(value));
}

void cGameHud::SetMaterialsText(int32_t value) {
    for (cGameObject* counter : materialCounters)
        SetText(counter, IntToString(value));
}

void cGameHud::SetWorkersText(int32_t total, int32_t busy) {
    total = std::max(0, total);
    // They walk over the level's island and move with its update, whatever the panel shows.
    cGameObject* parent = nullptr;
    if (panel) {
        // The cast gives both branches of the choice one type, as a level and a panel are
        // different classes.
        cGameLevel* level = cGameLevel::GetWalkersLevel();
        parent = level ? static_cast<cGameObject*>(level) : panel;
    }
    // What SetCount returns is taken off the busy count before the text is made. With a total of
    // 5, 2 busy and 0 returned the text is "3/5"; with 2 returned it is "5/5".
    busy = std::max(0, busy - crew.SetCount(total, parent));
    const std::string text = IntToString(total - busy) + "/" + IntToString(total);
    for (cGameObject* counter : workerCounters)
        SetText(counter, text);
}

void cGameHud::SetIncomeText() {
    SetText(incomeCounter, IntToString(incomePerCycle));
}

void cGameHud::SetWaitingText(int32_t count) {
    for (cGameObject* counter : waitingCounters)
        SetText(counter, IntToString(count));
}

void cGameHud::AddTourists(int32_t delta) {
    // Only arrivals queue clips; a departure lowers the number but cancels no clip already queued.
    // The sums are made in 64 bits so that they cannot wrap before they are held to the int range.
    // With 3 tourists a delta of -5 gives 0.
    if (delta > 0)
        pendingArrivals = HoldToInt32(int64_t{pendingArrivals} + delta);
    tourists = std::max(0, HoldToInt32(int64_t{tourists} + delta));
}

void cGameHud::AddRating(int32_t delta) {
    rating = std::max(0, HoldToInt32(int64_t{rating} + delta));
}

bool cGameHud::ReleaseWorker(cBuilding* building) {
    crew.Release(building);
    // Read after the release, so the text shows the busy count the release left behind.
    if (const cGameState* state = cGameState::GetCurrent())
        SetWorkersText(state->workers, state->busyWorkers);
    return true;
}

bool cGameHud::CanReach(const cWorkerController* worker, cBuilding* building) {
    if (!worker->properties.visible)
        return true;
    const cGameLevel* level = building->Level();
    // A building outside a level is judged on the grid the workers walk on; with no such level
    // either, a visible worker cannot reach it.
    if (!level)
        level = cGameLevel::GetWalkersLevel();
    if (!level)
        return false;
    const cCellGrid& grid = level->grid;
    // The fourth row of the world matrix is the worker's position; its height is dropped because
    // the grid is flat.
    const cVector3d at(worker->transform.world.m[3][0], worker->transform.world.m[3][1], 0.0f);
    int32_t column = 0, row = 0;
    if (!grid.WorldToCell(at, column, row) || !grid.IsInside(building->footprint))
        return false;
    // A job waits for its workers frame after frame, and workers often stand on the same cell: each road
    // check is made once a frame for a building and a cell.
    const sReach key{GetObjectHandle(building), row * grid.GetWidth() + column, false};
    // The cell number is row * width + column, so row 3, column 4 on a grid 20 wide is 64. The
    // building is part of the key because the answer depends on both ends of the way.
    for (const sReach& known : reachable)
        if (known.building == key.building && known.cell == key.cell)
            return known.reached;
    const bool reached =
        grid.ComputeDistances(sCellRect{column, row, column + 1, row + 1}, building->footprint);
    reachable.push_back(sReach{key.building, key.cell, reached});
    return reached;
}

bool cGameHud::DispatchWorkers(int32_t count, cBuilding* building) {
    // A count of 0 is allowed: it sends nobody and succeeds, unless a worker already serves the
    // building.
    if (!building || count < 0)
        return false;
    const std::vector<cWorkerController*> live = GetWorkers();
    for (const cWorkerController* worker : live)
        if (worker->GetJob() == building)
            return false;
    // The first count free workers that can get there; the others are not asked.
    std::vector<cWorkerController*> candidates;
    for (cWorkerController* worker : live) {
        // Stopping here spares the road checks for workers that would not be sent.
        if (static_cast<int32_t>(candidates.size()) >= count)
            break;
        if (worker->free && CanReach(worker, building))
            candidates.push_back(worker);
    }
    // Tested before the first change, so a refusal leaves the workers and the busy count as they
    // were.
    if (count > static_cast<int64_t>(candidates.size()))
        return false;
    cGameState* state = cGameState::GetCurrent();
    // The delay spreads the departures: three workers leave after 0, 0.25 and 0.5 s.
    float delay = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        if (state)
            state->Add(eResource::BusyWorkers, 1);
        candidates[static_cast<size_t>(i)]->SendToJob(building, delay);
        delay += 0.25f;
    }
    if (state)
        SetWorkersText(state->workers, state->busyWorkers);
    return true;
}

void cGameHud::UpdateWarning() {
    int64_t freePlaces = 0;
    for (const cHotel* hotel : cHotel::GetInstances(cGameLevel::GetCurrent()))
        if (hotel->owned)
            freePlaces += hotel->FreePlaces();
    // Warns when the owned hotels have more free places than the rating can still fill. With a
    // rating of 20 and 12 tourists, 8 free places are fine and 9 raise the warning. A broken
    // building raises it whatever the places.
    bool on = freePlaces > int64_t{rating} - tourists;
    for (const cRepairableBuilding* building : cRepairableBuilding::GetInstances(cGameLevel::GetCurrent()))
        on = on || building->IsBroken();
    // Acting only on a change keeps the clip from starting over at each call.
    if (on == warningShown)
        return;
    warningShown = on;
    HideIndicators();
    if (on)
        PlayClip(minusIndicator, "minus_show");
    if (incomeCounter && panel)
        incomeCounter->transform.SetColour(on ? panel->warningColour : panel->normalColour);
}

void cGameHud::HideIndicators() {
    // Only an indicator whose current clip is the "show" one is hidden, so one that was not up
    // plays no "hide" clip.
    if (CurrentClipIs(plusIndicator, "plus_show"))
        PlayClip(plusIndicator, "plus_hide");
    if (CurrentClipIs(minusIndicator, "minus_show"))
        PlayClip(minusIndicator, "minus_hide");
}

void cGameHud::StartIncomeCycle() {
    PlayClip(incomeProgress, "income");
}

void cGameHud::UpdateFloating() {
    if (!floatingMoney)
        return;
    // Indexed by floatingState, so the order must match the states; the empty entry stands for
    // idle and is never played. Each state lasts until its clip ends, and after "disappear" the
    // figure is hidden and idle again.
    const char* const clips[] = {"", "appear", "working", "disappear"};
    if (floatingState < 1 || floatingState > 3 || ClipPlays(floatingMoney, clips[floatingState]))
        return;
    if (floatingState == 3) {
        floatingMoney->SetVisible(false);
        floatingState = 0;
        return;
    }
    floatingState += 1;
    PlayClip(floatingMoney, clips[floatingState]);
}

void cGameHud::UpdateIncomeCycle() {
    // An idle bar counts as a finished cycle. Unless StartIncomeCycle has run before, the first
    // Update therefore pays at once.
    if (!incomeProgress || AnythingPlays(incomeProgress))
        return;
    // The cycle's length is the clip's: without it every frame would end a cycle and pay.
    StartIncomeCycle();
    if (!AnythingPlays(incomeProgress)) {
        if (!missingClipLogged)
            ZT_LOG(1, "\"income_progress\" has no clip \"income\" that plays: no income is paid");
        missingClipLogged = true;
        return;
    }
    // An income of 0 shows no floating figure, but the clips and the sound below still play.
    AddMoney(incomePerCycle, false);
    if (panel)
        PlayClip(panel, "income_done");
    PlayClip(extraIncomeObject, "income");
    if (cycleSound)
        cSoundPlayer::Instance()->Play(cycleSound.Get(), false, false);
}

void cGameHud::UpdateMedalLines() {
    const eMedal medal = panel ? panel->goals.GetMedal() : eMedal::None;
    const eMedal lineMedals[3] = {eMedal::Gold, eMedal::Silver, eMedal::Bronze};
    for (int32_t i = 0; i < 3; ++i) {
        cGameObject* line = medalLines[i];
        if (!line)
            continue;
        const bool hidden = panel && panel->IsHiddenByScript(line);
        ShowChanged(line, medal == lineMedals[i] && !hidden);
    }
    const cGameState* state = cGameState::GetCurrent();
    SetTimeText(timeLines[0], state ? state->levelTime : 0.0f);
    // Above the 3600 s limit of SetTimeText, so the goal time is hidden when no medal is left to
    // win.
    float goal = 3601.0f;
    if (panel && medal == eMedal::Gold)
        goal = panel->goals.goldTime;
    else if (panel && medal == eMedal::Silver)
        goal = panel->goals.silverTime;
    else if (panel && medal == eMedal::Bronze)
        goal = panel->goals.bronzeTime;
    SetTimeText(timeLines[1], goal);
}

void cGameHud::Update() {
    // Roads, buildings and workers may have moved since: the next frame checks afresh.
    reachable.clear();
    // The first arrival object sets the pace for both: one queued tourist is taken each time its
    // clip has ended, so three arrivals play three times in a row. Without that object the queue
    // stays as it is.
    if (pendingArrivals > 0 && arrivalObjects[0] && !AnythingPlays(arrivalObjects[0])) {
        pendingArrivals -= 1;
        for (cGameObject* arrival : arrivalObjects)
            PlayClip(arrival, "tourist_in");
    }
    UpdateFloating();
    ShowChanged(incomeCounter, !(panel && panel->frozen));
    const cGameState* state = cGameState::GetCurrent();
    for (cGameObject* note : noMaterialNotes)
        ShowChanged(note, !state || state->materials <= 0);
    // Must come before previousIncome is overwritten below, or no change would ever be seen.
    if (previousIncome > 0 && previousIncome != incomePerCycle)
        UpdateWarning();
    previousIncome = incomePerCycle;
    UpdateIncomeCycle();
    UpdateMedalLines();
    // AddTourists writes no text itself, so its changes appear here.
    for (cGameObject* counter : touristCounters)
        SetText(counter, IntToString(tourists));
}

void SetTimeText(cGameObject* object, float seconds) {
    if (!object)
        return;
    // Keeps the minutes at 59 or less, so two digits are enough. An undefined time fails this
    // comparison and is turned into 0 below.
    if (seconds >= 3600.0f) {
        object->SetVisible(false);
        object->SetJustShown(false);
        return;
    }
    // Checked before the conversion: a negative or undefined time would make a negative or unbounded int.
    if (!(seconds > 0.0f))
        seconds = 0.0f;
    object->SetVisible(true);
    // Both conversions cut the fraction off: 125.9 s gives 2 minutes and a rest of 5, shown as
    // "02:05".
    const int minutes = static_cast<int>(seconds / 60.0f);
    const int rest = static_cast<int>(seconds - static_cast<float>(minutes) * 60.0f);
    auto two = [](int value) {
        return value < 10 ? "0" + IntToString(value) : IntToString(value);
    };
    object->properties.SetProperty("text", two(minutes) + ":" + two(rest));
}
