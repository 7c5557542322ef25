/*
 * Connects the upgradable buildings' shared hooks to the action page of the game panel. The
 * callbacks look up the current panel at each call and do nothing, or answer false or null, when
 * there is none. The upgrade popup is instead copied from the panel being linked, and unlinking
 * compares it to tell whose link is in place.
 */
#include "game/action_page_link.h"

#include <string>

#include "game/upgradable_building.h"
#include "source/windows/building_buttons.h"
#include "source/windows/game_panel.h"
#include "source/windows/popup_window.h"

namespace {

// The current panel's page, found at each call: the hooks never keep a page that may be gone.
cBuildingButtons* Page() {
    cGamePanel* panel = cGamePanel::GetCurrent();
    return panel ? &panel->buildingButtons : nullptr;
}

} // namespace

void LinkActionPage(cGamePanel* panel) {
    if (!panel)
        return;
    sActionPage& hooks = cUpgradableBuilding::ActionPage();
    hooks.isCurrent = [](cBuilding* building) {
        cBuildingButtons* page = Page();
        return page && page->IsCurrent(building);
    };
    hooks.bindButton = [](const std::string& button, const tObjectHandler& handler) {
        if (cBuildingButtons* page = Page())
            page->BindButton(button, handler);
    };
    hooks.setButton = [](const std::string& button, bool visible, bool enabled) {
        if (cBuildingButtons* page = Page())
            page->SetButton(button, visible, enabled);
    };
    hooks.updatePage = [] {
        if (cBuildingButtons* page = Page())
            page->UpdatePage();
    };
    hooks.infoObject = [](const std::string& name) -> cGameObject* {
        const cBuildingButtons* page = Page();
        return page ? page->InfoObject(name) : nullptr;
    };
    hooks.upgradePopup = panel->buildingButtons.upgradePopup;
}

void UnlinkActionPage(cGamePanel* panel) {
    sActionPage& hooks = cUpgradableBuilding::ActionPage();
    // If another panel was linked in the meantime, its popup stands here and its hooks stay.
    // Otherwise a default set replaces them all at once, the popup included.
    if (panel && hooks.upgradePopup == panel->buildingButtons.upgradePopup)
        hooks = sActionPage();
}
