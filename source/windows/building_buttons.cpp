/*
 * Switches the game panel between its ordinary pages and the page of building actions, and sets up
 * the buttons and popups there. Build runs first, as it stores the panel and fills the group list
 * that buttons are searched in. On a refresh IsCurrent hides the groups, SetButton shows the group
 * of the button it is given, and UpdatePage picks the page from the groups' visibility. savedPage
 * remembers the way back.
 */
#include "source/windows/building_buttons.h"

#include "game/map_object.h"
#include "source/log.h"
#include "source/matrix.h"
#include "source/windows/game_panel.h"
#include "source/windows/hint_popup.h"
#include "source/windows/popup_window.h"

namespace {

// The order must follow eGroup, since Build uses one index for both the name and the slot in
// groups.
const char* const kGroupNames[cBuildingButtons::kGroups] = {"buy", "building", "special"};
const char* const kInfoNames[4] = {"hotel_info", "rating_info", "income_info", "support_info"};

// Where the object stands in the panel: its local places composed up to the panel.
cVector3d PlaceInPanel(const cGameObject* object, const cGameObject* panel) {
    cMatrix place = object->transform.local;
    // Points are row vectors, so each parent's matrix goes on the right. The panel's own matrix is
    // left out: without rotation or scale, a button at x = 10 in a group at x = 100 gives 110.
    for (const cGameObject* up = object->GetParent(); up && up != panel; up = up->GetParent())
        place = place * up->transform.local;
    return place.GetTranslation();
}

// A popup of the page is shown where it stands and never moved (alignment 0, no flipping): it stands just
// above its button, at its layout's depth, so that it opens next to the button and inside the screen.
void StandAbove(cHintPopup* popup, const cGameObject* button, const cGameObject* panel) {
    popup->alignment = 0;
    popup->flipEnabled = false;
    if (!button)
        return;
    popup->anchorBox = button->transform.localBounds;
    // An empty box is replaced by a single point at the button's origin, so the offset below has
    // real coordinates to start from.
    if (popup->anchorBox.IsEmpty())
        popup->anchorBox = cBoundingBox(cVector3d(0.0f, 0.0f, 0.0f), cVector3d(0.0f, 0.0f, 0.0f));
    cVector3d at = PlaceInPanel(button, panel) + popup->GetAnchorOffset(cHintPopup::kAlignMaxY);
    // The depth has to be read before SetLocal overwrites the popup's transform.
    at.z = popup->transform.local.GetTranslation().z;
    popup->transform.SetLocal(cMatrix().Translation(at));
}

// A popup that only says what its button does: its scene, in front as the other action popups stand.
cHintPopup* MakeSayingPopup(const std::string& name, const std::string& sceneName, cGameObject* parent) {
    cHintPopup* popup = new cHintPopup(name, parent, false);
    if (!popup->CreateFromScene(sceneName)) {
        ZT_LOG(1, "Popup scene \"%s\" not found: popup \"%s\" shows nothing", sceneName.c_str(), name.c_str());
        popup->OnCreate();
    }
    // StandAbove later replaces x and y if the button exists, but keeps this z.
    popup->transform.SetLocal(cMatrix().Translation(cVector3d(0.0f, 0.0f, -1250.0f)));
    return popup;
}

} // namespace

cGameObject* cBuildingButtons::Page() const {
    return panel ? panel->GetPage(kActionPage) : nullptr;
}

void cBuildingButtons::Build(cGamePanel* owner) {
    panel = owner;
    cGameObject* hintParent = owner->hoverHint ? static_cast<cGameObject*>(owner->hoverHint) : owner;
    upgradePopup = cPopupWindow::CreateUpgrade("upgrade", hintParent);
    buyPopup = cPopupWindow::CreateBuy("repair", hintParent);
    demolishPopup = cPopupWindow::CreateDemolish("demolish", hintParent);
    sellPopup = cPopupWindow::CreateSell("repair", hintParent);
    cancelSellPopup = MakeSayingPopup("cancel_sell", "cancel_sell_popup", hintParent);
    cancelDemolishPopup = MakeSayingPopup("cancel_demolish", "cancel_demolish_popup", hintParent);
    const struct {
        const char* path;
        cHintPopup* popup;
    } entries[] = {{"page_6/building/upgrade", upgradePopup},
                   {"page_6/building/sell", sellPopup},
                   {"page_6/building/remove", demolishPopup},
                   {"page_6/buy/buy", buyPopup},
                   {"page_6/building/cancel_sell", cancelSellPopup},
                   {"page_6/building/cancel_demolish", cancelDemolishPopup}};
    // The paths spell out page_6, so they have to change together with kActionPage. A missing
    // target gets no hover entry.
    for (const auto& entry : entries) {
        cGameObject* target = owner->node->FindChildByPath(entry.path);
        StandAbove(entry.popup, target, owner);
        if (target && owner->hoverHint)
            owner->hoverHint->SetEntry({target, true, entry.popup});
    }
    // After Build there are kGroups slots, null for a group the page lacks. Before it the list is
    // empty, hence the size tests in IsCurrent and FindButton.
    groups.assign(kGroups, nullptr);
    cGameObject* page = Page();
    if (!page)
        ZT_LOG(1, "The game panel has no building action page \"page_%d\": buildings show no actions",
               kActionPage);
    for (int32_t i = 0; i < kGroups; ++i)
        groups[i] = page ? page->node->FindChild(kGroupNames[i]) : nullptr;
    for (int i = 0; i < 4; ++i)
        infoObjects[i] = page ? page->node->FindChild(kInfoNames[i]) : nullptr;
    cBuilding::ClearSelection();
}

