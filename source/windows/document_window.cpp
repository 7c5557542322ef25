#include "source/windows/document_window.h"

#include "source/scene/game_object_manager.h"
#include "source/script/script_interface.h"
#include "source/windows/dialog_manager.h"

cDocumentWindow::cDocumentWindow(const std::string& sceneName, cScriptInterface* script,
                                 const std::string& onClose, cGameObject* parent)
    : cModalWindow(sceneName, parent, true), scriptId(script ? script->GetId() : 0), onClose(onClose) {
    // Only Hide ends a document, so the on-close call and the busy flag's release are never skipped.
    keepWorking = true;
    CreateFromScene(sceneName);
    page = node->FindChild("back");
    BindEvent("back/ok", "on_click", MemberDelegate(this, &cDocumentWindow::OnOk));
}

cDocumentWindow::~cDocumentWindow() {
    if (cDialogManager* manager = cDialogManager::Peek())
        manager->SetBusy(this, false);
}

bool cDocumentWindow::HandleInput() {
    // On the way out already, a click belongs to the windows below.
    if (IsUp() && LeftButtonPressed()) {
        // A hit belongs to the page's own buttons.
        const bool hit = page && page->HitTestVisual(page->GetLocalPickRay());
        if (!hit) {
            Hide();
            cGameObjectManager::inputConsumed = true;
        }
    }
    return cModalWindow::HandleInput();
}

void cDocumentWindow::Show() {
    cModalWindow::Show();
    cDialogManager::Instance()->SetBusy(this, true);
}

void cDocumentWindow::Hide() {
    if (!IsUp())
        return;
    cModalWindow::Hide();
    if (cDialogManager* manager = cDialogManager::Peek())
        manager->SetBusy(this, false);
    CallStoryScript(scriptId, onClose, "Document " + name);
}

void cDocumentWindow::OnOk(cGameObject*) {
    Hide();
}
