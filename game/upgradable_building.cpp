/*
 * Upgrading is a timed job laid over the repairable building's own jobs. StartUpgrade checks the
 * conditions, pays the materials, starts the job and sets `upgrading`; when the job ends,
 * OnJobComplete sees that flag and raises `level` through SetLevel, which also updates the
 * indicators. The materials and workers tables are indexed by the current level, so entry `level`
 * is the need of the next step and may be read only below level 3. RefreshActions shows the same
 * conditions on the action page.
 */
#include "game/upgradable_building.h"

#include <algorithm>
#include <cctype>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/game_state.h"
#include "game/level_screens.h"
#include "source/log.h"
#include "source/scene/object_clips.h"
#include "source/scene/object_handles.h"
#include "source/string_utils.h"
#include "source/windows/building_buttons.h"
#include "source/windows/game_panel.h"
#include "source/windows/popup_window.h"

namespace {

const char* const kIndicators[cUpgradableBuilding::kMaxLevel] = {"level_1", "level_2", "level_3"};

} // namespace

// With the prefix "x_", the name "x_12" leaves "12" and gives 22, while a name left without a
// leading digit gives 10.
int32_t EarningButtonIndex(const std::string& name, const char* prefix) {
    std::string digits = name;
    ReplaceAll(digits, prefix, "");
    int64_t index = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        index = index * 10 + (c - '0');
        // The index is at most 1000000 before a further digit is taken, so it can't pass 10000009
        // however long the name is.
        if (index > 1000000)
            break;
    }
    return HoldToInt32(index + 10);
}

cUpgradableBuilding::cUpgradableBuilding(const std::string& name, cGameObject* level)
    : cRepairableBuilding(name, level) {
    if (type) {
        const char* materials[kMaxLevel] = {"materials_1", "materials_2", "materials_3"};
        const char* workers[kMaxLevel] = {"worker_1", "worker_2", "worker_3"};
        for (int32_t k = 0; k < kMaxLevel; ++k) {
            // Entry k holds what the step from level k to k + 1 needs; a key the type lacks falls
            // back to k + 1. Without a type the header's 1, 2, 3 stay.
            materialsByLevel[k] = type->GetInt(materials[k], k + 1);
            workersByLevel[k] = type->GetInt(workers[k], k + 1);
        }
    }
    properties.BindIntAccessor("upgrade", cDelegateHolder<int&>(),
                               MemberDelegate(this, &cUpgradableBuilding::SetUpgradeProperty));
}

void cUpgradableBuilding::SetUpgradeProperty(int& value) {
    SetLevel(value);
}

void cUpgradableBuilding::OnUpgradeClicked(cBuilding* building, cGameObject* /*sender*/) {
    // The cast gives null for a null building as well as for one of another class, and the click
    // then does nothing.
    if (cUpgradableBuilding* upgradable = dynamic_cast<cUpgradableBuilding*>(building))
        upgradable->StartUpgrade();
}

void cUpgradableBuilding::SetLevel(int32_t value) {
    HideRange();
    // The level indexes the cost, materials, income and range tables: never outside 0..3.
    level = std::min(std::max(value, 0), kMaxLevel);
    bool missing = false;
    for (int32_t k = 1; k <= kMaxLevel; ++k) {
        cGameObject* indicator = info ? info->node->FindChild(kIndicators[k - 1]) : nullptr;
        if (!indicator) {
            missing = true;
            continue;
        }
        const bool shown = level >= k;
        // Only an indicator that was hidden plays the clip: going from level 1 to 2 animates
        // "level_2" and leaves "level_1" alone. The test must come before SetVisible, which
        // changes the flag it reads.
        if (animateLevelChange && shown && !indicator->properties.visible)
            PlayClip(indicator, "appear");
        indicator->SetVisible(shown);
    }
    if (missing && info && !m_missingIndicatorsLogged) {
        m_missingIndicatorsLogged = true;
        ZT_LOG(1, "Building \"%s\" lacks level indicators under \"info\": its level is not all shown",
               name.c_str());
    }
    // The request holds for one change. StartUpgrade sets it, so a level set through the property
    // without an upgrade under way appears without animation.
    animateLevelChange = false;
}

int32_t cUpgradableBuilding::GetCeiling() const {
    return std::max<int32_t>(0, cBuildingManager::Instance()->GetCeiling(name));
}

void cUpgradableBuilding::BindChildren() {
    cRepairableBuilding::BindChildren();
    if (info) {
        info->SetVisible(true);
        // The indicators start hidden; SetLevel then shows those the level has reached.
        for (const char* indicator : kIndicators)
            if (cGameObject* child = info->node->FindChild(indicator))
                child->SetVisible(false);
    }
    PlayClip(this, "show");
}

