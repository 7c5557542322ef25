#include "source/windows/results_window.h"

#include "source/scene/scene_resource.h"

cResultsWindow::cResultsWindow(const std::string& name, cGameObject* parent)
    : cModalWindow(name, parent, false) {
    cResourceRef<cSceneResource> scene("level_done");
    CreateChildren(scene ? scene->GetRoot() : nullptr);
}

cResultsWindow::~cResultsWindow() = default;
