#include "source/windows/level_map.h"

#include "game/game.h"
#include "game/quest_manager.h"
#include "source/scene/scene_resource.h"

cLevelMap::cLevelMap(const std::string& name, cGameObject* parent) : cGameWindow(name, parent, false) {
    cResourceRef<cSceneResource> scene("map");
    CreateChildren(scene ? scene->GetRoot() : nullptr);
}

cLevelMap::~cLevelMap() = default;

void cLevelMap::Refresh() {}

bool cLevelMap::HandleInput() {
    return cGameWindow::HandleInput() || cQuestManager::IsStoryInputLocked();
}

void cLevelMap::ChangeState(int32_t newState) {
    cGameWindow::ChangeState(newState);
    cGame* game = cGame::GetCurrent();
    if (newState == kDisappearing && game && game->effectWindow)
        game->effectWindow->Show();
}
