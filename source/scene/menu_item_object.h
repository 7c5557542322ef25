#pragma once
// "menu_item": a text of which one per parent is selected; its child "selection" shows while it is. A
// click selects it and fires "on_click"; setting the state fires nothing.

#include <string>

#include "source/scene/button_object.h"

class cTextVisual;

class cMenuItemObject : public cClickableObject {
public:
    // Binds "checked" and "menu_select" (two names of the one state) and the four text properties.
    cMenuItemObject(const std::string& name, cGameObject* parent);

    // Finds the direct child "selection" and shows it only while selected.
    void OnCreate() override;
    bool HandleInput() override;
    std::string GetTypeName() const override { return "menu_item"; }

    // A different value is stored; selecting sets "menu_select" to "false" on every other child of the
    // parent. The selection child follows.
    void SetSelected(bool on);

    static cGameObject* Create(const std::string& name, cGameObject* parent) {
        return new cMenuItemObject(name, parent);
    }

    cTextVisual* textVisual;
    // None before OnCreate, and none when there is no child of that name.
    cGameObject* selection = nullptr;
    bool selected = false;

private:
    void ShowSelection();
    void GetSelectedValue(bool& on) { on = selected; }
    void SetSelectedValue(bool& on) { SetSelected(on); }
};
