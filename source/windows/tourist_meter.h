#pragma once
// The tourist meter ("touristmetr") of a hotel's scene: one small figure per guest in a row inside the
// meter's box, from its right edge leftward, overlapping evenly once they no longer fit. The figure is the
// child "tourist" of the scene "no_tourist"; the hotel writes the guest count to the property "tourists".

#include <cstdint>
#include <string>

#include "source/bounding_box.h"
#include "source/scene/geometry_object.h"

class cTouristMeter : public cGeometryObject {
public:
    // The figure from "no_tourist", hidden, its box kept; no guests. Without a figure the meter draws
    // nothing.
    cTouristMeter(const std::string& name, cGameObject* parent);
    std::string GetTypeName() const override { return "touristmetr"; }

    // The meter's own box (its model's, in its own space), placed by its world matrix when drawn.
    void OnCreate() override;
    // The plain update, then the hidden figure's, so its animation runs.
    void Update(float dt) override;
    // The meter's own model, then the figures, with depth testing off.
    void Draw() override;

    cGameObject* figure = nullptr;
    cBoundingBox figureBox;
    cBoundingBox meterBox;
    int32_t count = 0;
};
