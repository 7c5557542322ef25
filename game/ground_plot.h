#pragma once
// A plot of land ("ground_..."), never owned: the player buys it, its "buy" clips play, and once they have
// ended the plot goes and its price is charged.

#include <string>

#include "game/map_object.h"

class cGroundPlot : public cBuilding {
public:
    cGroundPlot(const std::string& name, cGameObject* level);

    // The base, then "parent/sfx" hidden, not owned, and no offer running.
    void BindChildren() override;
    // Once, and only when the money covers the price: the purchase clips start; the money is taken when
    // they end.
    bool Buy() override;
    // The base, then the end of a purchase.
    void Update(float dt) override;

    bool bought = false;
};
