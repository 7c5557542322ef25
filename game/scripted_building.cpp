#include "game/scripted_building.h"

#include <algorithm>
#include <cmath>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/game_state.h"
#include "source/log.h"
#include "source/scene/object_handles.h"
#include "source/script/script_interface.h"
#include "source/scene/object_desc.h"
#include "source/windows/game_panel.h"
#include "source/windows/hint_popup.h"

namespace {

// A text argument of the call; anything but a string reads as empty.
std::string TextArg(cScriptCallback& call, int index) {
    std::string text;
    if (index <= call.GetArgCount() && lua_type(call.GetState(), index) == LUA_TSTRING)
        call.GetString(index, text);
    return text;
}

const float kRefreshPeriod = 2.0f;

} // namespace

cScriptedBuilding::cScriptedBuilding(const std::string& typeName, cGameObject* level)
    : cBuilding(typeName, level) {
    cBuildingManager* catalogue = cBuildingManager::Instance();
    const sObjectDesc* description = catalogue && catalogue->buildingsScene
                                         ? catalogue->buildingsScene->FindObject("buildings/" + typeName)
                                         : nullptr;
    if (!description)
        ZT_LOG(2, "object[buildings/%s] not found", typeName.c_str());
    // Without a description it has no children, but its creation hook still fits its footprint.
    if (!description || !CreateChildren(description))
        cScriptedBuilding::OnCreate();
    // By handle: the page's buttons stay bound after the building has gone.
    clickAction = ActionFor(this, [](cBuilding* building, cGameObject* button) {
        if (cScriptedBuilding* scripted = dynamic_cast<cScriptedBuilding*>(building))
            scripted->OnButtonClick(button);
    });
    methods["add_button"] = &cScriptedBuilding::LuaAddButton;
    methods["run_job"] = &cScriptedBuilding::LuaRunJob;
    methods["remove_button"] = &cScriptedBuilding::LuaRemoveButton;
    methods["hint_icon"] = &cScriptedBuilding::LuaHintIcon;
    methods["hint_update"] = &cScriptedBuilding::LuaHintUpdate;
    state = kWorking;
    GetInstances().push_back(this);
}

cScriptedBuilding::~cScriptedBuilding() {
    // Every run of a level with such a building would otherwise leave its hints behind. Those under the
    // building go with its children; the hint manager must not offer the others once they go.
    for (const auto& entry : hintPopups) {
        cHintPopup* popup = entry.second.Get();
        if (!popup || popup->GetParent() == this)
            continue;
        if (auto* manager = dynamic_cast<cHoverHint*>(popup->GetParent()))
            manager->ForgetPopup(popup);
        popup->SetVisible(false);
        popup->DeleteLater();
    }
    std::vector<cScriptedBuilding*>& instances = GetInstances();
    instances.erase(std::remove(instances.begin(), instances.end(), this), instances.end());
}

std::vector<cScriptedBuilding*>& cScriptedBuilding::GetInstances() {
    static std::vector<cScriptedBuilding*> instances;
    return instances;
}

cScriptedBuilding* cScriptedBuilding::FindByHandle(int32_t handle) {
    for (cScriptedBuilding* building : GetInstances())
        if (GetObjectHandle(building) == handle)
            return building;
    return nullptr;
}

bool cScriptedBuilding::RunMethod(const std::string& method, cScriptCallback& call) {
    auto found = methods.find(method);
    if (found == methods.end())
        return false;
    (this->*(found->second))(call);
    return true;
}