bool cUpgradableBuilding::HasNextLevelNeeds(bool& materials, bool& workers) const {
    // The level test comes first because at level 3 there is no entry to read; both answers are
    // then false.
    materials = level < kMaxLevel && CanAfford(eResource::Materials, materialsByLevel[level]);
    workers = level < kMaxLevel && CanAfford(eResource::Workers, workersByLevel[level]);
    return materials && workers;
}

bool cUpgradableBuilding::StartUpgrade() {
    bool materials = false, workers = false;
    // Payment stands last in the chain, so a refusal for another reason costs nothing and needs no
    // refund. With the default tables, a building at level 1 pays materialsByLevel[1], which is 2.
    if (level >= kMaxLevel || level >= GetCeiling() || broken || upgrading || progress ||
        !HasNextLevelNeeds(materials, workers) || !PayResource(eResource::Materials, materialsByLevel[level]))
        return false;
    ClearSelection();
    jobSound = "upgrade_process";
    PlayClip(this, "upgrade_prepare");
    const cGameLevel* owner = Level();
    // A build time of 10 with an upgrade factor of 0.5 gives a job of 5; without an owning level
    // the factor is 1.
    const float time = (type ? type->buildTime : 0.0f) * (owner ? owner->upgradeFactor : 1.0f);
    StartJob(cBuildingManager::Instance()->upgradeBars.Get(), workersByLevel[level], time);
    upgrading = true;
    animateLevelChange = true;
    cGamePanel::OnPlayerAction();
    return true;
}

void cUpgradableBuilding::OnJobComplete() {
    cRepairableBuilding::OnJobComplete();
    // Other jobs end here too, with `upgrading` false. A completion while broken leaves the flag
    // set, so the level rises at a later completion once the building is whole.
    if (!upgrading || broken)
        return;
    PlayClip(this, "done");
    // The flag and the level are settled before the script is called, so the script finds the
    // upgrade finished.
    upgrading = false;
    SetLevel(level + 1);
    if (cGameLevel* owner = Level()) {
        owner->CallScriptWith("OnUpgradeComplete", GetObjectHandle(this));
        owner->PlaySfx("process_done");
    }
}

void cUpgradableBuilding::ShowOwnedActions() {
    if (cBuildingButtons* page = LevelActionPage())
        page->BindButton("upgrade", ActionFor(this, &cUpgradableBuilding::OnUpgradeClicked));
    RepairIfPossible();
}

void cUpgradableBuilding::RefreshActions() {
    if (broken)
        return;
    cBuildingButtons* page = LevelActionPage();
    cPopupWindow* popup = page ? page->upgradePopup : nullptr;
    // Level 3 has no next step, so the popup keeps its numbers rather than reading past the
    // tables.
    if (GetSelected() == this && level < kMaxLevel && popup) {
        popup->SetUpgradeMaterials(materialsByLevel[level]);
        popup->SetUpgradeWorkers(workersByLevel[level]);
    }
    bool enoughMaterials = false, enoughWorkers = false;
    HasNextLevelNeeds(enoughMaterials, enoughWorkers);
    if (!page || !page->IsCurrent(this))
        return;
    // The first flag says whether the ceiling allows another level, the second whether its
    // materials and workers are at hand.
    page->SetButton("upgrade", !broken && level < GetCeiling(), enoughMaterials && enoughWorkers);
    const bool offered = SellAndRemoveOffered();
    page->SetButton("sell", offered, offered);
    page->SetButton("remove", offered, offered);
    page->UpdatePage();
    if (popup) {
        UpdateTransformsFrom(this);
        popup->extraOffset = cVector3d(transform.world.m[3][0], -1.0f, -1.0f);
    }
}

int32_t cUpgradableBuilding::GetMaterials() const {
    // Summed in 64 bits and held to 32 at the end. A type with 5 materials at level 2 gives 5 + 1
    // + 2 = 8 with the default table.
    int64_t materials = type ? type->materials : 0;
    for (int32_t k = 0; k < level; ++k)
        materials += materialsByLevel[k];
    return HoldToInt32(materials);
}

int32_t cUpgradableBuilding::GetCost() const {
    // Indexed by the level reached, not the next step, so entries 0 to 3 are read, one more than
    // the materials table has.
    return type ? type->upgradeCost[level] : 0;
}

void cUpgradableBuilding::OnDemolished() {
    if (info)
        info->SetVisible(false);
}

bool cUpgradableBuilding::MatchesCondition(const std::string& condition, int32_t value) {
    // A condition other than "upgrade" counts as met whatever the value; "upgrade" with 2 holds at
    // levels 2 and 3.
    return condition != "upgrade" || level >= value;
}
