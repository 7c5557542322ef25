/*
 * Runs two-state objects whose clicks and "checked" property share one path, SetChecked, which
 * stores the value, refreshes the look and fires "on_click". HandleInput tracks the press and
 * calls SetChecked on the release. The radio adds a pass over its siblings that unchecks the other
 * radios, each through its own SetChecked.
 */
#include "source/scene/checkbox_object.h"

#include "source/scene/model_visual.h"

namespace {

// The atlas cell of a check box or radio: rows tested from the top, columns unchecked and checked.
void ApplyCheckLook(cGameObject* object, bool checked, bool pressed, bool hover) {
    static const float kCells[4][2][2] = {
        {{0.5f, 0.5f}, {0.75f, 0.5f}},  // disabled
        {{0.5f, 0.0f}, {0.25f, 0.5f}},  // pressed
        {{0.25f, 0.0f}, {0.0f, 0.5f}},  // hover
        {{0.0f, 0.0f}, {0.75f, 0.0f}},  // otherwise
    };
    // The first true test picks the row: an enabled, checked box under the pointer and not pressed
    // takes row 2, column 1, which is (0, 0.5).
    const int row = !object->properties.enabled ? 0 : pressed ? 1 : hover ? 2 : 3;
    const float* cell = kCells[row][checked ? 1 : 0];
    if (object->visual)
        object->visual->SetTextureOffset(cell[0], cell[1]);
}

} // namespace

// ---- cCheckboxObject ----

cCheckboxObject::cCheckboxObject(const std::string& name, cGameObject* parent)
    : cClickableObject(name, parent), modelVisual(new cModelVisual(this)) {
    SetVisual(modelVisual);
    properties.BindBoolAccessor("checked", MemberDelegate(this, &cCheckboxObject::GetCheckedValue),
                                MemberDelegate(this, &cCheckboxObject::SetCheckedValue));
}

void cCheckboxObject::RefreshLook() {
    ApplyCheckLook(this, checked, pressed, hover);
}

void cCheckboxObject::SetChecked(bool on) {
    if (on == checked)
        return;
    checked = on;
    RefreshLook();
    FireEvent("on_click");
}

bool cCheckboxObject::HandleInput() {
    // TrackHover must run before pressed is tested, as leaving clears pressed and so lets the look
    // be refreshed.
    if (TrackHover() && !pressed)
        RefreshLook();
    const sLeftButton left = GetLeftButton();
    if (left.pressed && hover) {
        pressed = true;
        RefreshLook();
    } else if (left.released && pressed) {
        // Cleared before SetChecked, whose refresh would otherwise pick the pressed row.
        pressed = false;
        SetChecked(!checked);
    }
    return false;
}

// ---- cRadioObject ----

cRadioObject::cRadioObject(const std::string& name, cGameObject* parent)
    : cClickableObject(name, parent), modelVisual(new cModelVisual(this)) {
    SetVisual(modelVisual);
    const cDelegateHolder<bool&> getter = MemberDelegate(this, &cRadioObject::GetCheckedValue);
    const cDelegateHolder<bool&> setter = MemberDelegate(this, &cRadioObject::SetCheckedValue);
    properties.BindBoolAccessor("checked", getter, setter);
    // UncheckSiblings is given this name, so sibling check boxes, which bind only "checked", keep
    // their state.
    properties.BindBoolAccessor("radio", getter, setter);
}

void cRadioObject::RefreshLook() {
    ApplyCheckLook(this, checked, pressed, hover);
}

void cRadioObject::SetChecked(bool on) {
    if (on == checked)
        return;
    checked = on;
    // checked is already set here, so sibling handlers see the new state. With radio A checked and
    // B turned on, A's "on_click" fires first, then B's; A's own call has on false and walks no
    // siblings.
    if (on)
        UncheckSiblings("radio");
    RefreshLook();
    FireEvent("on_click");
}

bool cRadioObject::HandleInput() {
    if (TrackHover() && !pressed)
        RefreshLook();
    const sLeftButton left = GetLeftButton();
    if (left.pressed && hover) {
        // A checked radio stays as it is.
        if (!checked) {
            pressed = true;
            RefreshLook();
        }
    } else if (left.released) {
        const bool wasPressed = pressed;
        pressed = false;
        if (wasPressed && !checked)
            SetChecked(true);
        else if (wasPressed)
            RefreshLook(); // checked through its property while the button was down
    }
    return false;
}
