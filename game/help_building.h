#pragma once
// Support buildings ("help_button_0".."help_button_2"): each acts on what lies under its child "range",
// shown while the building is selected. The repair guard keeps the repairable buildings in range from
// breaking down, the water guard keeps the water cells in range safe from drowning, and the third has no
// effect of its own.

#include <string>

#include "game/map_object.h"

class cBuildingFactory;

class cHelpBuilding : public cBuilding {
public:
    using cBuilding::cBuilding;

    // The base children, then "range", hidden. A support building without one acts on nothing (logged).
    void BindChildren() override;
    // The range shows while the player looks at an owned support building, and the action page offers
    // "sell" and "remove".
    void ShowOwnedActions() override;
    void OnDeselected() override;
    // Page 6's info object "support_info": the name and the description "<name>_info".
    void OnSelected() override;
    // The range at depth -100 (x and y kept), shown.
    void ShowRange() override;
    void HideRange() override;

    cGameObject* range = nullptr;

protected:
    // Owned, with a range, and no level is stopping: the guard may act this frame.
    bool Guards() const;
};

// Keeps every working building under the range protected from breakdowns for 5 s more.
class cRepairGuardBuilding : public cHelpBuilding {
public:
    static constexpr float kProtection = 5.0f;
    using cHelpBuilding::cHelpBuilding;
    void Update(float dt) override;
};

// Built, owned, sold and demolished like the others; no effect of its own.
class cPlainHelpBuilding : public cHelpBuilding {
public:
    using cHelpBuilding::cHelpBuilding;
};

// Flags the water cells under the range safe until the level's next drowning check clears them.
class cWaterGuardBuilding : public cHelpBuilding {
public:
    using cHelpBuilding::cHelpBuilding;
    void Update(float dt) override;
};

// "help_button_0" makes a repair guard, "help_button_1" a plain support building, "help_button_2" a water
// guard.
void RegisterHelpBuildings(cBuildingFactory& factory);
