#pragma once
// The "flash" object: a model that blinks now and then. It shows for "visible_time" seconds, then hides
// for a random wait between "random_min" and "random_max" seconds; with "manual" set it only shows when
// "show_model" is set, and every expiry hides it.

#include <string>

#include "source/scene/game_object.h"
#include "source/scene/model_visual.h"

class cFlashObject : public cGameObject {
public:
    cFlashObject(const std::string& name, cGameObject* parent);

    std::string GetTypeName() const override { return "flash"; }
    // Counts the timer down; on expiry shows or hides the object (its own alpha 1 or 0) and starts the
    // next wait. Then the base update.
    void Update(float dt) override;

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cFlashObject(name, parent);
    }

    cModelVisual* modelVisual;
    float timer = 0.0f;
    float visibleTime = 0.3f;
    float randomMin = 5.0f;
    float randomMax = 10.0f;
    bool shown = true;
    bool manual = false;

private:
    // "show_model": any value starts a flash at once.
    void ShowModel(bool& value);
    void ApplyShown();
};
