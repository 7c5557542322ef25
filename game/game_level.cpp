#include "game/game_level.h"

#include "game/game_state.h"
#include "game/level_script.h"
#include "source/scene/scene_resource.h"

cGameLevel::cGameLevel(const std::string& levelName, const sLevelDesc& description)
    : cGameWindow(levelName, nullptr, false), levelDesc(description) {
    cResourceRef<cSceneResource> scene(levelName);
    CreateChildren(scene ? scene->GetRoot() : nullptr);
    cLevelScript::Instance()->SetLevel(this);
}

cGameLevel::~cGameLevel() {
    if (cLevelScript* levelScript = cLevelScript::Peek())
        levelScript->ClearLevel(this);
}

void cGameLevel::Show() {
    if (cGameState* state = cGameState::GetCurrent()) {
        state->ResetLevel();
        properties.BindInt("max_people", &state->maxPeople);
        properties.BindInt("initial_people", &state->initialPeople);
        properties.BindInt("money", &state->money);
        properties.BindInt("workers", &state->workers);
        properties.BindInt("materials", &state->materials);
    }
    cGameWindow::Show();
}

void cGameLevel::ChangeState(int32_t newState) {
    cGameWindow::ChangeState(newState);
    if (newState == kClosed)
        DeleteLater();
}
