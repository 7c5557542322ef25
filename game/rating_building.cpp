/*
 * Keeps the level's rating in step with the rating buildings the player has working. A flag on
 * each building, pendingRating, records whether its people are still to be counted: Update adds
 * them and clears the flag, and OnJobComplete takes them off when a sale or demolition ends. Both
 * go through AddRating to the HUD, which holds the total. The factory registration ties the type
 * names to this class.
 */
#include "game/rating_building.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "source/log.h"
#include "source/windows/game_panel.h"

namespace {

const char kRatingPrefix[] = "raiting_button_";
// sizeof counts the terminating null, hence the minus 1: 15 characters.
const size_t kRatingPrefixLength = sizeof(kRatingPrefix) - 1;

cMapObject* CreateRatingBuilding(const std::string& typeName, cGameObject* level) {
    return new cRatingBuilding(typeName, level);
}

} // namespace

void AddRating(int32_t delta) {
    // The HUD holds the level's one rating; the arrival points and the warning read it there.
    if (cGamePanel* panel = cGamePanel::GetCurrent())
        panel->hud.AddRating(delta);
}

cRatingBuilding::cRatingBuilding(const std::string& name, cGameObject* level) : cBuilding(name, level) {
    // Without a type, people keeps its initial 1.
    if (type)
        people = type->GetInt("people", 1);
    std::string sound = "rating_click";
    SetClickSound(sound);
}

void cRatingBuilding::Update(float dt) {
    cBuilding::Update(dt);
    // Clearing the flag makes this a one-time addition, though Update runs again and again.
    if (pendingRating && owned && state == kWorking && !demolished && !deletePending) {
        pendingRating = false;
        AddRating(people);
    }
}

void cRatingBuilding::OnJobComplete() {
    // People still pending were never added, so a demolition then has nothing to take off.
    if (state == kDemolishing && !pendingRating) {
        AddRating(-people);
    } else if (state == kSelling) {
        AddRating(-people);
        // Arms Update to add the people again once the building is owned and working.
        pendingRating = true;
    }
    cBuilding::OnJobComplete();
}

cGameObject* ShowInfoObject(const char* infoName, const cBuilding& building) {
    // Page 6's own: it hides with the page and the next selection hides it (the panel's direct child of
    // that name is the build buttons' detail block).
    cGamePanel* panel = cGameLevel::Panel();
    cGameObject* shown = panel ? panel->buildingButtons.InfoObject(infoName) : nullptr;
    if (!shown) {
        ZT_LOG(1, "The building action page has no info object \"%s\": %s shows no information", infoName,
               building.name.c_str());
        return nullptr;
    }
    shown->SetVisible(true);
    if (cGameObject* title = shown->node->FindChild("name"))
        title->properties.SetProperty("text_id", building.name);
    return shown;
}

void cRatingBuilding::ShowOwnedActions() {
    ShowSellAndRemove();
}

void cRatingBuilding::OnSelected() {
    if (cGameObject* shown = ShowInfoObject("rating_info", *this))
        if (cGameObject* bag = shown->node->FindChild("bag"))
            bag->properties.SetProperty("text", std::to_string(people));
}

int32_t cRatingBuilding::GetButtonIndex() const {
    if (name.compare(0, kRatingPrefixLength, kRatingPrefix) != 0)
        return -1;
    // "raiting_button_3" gives 3 + 20 = 23, so the registered types span 20 to 25.
    return std::atoi(name.c_str() + kRatingPrefixLength) + 20;
}

void RegisterRatingBuildings(cBuildingFactory& factory) {
    for (int i = 0; i <= 5; ++i)
        factory.Register(kRatingPrefix + std::to_string(i), &CreateRatingBuilding);
}
