/*
 * Builds the information windows of income buildings and hotels and writes the building's current
 * figures into them. Each constructor loads its scene through BuildInfoWindow and keeps pointers
 * to the controls it finds, any of which may be null. Place positions the window through the base
 * class and then calls Refresh, which reads the building anew, so the figures are as fresh as the
 * last Place or Refresh.
 */
#include "source/windows/building_info_window.h"

#include "game/hotel.h"
#include "game/income_building.h"
#include "source/log.h"
#include "source/scene/scene_resource.h"
#include "source/string_utils.h"

std::string IncomeFigureText(int32_t current, int32_t full) {
    // A non-zero income hides the full figure, so callers pass 0 for it and skip computing it.
    // (50, 0) gives "50", (0, 120) gives "0/120" and (0, 0) gives "0".
    if (current != 0)
        return IntToString(current);
    return full == 0 ? "0" : "0/" + IntToString(full);
}

// Signs light up from the last to the first: level 1 shows just signs[2], level 2 adds signs[1],
// and level 3 shows all three. Level 0 hides them all.
void ShowLevelSigns(cGameObject* const signs[3], int32_t level) {
    for (int32_t k = 1; k <= 3; ++k)
        if (signs[k - 1])
            signs[k - 1]->SetVisible(level > 3 - k);
}

// The window's name is also the name of its scene. signs is written only when "back" is found, and
// a sign the scene lacks becomes null; on a null result the caller's array is untouched.
cGameObject* BuildInfoWindow(cHintPopup* window, cGameObject* signs[3]) {
    const std::string& name = window->name;
    cResourceRef<cSceneResource> scene(name);
    if (!scene || !scene->GetRoot() || !window->CreateChildren(scene->GetRoot())) {
        ZT_LOG(1, "Information window scene \"%s\" not found: the window stays empty", name.c_str());
        window->OnCreate();
        return nullptr;
    }
    cGameObject* back = window->node->FindChild("back");
    if (!back) {
        ZT_LOG(1, "Information window \"%s\" has no \"back\": it shows no figures", name.c_str());
        return nullptr;
    }
    const char* names[3] = {"upgrade_1", "upgrade_2", "upgrade_3"};
    for (int k = 0; k < 3; ++k)
        signs[k] = back->node->FindChild(names[k]);
    return back;
}

cIncomeInfoWindow::cIncomeInfoWindow(const std::string& name, cGameObject* parent, cIncomeBuilding* building)
    : cHintPopup(name, parent, false), building(building) {
    if (cGameObject* back = BuildInfoWindow(this, signs)) {
        title = back->node->FindChild("name");
        money = back->node->FindChild("m");
        moneyIcon = back->node->FindChild("icon");
        brokenNote = back->node->FindChild("broken");
    }
}

void cIncomeInfoWindow::Place(cGameObject* target) {
    cHintPopup::Place(target);
    Refresh();
}

void cIncomeInfoWindow::Refresh() {
    if (!building)
        return;
    if (title)
        title->properties.SetProperty("text_id", building->name);
    if (money) {
        const int32_t current = building->GetIncome();
        money->properties.SetProperty("text", IncomeFigureText(current, current ? 0 : building->GetFullIncome()));
    }
    // A broken building earns nothing until mended: the window says so and what the repair takes, where the
    // income and the level signs stand otherwise.
    const bool broken = brokenNote && building->owned && building->broken;
    // Without a "broken" note the window does not count as broken and keeps showing income and
    // level signs. The repair figures are written even while the note is hidden.
    if (brokenNote) {
        brokenNote->SetVisible(broken);
        if (cGameObject* materials = brokenNote->node->FindChild("m"))
            materials->properties.SetProperty("text", IntToString(building->repairMaterials));
        if (cGameObject* workers = brokenNote->node->FindChild("w"))
            workers->properties.SetProperty("text", IntToString(building->repairWorkers));
    }
    for (cGameObject* figure : {money, moneyIcon})
        if (figure)
            figure->SetVisible(!broken);
    // ShowLevelSigns sets every sign again on this path, so signs hidden during a breakdown come
    // back once the building is mended.
    if (!broken)
        ShowLevelSigns(signs, building->level);
    else
        for (cGameObject* sign : signs)
            if (sign)
                sign->SetVisible(false);
}

// ---- The hotel's window ----

cHotelInfoWindow::cHotelInfoWindow(const std::string& name, cGameObject* parent, cHotel* building)
    : cHintPopup(name, parent, false), building(building) {
    if (cGameObject* back = BuildInfoWindow(this, signs)) {
        title = back->node->FindChild("name");
        income = back->node->FindChild("cur_income");
        occupancy = back->node->FindChild("tourist");
    }
}

void cHotelInfoWindow::Place(cGameObject* target) {
    cHintPopup::Place(target);
    Refresh();
}

void cHotelInfoWindow::Refresh() {
    if (!building)
        return;
    if (title)
        title->properties.SetProperty("text_id", building->name);
    ShowLevelSigns(signs, building->level);
    if (income) {
        const int32_t current = building->GetIncome();
        income->properties.SetProperty("text",
                                       IncomeFigureText(current, current ? 0 : building->FullHouseIncome()));
    }
    // With 3 tourists and a capacity of 20 the text is "3 / 20".
    if (occupancy)
        occupancy->properties.SetProperty("text", IntToString(building->tourists) + " / " +
                                                      IntToString(building->capacity));
}
