/*
 * Lets two of the three support buildings act on what their "range" child covers. BindChildren
 * finds that child and hides it; selection only changes whether it is seen, while the effect
 * depends on Guards. The acting kinds run the base update, ask Guards, then renew their effect
 * each frame, so nothing is undone when a guard stops: the effect runs out by itself.
 */
#include "game/help_building.h"

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/rating_building.h"
#include "source/log.h"

namespace {

// Each instantiation is a plain function, so the factory can keep its pointer beside the type
// name.
template <class T> cMapObject* CreateHelpBuilding(const std::string& typeName, cGameObject* level) {
    return new T(typeName, level);
}

} // namespace

void cHelpBuilding::BindChildren() {
    cBuilding::BindChildren();
    range = node->FindChild("range");
    if (range)
        range->SetVisible(false);
    else
        ZT_LOG(1, "Support building %s has no child \"range\": it acts on nothing", name.c_str());
}

void cHelpBuilding::ShowOwnedActions() {
    ShowRange();
    ShowSellAndRemove();
}

void cHelpBuilding::OnDeselected() {
    HideRange();
}

void cHelpBuilding::OnSelected() {
    if (cGameObject* shown = ShowInfoObject("support_info", *this))
        if (cGameObject* desc = shown->node->FindChild("desc"))
            desc->properties.SetProperty("text_id", name + "_info");
}

void cHelpBuilding::ShowRange() {
    ShowRangeObject(range);
}

void cHelpBuilding::HideRange() {
    if (range)
        range->SetVisible(false);
}

// Any stopping level holds the guards back, not just the building's own.
bool cHelpBuilding::Guards() const {
    const cGameLevel* stopping = cGameLevel::GetStoppingLevel();
    return owned && range && !stopping;
}

void cRepairGuardBuilding::Update(float dt) {
    cBuilding::Update(dt);
    const cGameLevel* owner = Level();
    if (!Guards() || !owner)
        return;
    // Every building on the grid is asked; only the repairable kinds keep the protection.
    for (cMapObject* object : owner->grid.GetObjects()) {
        cBuilding* building = dynamic_cast<cBuilding*>(object);
        // The guard passes over itself. Renewed each frame, the protection outlasts the last
        // covered frame by kProtection.
        if (building && building != this && building->state == kWorking && building->OverlapsArea(range))
            building->ProtectFromBreakdown(kProtection);
    }
}

void cWaterGuardBuilding::Update(float dt) {
    cBuilding::Update(dt);
    if (cGameLevel* owner = Level(); owner && Guards())
        owner->grid.FlagSafeCells(range);
}

void RegisterHelpBuildings(cBuildingFactory& factory) {
    factory.Register("help_button_0", &CreateHelpBuilding<cRepairGuardBuilding>);
    factory.Register("help_button_1", &CreateHelpBuilding<cPlainHelpBuilding>);
    factory.Register("help_button_2", &CreateHelpBuilding<cWaterGuardBuilding>);
}
