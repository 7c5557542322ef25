#pragma once
// The help page: how to play, the panel's buttons and the keys. It behaves as the credits do (a modal window
// from a scene description, closed by any click), so it is a credits window built from the scene "help".
// The options window's Help opens it, from the main menu and from a level alike.

#include "source/windows/credits_window.h"

class cGameObject;

// The options window's "help" handler: makes the window "help" once, then shows it over whatever is open.
// Main thread.
void ShowHelp(cGameObject* sender);
// The help window while it exists, else null.
cCreditsWindow* GetHelpWindow();
