#include "source/windows/credits_window.h"

#include "source/scene/game_object_manager.h"

namespace {

// Main thread only: made and shown from a click, forgotten when the tree destroys the window.
cCreditsWindow* g_credits = nullptr;

} // namespace

cCreditsWindow::cCreditsWindow(const std::string& sceneName) : cModalWindow(sceneName, nullptr, true) {
    // A missing scene is logged and leaves an empty window.
    CreateFromScene(sceneName);
}

cCreditsWindow::~cCreditsWindow() {
    if (g_credits == this)
        g_credits = nullptr;
}

bool cCreditsWindow::HandleInput() {
    // On the way out already, a click belongs to the windows below.
    if (IsUp() && LeftButtonPressed()) {
        Hide();
        // The click closed the credits; the windows below must not take it as well.
        cGameObjectManager::inputConsumed = true;
    }
    return cModalWindow::HandleInput();
}

void cCreditsWindow::SetStateRaw(int32_t newState) {
    cModalWindow::SetStateRaw(newState);
    if (newState == kHidden || newState == kClosed)
        SetModal(false);
}

void ShowCredits(cGameObject*) {
    if (!g_credits)
        g_credits = new cCreditsWindow("credits");
    g_credits->Show();
}

cCreditsWindow* GetCreditsWindow() {
    return g_credits;
}
