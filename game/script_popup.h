#pragma once
// A dialog a level script opens with "display_dlg": a modal window built from a scene, which pauses the
// level while it is up. Its "back/close" button closes it; a scene without that button closes on any click,
// so the level never stays paused for good. Closing calls the script function the script named.

#include <string>

#include "source/windows/game_window.h"

class cGameLevel;

class cScriptPopup : public cModalWindow {
public:
    // Built from the scene (which must exist) under the level.
    cScriptPopup(const std::string& sceneName, cGameLevel* level, const std::string& function);

    // Without a close button any click while it is up closes it, and is taken.
    bool HandleInput() override;
    // Hidden, the script's function called, the level running again. Once per showing.
    void Close(cGameObject* sender);

    cGameLevel* level;
    std::string function;
    bool hasCloseButton = false;
};