// The hiding happens whatever the answer, so a caller that gets false has cleared the groups too.
// A null building gives false even while currentBuilding is null.
bool cBuildingButtons::IsCurrent(const cBuilding* building) {
    for (cGameObject* group : groups)
        if (group)
            group->SetVisible(false);
    // Each building shows exactly the buttons it sets: a cancel button left from another building's job
    // (or from this one's, done since) would stand there doing nothing.
    for (int32_t index : {kBuildingGroup, kSpecialGroup})
        if (cGameObject* group = index < static_cast<int32_t>(groups.size()) ? groups[index] : nullptr)
            for (cGameObject* child : group->GetChildren())
                child->SetVisible(false);
    return building && building == currentBuilding;
}

// group is written even when null is returned, so check the pointer before using it. A name
// present in both "building" and "special" resolves to "building".
cGameObject* cBuildingButtons::FindButton(const std::string& name, int32_t& group) const {
    auto inGroup = [this](int32_t index, const std::string& child) -> cGameObject* {
        cGameObject* holder = index < static_cast<int32_t>(groups.size()) ? groups[index] : nullptr;
        return holder ? holder->node->FindChild(child) : nullptr;
    };
    if (name == "buy") {
        group = kBuyGroup;
        return inGroup(kBuyGroup, name);
    }
    group = kBuildingGroup;
    if (cGameObject* button = inGroup(kBuildingGroup, name))
        return button;
    group = kSpecialGroup;
    return inGroup(kSpecialGroup, name);
}

void cBuildingButtons::BindButton(const std::string& name, const tObjectHandler& handler) {
    int32_t group = 0;
    if (cGameObject* button = FindButton(name, group))
        button->SetEventHandler("on_click", handler);
    else
        ZT_LOG(2, "The building action page has no button \"%s\" to bind", name.c_str());
}

void cBuildingButtons::SetButton(const std::string& name, bool visible, bool enabled) {
    int32_t group = 0;
    cGameObject* button = FindButton(name, group);
    if (!button) {
        ZT_LOG(2, "The building action page has no button \"%s\" to show", name.c_str());
        return;
    }
    button->properties.SetEnabled(enabled);
    button->SetVisible(visible);
    button->SetJustShown(false);
    // The last call decides which group is visible, even if it hides its button: a button in
    // "building" followed by one in "special" leaves just "special" shown.
    for (int32_t i = 0; i < static_cast<int32_t>(groups.size()); ++i)
        if (groups[i])
            groups[i]->SetVisible(i == group);
}

bool cBuildingButtons::UpdatePage() {
    if (!panel)
        return true;
    bool anyVisible = false;
    for (cGameObject* group : groups)
        anyVisible = anyVisible || (group && group->properties.visible);
    const bool onActionPage = panel->currentPage == kActionPage;
    if (!anyVisible) {
        if (onActionPage)
            panel->SelectPage(savedPage);
        return true;
    }
    // Saving while page 6 is shown would store 6 and lose the way back. From page 2 the first call
    // stores 2, repeated calls on page 6 keep it, and once the groups are hidden page 2 is
    // selected again.
    if (!onActionPage)
        savedPage = panel->currentPage;
    panel->SelectPage(kActionPage);
    return true;
}

void cBuildingButtons::SetHintTarget(const std::string& name, cHintPopup* popup) {
    int32_t group = 0;
    cGameObject* button = FindButton(name, group);
    if (!button || !popup)
        return;
    const cBoundingBox& box = button->transform.GetWorldBounds();
    popup->anchorBox = box;
    if (panel && panel->hoverHint)
        panel->hoverHint->SetEntryPopup(button, popup);
}

// The info objects stay hidden until something shows them again. Null clears the selection, after
// which IsCurrent answers false for every building.
void cBuildingButtons::SetCurrent(cBuilding* building) {
    for (cGameObject* info : infoObjects)
        if (info)
            info->SetVisible(false);
    currentBuilding = building;
}

void cBuildingButtons::Forget(const cBuilding* building) {
    if (building && building == currentBuilding)
        currentBuilding = nullptr;
}

// The groups keep their visible flags, so with one still visible a later UpdatePage opens page 6
// again.
void cBuildingButtons::Leave() {
    if (panel && panel->currentPage == kActionPage)
        panel->SelectPage(savedPage);
}

cGameObject* cBuildingButtons::InfoObject(const std::string& name) const {
    for (cGameObject* info : infoObjects)
        if (info && info->name == name)
            return info;
    return nullptr;
}
