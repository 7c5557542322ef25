#include "source/windows/mini_game.h"

#include "game/game.h"
#include "source/scene/object_clips.h"
#include "source/script/script_interface.h"
#include "source/windows/dialog_manager.h"

cMiniGame::cMiniGame(const std::string& sceneName, cScriptInterface* script, const std::string& callbackName,
                     cGameObject* parent)
    : cModalWindow(sceneName, parent, true), scriptId(script ? script->GetId() : 0), callbackName(callbackName) {
    // Only a win or the player's skip ends a game.
    keepWorking = true;
    CreateFromScene(sceneName);
    BindEvent("back/interface/skip", "on_click", MemberDelegate(this, &cMiniGame::OnSkip));
    BindEvent("back/interface/menu", "on_click", MemberDelegate(this, &cMiniGame::OnMenu));
}

cMiniGame::~cMiniGame() {
    if (cDialogManager* manager = cDialogManager::Peek())
        manager->SetBusy(this, false);
}

void cMiniGame::ChangeState(int32_t newState) {
    cModalWindow::ChangeState(newState);
    if (newState != kClosed)
        return;
    if (cDialogManager* manager = cDialogManager::Peek())
        manager->SetBusy(this, false);
    // 1 for a game won, 0 for one skipped: the story answers each as it went.
    CallStoryScript(scriptId, callbackName, "Mini-game " + name, {skipped ? 0 : 1});
}

void cMiniGame::OnSkip(cGameObject*) {
    // A game left before it was won stays skipped, however often its buttons are pressed until it has gone.
    if (!finished)
        skipped = true;
    finished = true;
}

void cMiniGame::OnMenu(cGameObject* sender) {
    OnSkip(sender);
    if (cGame* game = cGame::GetCurrent())
        game->OnMainMenu(sender);
}

void cMiniGame::PlayClip(const std::string& clip) {
    ::PlayClip(this, clip);
}

bool cMiniGame::IsClipPlaying(const std::string& clip) const {
    return ClipPlays(this, clip);
}

void cMiniGame::HideWhenWon() {
    if (finished && state == kWorking && !IsClipPlaying("win"))
        Hide();
}
