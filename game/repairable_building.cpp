#include "game/repairable_building.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "game/building_manager.h"
#include "game/cell_grid.h"
#include "game/game_level.h"
#include "game/game_state.h"
#include "source/log.h"
#include "source/matrix.h"
#include "source/scene/object_clips.h"
#include "source/scene/object_handles.h"
#include "source/scene/scene_resource.h"
#include "source/windows/game_panel.h"
#include "source/windows/hint_popup.h"
#include "source/windows/popup_window.h"

namespace {

// The repairable buildings of each level: a restart keeps the old level going beside the new one until the
// transition, and each level's warning and breakdowns take only its own. A level's entry goes with its last
// building.
std::unordered_map<const cGameObject*, std::vector<cRepairableBuilding*>>& RepairablesByLevel() {
    static std::unordered_map<const cGameObject*, std::vector<cRepairableBuilding*>> registry;
    return registry;
}

} // namespace

cRepairableBuilding::cRepairableBuilding(const std::string& name, cGameObject* level)
    : cProfitBuilding(name, level) {
    if (type) {
        repairMaterials = type->GetInt("repair_mat", 2);
        repairWorkers = type->GetInt("repair_wor", 1);
        repairTime = type->GetFloat("repair_time", 5.0f);
    }
    repairPopup = cPopupWindow::CreateRepair("repair", this);
    repairPopup->alignment = cHintPopup::kAlignMinY;
    repairPopup->flipEnabled = false;

    sign = cGameObject::CreateHolder("repair", this);
    cResourceRef<cSceneResource> scene("repair");
    if (!scene || !scene->GetRoot() || !sign->CreateChildren(scene->GetRoot()))
        ZT_LOG(1, "No repair sign scene \"repair\": building \"%s\" breaks without a sign", name.c_str());
    sign->SetVisible(false);
    sign->transform.SetLocal(cMatrix().Translation(cVector3d(0.0f, 0.0f, -100.0f)));
    if (cGameObject* target = sign->node->FindChild("repair")) {
        cHoverHint::sEntry entry;
        entry.target = target;
        entry.enabled = true;
        entry.popup = repairPopup;
        supportHints->SetEntry(entry);
    } else if (scene && scene->GetRoot()) {
        ZT_LOG(1, "The repair sign has no child \"repair\": building \"%s\" shows no repair popup", name.c_str());
    }
    RepairablesByLevel()[cBuilding::level].push_back(this);
}

cRepairableBuilding::~cRepairableBuilding() {
    auto found = RepairablesByLevel().find(cBuilding::level);
    if (found == RepairablesByLevel().end())
        return;
    std::vector<cRepairableBuilding*>& instances = found->second;
    instances.erase(std::remove(instances.begin(), instances.end(), this), instances.end());
    if (instances.empty())
        RepairablesByLevel().erase(found);
}

const std::vector<cRepairableBuilding*>& cRepairableBuilding::GetInstances(const cGameObject* level) {
    static const std::vector<cRepairableBuilding*> kNone;
    auto found = RepairablesByLevel().find(level);
    return found == RepairablesByLevel().end() ? kNone : found->second;
}

std::vector<cRepairableBuilding*> cRepairableBuilding::GetInstancesOn(const cGameObject* level,
                                                                      const cCellGrid& grid) {
    std::vector<cRepairableBuilding*> standing;
    // A set of the grid's objects: looking each building up in the list grows with the square of their
    // number.
    const std::vector<cMapObject*>& objects = grid.GetObjects();
    const std::unordered_set<const cMapObject*> onGrid(objects.begin(), objects.end());
    for (cRepairableBuilding* building : GetInstances(level))
        if (!building->deletePending && !building->demolished && onGrid.count(building))
            standing.push_back(building);
    return standing;
}

void cRepairableBuilding::BindChildren() {
    cProfitBuilding::BindChildren();
    if (cGameObject* repair = node->FindChildByPath("parent/repair"))
        repair->SetVisible(false);
}