int32_t cScriptedBuilding::FindButton(const std::string& name) const {
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

cHintPopup* cScriptedBuilding::PopupFor(const std::string& scene) {
    auto found = hintPopups.find(scene);
    if (found != hintPopups.end() && found->second)
        return found->second;
    // The panel's hint manager keeps the popups; without a panel the building does, so none is left over.
    cGamePanel* panel = cGamePanel::GetCurrent();
    cGameObject* owner = panel && panel->hoverHint ? static_cast<cGameObject*>(panel->hoverHint)
                                                   : static_cast<cGameObject*>(this);
    cHintPopup* popup = new cHintPopup(scene, owner, false);
    cResourceRef<cSceneResource> resource(scene);
    if (!resource || !resource->GetRoot() || !popup->CreateChildren(resource->GetRoot())) {
        ZT_LOG(2, "Hint scene \"%s\" of a scripted button not found: its popup stays empty", scene.c_str());
        popup->OnCreate();
    }
    popup->alignment = cHintPopup::kAlignMinY;
    popup->flipEnabled = false;
    cMatrix local;
    local.Translation(cVector3d(0.0f, 0.0f, -1500.0f));
    popup->transform.SetLocal(local);
    hintPopups[scene] = popup;
    return popup;
}

void cScriptedBuilding::LuaAddButton(cScriptCallback& call) {
    const std::string name = TextArg(call, 3);
    if (FindButton(name) >= 0)
        return;
    cButtonRecord record;
    record.name = name;
    record.clickFunction = TextArg(call, 4);
    record.checkFunction = TextArg(call, 5);
    record.hintScene = TextArg(call, 6);
    record.hintPopup = PopupFor(record.hintScene);
    buttons.push_back(record);
    if (GetSelected() == this)
        RefreshActions();
}

void cScriptedBuilding::LuaRunJob(cScriptCallback& call) {
    jobCallback = TextArg(call, 6);
    const std::string barScene = TextArg(call, 3);
    int32_t workers = 0;
    float time = 0.0f;
    call.GetInt(4, workers);
    call.GetFloat(5, time);
    cResourceRef<cSceneResource> bars(barScene);
    if (!bars) {
        ZT_LOG(1, "Scripted job: no bar scene \"%s\", no job starts", barScene.c_str());
        return;
    }
    // Scripted jobs cannot be cancelled: one that would never end, or wait for more workers than the level
    // has, would hold the building for good.
    if (!std::isfinite(time) || time < 0.0f)
        time = 0.0f;
    if (const cGameState* gameState = cGameState::GetCurrent())
        workers = std::min(workers, std::max(0, gameState->workers));
    StartJob(bars.Get(), workers, time);
    ClearSelection();
}

void cScriptedBuilding::LuaRemoveButton(cScriptCallback& call) {
    const int32_t index = FindButton(TextArg(call, 3));
    if (index < 0)
        return;
    buttons.erase(buttons.begin() + index);
    if (GetSelected() == this)
        RefreshActions();
}

void cScriptedBuilding::LuaHintIcon(cScriptCallback& call) {
    const int32_t index = FindButton(TextArg(call, 3));
    if (index < 0 || !buttons[index].hintPopup)
        return;
    bool visible = false;
    call.GetBool(5, visible);
    if (cGameObject* child = buttons[index].hintPopup->node->FindChild(TextArg(call, 4)))
        child->SetVisible(visible);
}

void cScriptedBuilding::LuaHintUpdate(cScriptCallback& call) {
    const int32_t index = FindButton(TextArg(call, 3));
    if (index < 0 || !buttons[index].hintPopup)
        return;
    if (cGameObject* target = buttons[index].hintPopup->node->FindChildByPath(TextArg(call, 4)))
        target->properties.SetProperty(TextArg(call, 5), TextArg(call, 6));
}

void cScriptedBuilding::ShowOwnedActions() {
    // The action page's buttons of the records call OnButtonClick; their hints stand over them.
    if (cGamePanel* panel = cGameLevel::Panel())
        for (const cButtonRecord& record : buttons) {
            panel->buildingButtons.BindButton(record.name, clickAction);
            panel->buildingButtons.SetHintTarget(record.name, record.hintPopup);
        }
    RefreshActions();
}

void cScriptedBuilding::RefreshActions() {
    if (GetSelected() != this)
        return;
    // A check function may add or remove buttons, and adding one refreshes the selected building: the walk
    // goes over a copy and a refresh inside a refresh is refused.
    if (m_refreshing)
        return;
    // The action page shows the buttons only while it refers to this building.
    cGamePanel* panel = cGameLevel::Panel();
    cBuildingButtons* page = panel ? &panel->buildingButtons : nullptr;
    if (page && !page->IsCurrent(this))
        return;
    m_refreshing = true;
    ++refreshCount;
    const std::vector<cButtonRecord> walked = buttons;
    for (const cButtonRecord& record : walked) {
        const bool enabled = AskCheck(record.checkFunction);
        const int32_t index = FindButton(record.name);
        if (index >= 0) {
            buttons[index].visible = true;
            buttons[index].enabled = enabled;
        }
        if (page)
            page->SetButton(record.name, true, enabled);
    }
    if (page)
        page->UpdatePage();
    m_refreshing = false;
}

void cScriptedBuilding::OnButtonClick(cGameObject* button) {
    if (!button)
        return;
    const int32_t index = FindButton(button->name);
    if (index < 0)
        return;
    cGamePanel::OnPlayerAction();
    // The record may go during the call.
    const std::string function = buttons[index].clickFunction;
    CallWithHandle(function);
}

void cScriptedBuilding::Update(float dt) {
    cBuilding::Update(dt);
    if (GetSelected() != this)
        return;
    refreshTimer -= dt;
    if (refreshTimer < 0.0f) {
        RefreshActions();
        refreshTimer = kRefreshPeriod;
    }
}

void cScriptedBuilding::OnJobComplete() {
    cBuilding::OnJobComplete();
    if (state == kWorking)
        CallWithHandle(jobCallback);
}

bool cScriptedBuilding::AskCheck(const std::string& function) {
    cGameLevel* owner = Level();
    if (function.empty() || !owner || !owner->script)
        return false;
    cScriptInterface* script = owner->script->GetInterface();
    if (!script)
        return false;
    script->AddIntArg(GetObjectHandle(this));
    bool result = false;
    if (!script->Call(function))
        return false;
    script->PopBoolResult(result);
    return result;
}

void cScriptedBuilding::CallWithHandle(const std::string& function) {
    if (function.empty())
        return;
    if (cGameLevel* owner = Level())
        owner->CallScriptWith(function, GetObjectHandle(this));
}
