#pragma once
// The credits: a modal window built from a scene description ("credits"; the help page uses it too), opened
// from the main menu and closed by any click. Made at the first opening and reused.

#include <string>

#include "source/windows/game_window.h"

class cCreditsWindow : public cModalWindow {
public:
    // Hangs below the scene camera object; the content comes from the scene description of that name (an
    // empty window without one).
    explicit cCreditsWindow(const std::string& sceneName);
    ~cCreditsWindow() override;

    // A left click hides the window and is taken, so nothing below sees it.
    bool HandleInput() override;
    // Hidden or closed, the window leaves the modal list.
    void SetStateRaw(int32_t newState) override;
};

// The main menu's credits handler: makes the window "credits" once, then shows it. Main thread.
void ShowCredits(cGameObject* sender);
// The credits window while it exists, else null.
cCreditsWindow* GetCreditsWindow();