void cRepairableBuilding::StepSign() {
    switch (signPhase) {
    case kSignAppearing:
        if (!ClipPlays(sign, "appear")) {
            PlayClip(sign, "working");
            signPhase = kSignWorking;
        }
        break;
    case kSignWorking:
        if (!ClipPlays(sign, "working")) {
            PlayClip(sign, "disappear");
            signPhase = kSignDisappearing;
        }
        break;
    case kSignDisappearing:
        if (!ClipPlays(sign, "disappear")) {
            sign->SetVisible(false);
            signPhase = kSignHidden;
        }
        break;
    default:
        break;
    }
}

void cRepairableBuilding::ShowSign() {
    sign->SetVisible(true);
    PlayClip(sign, "appear");
    signPhase = kSignAppearing;
}

void cRepairableBuilding::DismissSign() {
    PlayClip(sign, "disappear");
    signPhase = kSignDisappearing;
}

void cRepairableBuilding::Update(float dt) {
    protectionTimer -= dt;
    StepSign();
    if (!cGameLevel::GetStoppingLevel() && owned && broken && state == kWorking)
        repairPopup->SetMaterialNeed(repairMaterials);
    cProfitBuilding::Update(dt);
}

void cRepairableBuilding::RefreshWarning() {
    if (cGamePanel* panel = cGameLevel::Panel())
        panel->hud.UpdateWarning();
}

void cRepairableBuilding::Break() {
    if (GetSelected() == this)
        ClearSelection();
    ShowIncomeSign(this, false);
    if (cGameLevel* owner = Level())
        owner->PlaySfx("break");
    if (cGameObject* repair = node->FindChildByPath("parent/repair"))
        repair->SetVisible(true);
    repairPopup->SetMaterialNeed(repairMaterials);
    repairPopup->SetWorkerNeed(repairWorkers);
    if (cGameObject* target = sign->node->FindChild("repair"))
        repairPopup->anchorBox = target->transform.localBounds;
    broken = true;
    ShowSign();
    // A building that earned nothing when it broke changes no income: the warning is weighed here.
    RefreshWarning();
}

bool cRepairableBuilding::CanPayRepair() const {
    // The workers are a total to have, not a price: a repair takes only the materials.
    return CanAfford(eResource::Materials, repairMaterials) && CanAfford(eResource::Workers, repairWorkers);
}

void cRepairableBuilding::RepairIfPossible() {
    if (!broken || !CanPayRepair())
        return;
    StartRepair();
    ClearSelection();
}

void cRepairableBuilding::ShowOwnedActions() {
    RepairIfPossible();
}

void cRepairableBuilding::StartRepair() {
    if (!CanPayRepair() || !PayResource(eResource::Materials, repairMaterials))
        return;
    ClearSelection();
    jobSound = "upgrade_process";
    DismissSign();
    const cGameLevel* owner = Level();
    StartJob(cBuildingManager::Instance()->repairBars.Get(), repairWorkers,
             repairTime * (owner ? owner->repairFactor : 1.0f));
    cGamePanel::OnPlayerAction();
}

void cRepairableBuilding::OnJobComplete() {
    // A sale or demolition called off ends its job here too (back in state 1 with its cancel command still
    // pending): that is no repair, and must not mend the building for free.
    const bool calledOff = state == kWorking && !pendingCommand.empty();
    // Only a job that began on a broken building repairs it: a breakdown raised while the job ends (the
    // script's "break_building" from "OnBuildComplete") stays for the player to repair.
    const bool wasBroken = broken;
    cProfitBuilding::OnJobComplete();
    if (!wasBroken || calledOff)
        return;
    ShowIncomeSign(this, owned);
    broken = false;
    protectionTimer = 0.0f;
    if (cGameLevel* owner = Level())
        owner->CallScriptWith("OnRepairComplete", GetObjectHandle(this));
    if (cGameObject* repair = node->FindChildByPath("parent/repair"))
        repair->SetVisible(false);
    PlayClip(this, "repair_end");
    RefreshWarning();
}
