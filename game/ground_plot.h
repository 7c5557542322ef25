#pragma once
// A plot of land ("ground_..."), never owned: the player buys it, its "buy" clips play, and once they have
// ended the plot goes and its price is charged; when the money no longer covers the price then, the plot
// stays unbought.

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
    // The money no longer covers the price when the clips end: the plot stays, shown as before the click.
    void RefusePurchase();

    bool bought = false;
};
