#include "source/windows/building_buttons.h"

#include "game/map_object.h"
#include "source/log.h"
#include "source/scene/scene_resource.h"
#include "source/windows/game_panel.h"
#include "source/windows/hint_popup.h"

namespace {

const char* const kGroupNames[cBuildingButtons::kGroups] = {"buy", "building", "special"};
const char* const kInfoNames[4] = {"hotel_info", "rating_info", "income_info", "support_info"};

// A popup of the page: built from its layout scene, shown where it stands and never flipped.
cHintPopup* MakePopup(const char* objectName, const char* layout, cGameObject* parent) {
    cHintPopup* popup = new cHintPopup(objectName, parent, false);
    cResourceRef<cSceneResource> scene(layout);
    if (scene)
        popup->CreateChildren(scene->GetRoot());
    popup->alignment = 0;
    popup->flipEnabled = false;
    return popup;
}

} // namespace

cGameObject* cBuildingButtons::Page() const {
    return panel ? panel->GetPage(kActionPage) : nullptr;
}

void cBuildingButtons::Build(cGamePanel* owner) {
    panel = owner;
    cGameObject* hintParent = owner->hoverHint ? static_cast<cGameObject*>(owner->hoverHint) : owner;
    upgradePopup = MakePopup("upgrade", "upgrade", hintParent);
    buyPopup = MakePopup("repair", "buy_popup", hintParent);
    demolishPopup = MakePopup("demolish", "demolish_popup", hintParent);
    sellPopup = MakePopup("repair", "sell_popup", hintParent);
    if (owner->hoverHint) {
        const struct {
            const char* path;
            cHintPopup* popup;
        } entries[] = {{"page_6/building/upgrade", upgradePopup},
                       {"page_6/building/sell", sellPopup},
                       {"page_6/building/remove", demolishPopup},
                       {"page_6/buy/buy", buyPopup}};
        for (const auto& entry : entries)
            if (cGameObject* target = owner->node->FindChildByPath(entry.path))
                owner->hoverHint->SetEntry({target, true, entry.popup});
    }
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

bool cBuildingButtons::IsCurrent(const cBuilding* building) {
    for (cGameObject* group : groups)
        if (group)
            group->SetVisible(false);
    if (cGameObject* special = groups.size() > kSpecialGroup ? groups[kSpecialGroup] : nullptr)
        for (cGameObject* child : special->GetChildren())
            child->SetVisible(false);
    return building && building == currentBuilding;
}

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
    button->properties.justShown = false;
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

void cBuildingButtons::Leave() {
    if (panel && panel->currentPage == kActionPage)
        panel->SelectPage(savedPage);
}
