#pragma once
// The two-state clickable types drawn from one 4 x 2 texture atlas: the check box ("checkbox"), which a
// click turns over, and the radio ("radio"), of which one child per parent is checked.

#include <string>

#include "source/scene/button_object.h"

class cModelVisual;

class cCheckboxObject : public cClickableObject {
public:
    // Binds "checked" (read and write).
    cCheckboxObject(const std::string& name, cGameObject* parent);

    bool HandleInput() override;
    void OnEnableChanged() override { RefreshLook(); }
    std::string GetTypeName() const override { return "checkbox"; }

    // A different value is stored, shown and reported through "on_click"; an equal one does nothing.
    void SetChecked(bool on);
    void RefreshLook();

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cCheckboxObject(name, parent);
    }

    cModelVisual* modelVisual;
    bool checked = false;

private:
    void GetCheckedValue(bool& on) { on = checked; }
    void SetCheckedValue(bool& on) { SetChecked(on); }
};

class cRadioObject : public cClickableObject {
public:
    // Binds "checked" and "radio", two names of the one state.
    cRadioObject(const std::string& name, cGameObject* parent);

    bool HandleInput() override;
    void OnEnableChanged() override { RefreshLook(); }
    std::string GetTypeName() const override { return "radio"; }

    // A different value is stored; checking sets "radio" to "false" on every other child of the parent
    // (unchecking the radios among them); then the look follows and "on_click" fires.
    void SetChecked(bool on);
    void RefreshLook();

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cRadioObject(name, parent);
    }

    cModelVisual* modelVisual;
    bool checked = false;

private:
    void GetCheckedValue(bool& on) { on = checked; }
    void SetCheckedValue(bool& on) { SetChecked(on); }
};
