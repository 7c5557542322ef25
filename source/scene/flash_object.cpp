/*
 * Blinks a model by switching its alpha on a countdown, either by itself or only when asked.
 */
#include "source/scene/flash_object.h"

#include "source/random.h"

cFlashObject::cFlashObject(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), modelVisual(new cModelVisual(this)) {
    SetVisual(modelVisual);
    properties.BindBool("manual", &manual);
    properties.BindFloat("visible_time", &visibleTime);
    properties.BindFloat("random_min", &randomMin);
    properties.BindFloat("random_max", &randomMax);
    properties.BindBoolAccessor("show_model", cDelegateHolder<bool&>(),
                                MemberDelegate(this, &cFlashObject::ShowModel));
}

void cFlashObject::ApplyShown() {
    // Hidden by alpha, not by the visible flag: a parent's update passes by children that are not
    // visible, and the timer would stop.
    transform.SetColour(shown ? sColor(1, 1, 1, 1) : sColor(1, 1, 1, 0));
}

void cFlashObject::ShowModel(bool&) {
    timer = visibleTime;
    shown = true;
    ApplyShown();
}

void cFlashObject::Update(float dt) {
    timer -= dt;
    if (timer < 0.0f) {
        // The timer starts at 0 with shown set, so the first expiry hides the model.
        shown = manual ? false : !shown;
        // RandomRange gives the minimum without drawing when the range is empty or reversed.
        timer = shown ? visibleTime : RandomRange(randomMin, randomMax);
        ApplyShown();
    }
    cGameObject::Update(dt);
}
