#include "source/windows/help_window.h"

#include "source/scene/object_handles.h"

namespace {

// Main thread only. A handle, not a pointer: the tree may destroy the window, and the credits window only
// forgets itself as the credits.
int32_t g_help = 0;

} // namespace

void ShowHelp(cGameObject*) {
    cCreditsWindow* help = GetHelpWindow();
    if (!help) {
        help = new cCreditsWindow("help");
        g_help = GetObjectHandle(help);
    }
    help->Show();
}

cCreditsWindow* GetHelpWindow() {
    return dynamic_cast<cCreditsWindow*>(FindObjectByHandle(g_help));
}
