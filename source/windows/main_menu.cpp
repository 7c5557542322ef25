#include "source/windows/main_menu.h"

#include "source/scene/scene_resource.h"

cMainMenuScreen::cMainMenuScreen() : cModalWindow("Main Menu", nullptr, false) {
    cResourceRef<cSceneResource> scene("mainmenu");
    CreateChildren(scene ? scene->GetRoot() : nullptr);
}

cMainMenuScreen::~cMainMenuScreen() = default;
