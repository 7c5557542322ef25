#include "source/scene/menu_item_object.h"

#include <algorithm>

#include "source/scene/text_visual.h"

cMenuItemObject::cMenuItemObject(const std::string& name, cGameObject* parent)
    : cClickableObject(name, parent), textVisual(new cTextVisual(this)) {
    SetVisual(textVisual);
    const cDelegateHolder<bool&> getter = MemberDelegate(this, &cMenuItemObject::GetSelectedValue);
    const cDelegateHolder<bool&> setter = MemberDelegate(this, &cMenuItemObject::SetSelectedValue);
    properties.BindBoolAccessor("checked", getter, setter);
    properties.BindBoolAccessor("menu_select", getter, setter);
    textVisual->BindTextProperties(true);
}

void cMenuItemObject::OnCreate() {
    // The entry's colour is its text's: its picture and highlight keep their own colours (a dark text
    // colour darkened every player's picture). Its alpha still fades the whole entry.
    const sColor colour = transform.colour;
    textVisual->textColour = sColor(colour.r, colour.g, colour.b, 1.0f);
    transform.SetColour(sColor(1.0f, 1.0f, 1.0f, colour.a));
    selection = node->FindChild("selection");
    ShowSelection();
}

void cMenuItemObject::ShowSelection() {
    // The child may have left since it was found.
    const std::vector<cGameObject*>& children = GetChildren();
    if (selection && std::find(children.begin(), children.end(), selection) == children.end())
        selection = nullptr;
    if (selection)
        selection->SetVisible(selected);
}

void cMenuItemObject::SetSelected(bool on) {
    if (on == selected)
        return;
    selected = on;
    if (on)
        UncheckSiblings("menu_select");
    ShowSelection();
}

bool cMenuItemObject::HandleInput() {
    TrackHover();
    const sLeftButton left = GetLeftButton();
    if (left.pressed && hover) {
        pressed = true;
    } else if (left.released) {
        pressed = false;
        if (hover) {
            SetSelected(true);
            FireEvent("on_click");
        }
    }
    return false;
}
