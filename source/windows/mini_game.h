#pragma once
// What the two story mini-games share: a modal window opened by a script through the dialog manager, its
// "skip" and "menu" buttons, the finished flag, the end once the "win" clip has played, and the call back
// into the opening script when the window has closed, while that script is alive.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "source/windows/game_window.h"

class cScriptInterface;

class cMiniGame : public cModalWindow {
public:
    // Hangs below parent (the scene camera object when null); the content is the scene description of that
    // name; "back/interface/skip" and "back/interface/menu" are bound.
    cMiniGame(const std::string& sceneName, cScriptInterface* script, const std::string& callbackName,
              cGameObject* parent);
    ~cMiniGame() override;

    // On closing: the story busy flag is given back (unless the game gave it back on Hide) and the callback
    // is called with 1 when the game was won, 0 when it was skipped.
    void ChangeState(int32_t newState) override;

    // "skip": finished, so the next update closes the window without "win".
    void OnSkip(cGameObject* sender);
    // "menu": to the main menu. The game is skipped too, or it would stay up, modal, over the menu.
    void OnMenu(cGameObject* sender);

    bool finished = false;
    // Left by "skip" or "menu" before it was won.
    bool skipped = false;
    // The opening script (cScriptInterface::GetId), 0 for none.
    uint64_t scriptId = 0;
    std::string callbackName;

protected:
    // Both clips of that name start on the window's subtree.
    void PlayClip(const std::string& clip);
    // The motion or the animation of that name plays somewhere in the window.
    bool IsClipPlaying(const std::string& clip) const;
    // Finished and working: hides the window once "win" is over.
    void HideWhenWon();
};

