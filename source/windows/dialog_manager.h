#pragma once
// The story dialog manager as far as the game frame reaches it: the busy flag, set while a story dialog, a
// document window or a mini-game is up. The dialogs themselves arrive with the story windows.

#include "source/singleton.h"

class cDialogManager : public Singletone<cDialogManager> {
public:
    bool IsBusy() const { return busy; }

    // Main thread only.
    bool busy = false;
};
