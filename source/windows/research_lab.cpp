#include "source/windows/research_lab.h"

#include "source/scene/scene_resource.h"

cResearchLab::cResearchLab(const std::string& name, cGameObject* parent) : cModalWindow(name, parent, false) {
    cResourceRef<cSceneResource> scene("research_lab");
    CreateChildren(scene ? scene->GetRoot() : nullptr);
}

cResearchLab::~cResearchLab() = default;
