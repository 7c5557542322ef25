/*
 * Drives a page of build buttons. Creation hooks up the children named after a known building
 * type, a refresh sets what each button shows from the answer of the current game panel, and a
 * click hands the button to that panel's placement. Refresh and click look the panel up anew each
 * time and cope with there being none.
 */
#include "source/windows/building_page.h"

#include "game/building_manager.h"
#include "game/map_object.h"
#include "source/windows/game_panel.h"
#include "source/windows/hint_popup.h"

namespace {

void ShowIndicator(cGameObject* button, const char* name, bool on) {
    if (cGameObject* indicator = button->node->FindChild(name))
        indicator->SetVisible(on);
}

} // namespace

void cBuildingPage::OnCreate() {
    cGeometryObject::OnCreate();
    const cBuildingManager* catalogue = cBuildingManager::Instance();
    for (cGameObject* child : GetChildren()) {
        if (catalogue->FindType(child->name))
            child->SetEventHandler("on_click", MemberDelegate(this, &cBuildingPage::OnBuildButton));
        ShowIndicator(child, "push", false);
    }
}

void cBuildingPage::Update(float dt) {
    // The negative step is a signal, not a time, so it must not reach the base update.
    if (dt < 0.0f)
        Refresh();
    else
        cGeometryObject::Update(dt);
}

void cBuildingPage::Refresh() {
    hasContent = false;
    cGamePanel* panel = cGamePanel::GetCurrent();
    cHoverHint* hints = panel ? panel->hoverHint : nullptr;
    for (cGameObject* child : GetChildren()) {
        if (child->properties.GetProperty("ignore") == "true")
            continue;
        if (properties.enabled)
            ShowIndicator(child, "push", false);
        // Without a panel the answer counts as 2, so the buttons handled here are hidden and
        // hasContent stays false.
        const int32_t availability = panel ? panel->CheckBuildAvailability(child) : 2;
        if (availability == 0 || availability == 1) {
            hasContent = true;
            child->SetVisible(true);
            // Answer 1 still counts as content, though its button takes no clicks.
            child->properties.SetEnabled(availability == 0);
            if (hints)
                hints->SetEntryEnabled(child, true);
            ShowIndicator(child, "lock", false);
        } else {
            child->SetVisible(false);
            if (hints)
                hints->SetEntryEnabled(child, false);
            ShowIndicator(child, "lock", true);
        }
    }
}

void cBuildingPage::OnBuildButton(cGameObject* sender) {
    cBuilding::ClearSelection();
    if (cGamePanel* panel = cGamePanel::GetCurrent())
        panel->placement.SetMode(sender, 1);
}
