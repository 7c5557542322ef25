#include "source/windows/game_panel.h"

#include <atomic>
#include <cstdint>
#include <limits>

#include "game/game_state.h"
#include "source/dsound/sound_player.h"
#include "source/math_utils.h"
#include "source/scene/scene_resource.h"
#include "source/string_utils.h"
#include "source/windows/in_game_options.h"

namespace {

std::atomic<cGamePanel*> g_gamePanel{nullptr};


} // namespace

void cGameHud::ShowFloatingText(int32_t amount, bool quiet) {
    if (amount != 0 && !quiet) {
        floatingText = amount > 0 ? "+" + IntToString(amount) : IntToString(amount);
        floatingFont = amount > 0 ? "39" : "40";
    }
    if (cGameState* state = cGameState::GetCurrent())
        state->money = AddHeld(state->money, amount);
    needRefresh = true;
}

void cGameHud::SetWorkersText(int32_t, int32_t) {}

void cGameHud::SetMaterialsText(int32_t) {}

cGoals::cGoals() : completeSound("goal_complete") {}

void cGoals::SetTask(const std::string& name, const std::string& text, int32_t need, int32_t kind,
                     const std::string& description) {
    cGameState* state = cGameState::GetCurrent();
    if (!state)
        return;
    sTask& task = state->tasks[name];
    task.text = text;
    task.need = need;
    task.kind = kind;
    task.description = description;
}

void cGoals::ModifyTask(const std::string& name, int32_t value) {
    cGameState* state = cGameState::GetCurrent();
    if (!state)
        return;
    sTask& task = state->tasks[name];
    if (task.done)
        return;
    task.current = value;
    task.done = static_cast<uint32_t>(value) >= static_cast<uint32_t>(task.need);
    if (task.done && completeSound)
        cSoundPlayer::Instance()->Play(completeSound.Get(), false, false);
}

bool cGoals::AllDone() const {
    const cGameState* state = cGameState::GetCurrent();
    if (state) {
        bool all = true;
        for (const auto& entry : state->tasks)
            all = all && entry.second.done;
        if (all)
            return true;
    }
    return forcedDone;
}

int32_t cGoals::GetMedalRank() const {
    const cGameState* state = cGameState::GetCurrent();
    const float played = state ? state->levelTime : 0.0f;
    // Truncated toward zero, held to the int range: a damaged limit must not overflow the conversion.
    auto whole = [](float seconds) {
        if (!(seconds > -2147483648.0f))
            return seconds != seconds ? 0LL : -2147483648LL;
        return seconds < 2147483647.0f ? static_cast<long long>(seconds) : 2147483647LL;
    };
    const long long t = whole(played);
    if (t <= whole(goldTime))
        return 1;
    if (t <= whole(silverTime))
        return 2;
    if (t <= whole(bronzeTime))
        return 3;
    return 0;
}

void cGoals::ShowWindow(const tObjectHandler& onClosed) {
    closedCallback = onClosed;
    windowOpen = true;
}

void cGoals::CloseWindow() {
    windowOpen = false;
    // Taken first: the callback may open the goals again.
    tObjectHandler callback = closedCallback;
    closedCallback.Release();
    if (!callback.IsNull())
        callback->Invoke(nullptr);
}

cGamePanel::cGamePanel() : cGameWindow("game_panel", nullptr, false) {
    keepWorking = true;
    cResourceRef<cSceneResource> scene("interface");
    CreateChildren(scene ? scene->GetRoot() : nullptr);
    inGameOptions = new cInGameOptions("in_game_options", this);
    PostAttachToCamera();
    g_gamePanel.store(this, std::memory_order_release);
}

cGamePanel::~cGamePanel() {
    cGamePanel* self = this;
    g_gamePanel.compare_exchange_strong(self, nullptr);
}

cGamePanel* cGamePanel::GetCurrent() {
    return g_gamePanel.load(std::memory_order_acquire);
}
