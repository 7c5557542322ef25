#pragma once
// A story document: a modal window showing a page (the child "back") that the player dismisses by
// clicking outside it or on its "ok" button. Hiding calls the on-close function of the script that opened
// it, while that script is still alive. The window holds the story busy flag while it is up.

#include <cstdint>
#include <string>

#include "source/windows/game_window.h"

class cScriptInterface;

class cDocumentWindow : public cModalWindow {
public:
    // Hangs below parent (the scene camera object when null); the content is the scene description of
    // that name. Without a child "back" the page is null and any click hides the window.
    cDocumentWindow(const std::string& sceneName, cScriptInterface* script, const std::string& onClose,
                    cGameObject* parent);
    ~cDocumentWindow() override;

    // A click that misses the page hides the window and is taken, so nothing below sees it.
    bool HandleInput() override;
    // Takes the story busy flag.
    void Show() override;
    // Once per showing: gives the busy flag back and calls the on-close function.
    void Hide() override;
    // The "on_click" of "back/ok".
    void OnOk(cGameObject* sender);

    cGameObject* page = nullptr;
    // The opening script's id (cScriptInterface::GetId), 0 for none.
    uint64_t scriptId = 0;
    std::string onClose;
};
