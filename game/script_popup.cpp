/*
 * Builds a modal dialog from a scene and brings both ways of closing it, the bound button and the
 * fallback click, to Close, which resumes the level before it calls the script.
 */
#include "game/script_popup.h"

#include "game/game_level.h"
#include "source/log.h"
#include "source/scene/game_object_manager.h"
#include "source/windows/game_panel.h"

cScriptPopup::cScriptPopup(const std::string& sceneName, cGameLevel* level, const std::string& function)
    : cModalWindow(sceneName, level, false), level(level), function(function) {
    keepWorking = true;
    CreateFromScene(sceneName);
    // A null binding means the scene lacks the button, which switches HandleInput to closing on a
    // click.
    hasCloseButton = BindEvent("back/close", "on_click", MemberDelegate(this, &cScriptPopup::Close)) != nullptr;
    if (!hasCloseButton)
        ZT_LOG(1, "Dialog \"%s\" has no \"back/close\": any click closes it", sceneName.c_str());
}

bool cScriptPopup::HandleInput() {
    if (!hasCloseButton && IsUp() && LeftButtonPressed()) {
        Close(this);
        cGameObjectManager::inputConsumed = true;
    }
    return cModalWindow::HandleInput();
}

void cScriptPopup::Close(cGameObject*) {
    // A call while the dialog is not up leaves the level's pause alone and calls no script
    // function.
    if (!IsUp())
        return;
    Hide();
    // The function may open another dialog, which pauses the level again.
    level->paused = false;
    if (cGamePanel* panel = cGamePanel::GetCurrent())
        panel->SetStopped(false);
    if (!function.empty())
        level->CallScript(function);
}
