#pragma once
// Rating buildings ("raiting_button_0".."raiting_button_5"): while the player owns one and it works, its
// "people" count toward the level's rating, the number of tourists the island draws. A sale takes them
// off until the building is bought back; a demolition takes them off for good.

#include <cstdint>
#include <string>

#include "game/map_object.h"

class cBuildingFactory;

class cRatingBuilding : public cBuilding {
public:
    // Its people from the type's "people" (1 without one), not yet counted; its click sound "rating_click".
    cRatingBuilding(const std::string& name, cGameObject* level);

    // The first frame it is owned and working, its people join the rating.
    void Update(float dt) override;
    // Before the base completion: a finished sale takes the people off (they come back when it is bought
    // again), a finished demolition takes off what was counted.
    void OnJobComplete() override;
    // The action page: "sell" and "remove", no "upgrade".
    void ShowOwnedActions() override;
    // Page 6's info object "rating_info": the name and the people.
    void OnSelected() override;
    // The number after "raiting_button_" plus 20; -1 for another name.
    int32_t GetButtonIndex() const override;

    int32_t people = 1;
    bool pendingRating = true;
};

// The action page's info object of that name shown, its child "name" given the building's name as
// "text_id"; null, with a log line, when the page has none.
cGameObject* ShowInfoObject(const char* infoName, const cBuilding& building);

// The level's rating changes by the delta and never goes below 0.
void AddRating(int32_t delta);

// The six rating types make rating buildings.
void RegisterRatingBuildings(cBuildingFactory& factory);
