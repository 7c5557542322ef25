#include "source/windows/global_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/game_state.h"
#include "game/quest_manager.h"
#include "source/scene/scene_resource.h"

cGlobalPanel::cGlobalPanel(const std::string& name, cGameObject* parent) : cGameWindow(name, parent, false) {
    cResourceRef<cSceneResource> scene("global_panel");
    CreateChildren(scene ? scene->GetRoot() : nullptr);
}

cGlobalPanel::~cGlobalPanel() = default;

bool cGlobalPanel::HandleInput() {
    return cGameWindow::HandleInput() || cQuestManager::IsStoryInputLocked();
}

std::string cGlobalPanel::GetCharacterSide(const std::string&) const {
    return std::string();
}

void cGlobalPanel::ShowDialogHelper(const std::string&, cGameWindow*) {}

void cGlobalPanel::UpdateCharacters() {}

void cGlobalPanel::Tick(float dt) {
    cGameState* state = cGameState::GetCurrent();
    if (!state || state->GetName().empty())
        return;
    const float time = state->incomeTimer + dt;
    state->incomeTimer = time;
    if (time > kIncomePeriod) {
        state->incomeTimer = std::fmod(time, kIncomePeriod);
        const int64_t wealth = static_cast<int64_t>(state->wealth) + state->income;
        state->wealth = static_cast<int32_t>(
            std::max<int64_t>(std::numeric_limits<int32_t>::min(),
                              std::min<int64_t>(std::numeric_limits<int32_t>::max(), wealth)));
        FireEvent("on_increase_income");
    }
}
