#pragma once
// The help page: how to play, the panel's buttons and the keys, a modal window built from the scene
// description "help" and closed by any click. The options window's Help opens it, from the main menu and
// from a level alike; it is made at the first opening and reused.

#include <string>

#include "source/windows/game_window.h"

class cHelpWindow : public cModalWindow {
public:
    // Hangs below the scene camera object; the content comes from the scene description of that name (an
    // empty window, with a log line, without one).
    explicit cHelpWindow(const std::string& sceneName);
    ~cHelpWindow() override;

    // A left click hides the window and is taken, so that the options below do not see it.
    bool HandleInput() override;
    // Hidden or closed, the window leaves the modal list.
    void SetStateRaw(int32_t newState) override;
};

// The options window's "help" handler: makes the window "help" once, then shows it over whatever is open.
// Main thread.
void ShowHelp(cGameObject* sender);
// The help window while it exists, else null.
cHelpWindow* GetHelpWindow();
