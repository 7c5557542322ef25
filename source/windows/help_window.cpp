#include "source/windows/help_window.h"

#include "source/scene/game_object_manager.h"

namespace {

// Main thread only: made and shown from a click, forgotten when the tree destroys the window.
cHelpWindow* g_help = nullptr;

} // namespace

cHelpWindow::cHelpWindow(const std::string& sceneName) : cModalWindow(sceneName, nullptr, true) {
    CreateFromScene(sceneName);
}

cHelpWindow::~cHelpWindow() {
    if (g_help == this)
        g_help = nullptr;
}

bool cHelpWindow::HandleInput() {
    // On the way out already, a click belongs to the windows below.
    if (IsUp() && LeftButtonPressed()) {
        Hide();
        cGameObjectManager::inputConsumed = true;
    }
    return cModalWindow::HandleInput();
}

void cHelpWindow::SetStateRaw(int32_t newState) {
    cModalWindow::SetStateRaw(newState);
    if (newState == kHidden || newState == kClosed)
        SetModal(false);
}

void ShowHelp(cGameObject*) {
    if (!g_help)
        g_help = new cHelpWindow("help");
    g_help->Show();
}

cHelpWindow* GetHelpWindow() {
    return g_help;
}
