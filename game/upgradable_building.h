#pragma once
// The repairable building the player raises through three upgrade levels. Each level costs materials and
// needs workers for a job as long as the type's build time; the level is shown by the indicators
// "info/level_1".."info/level_3" and can be set directly through the write-only property "upgrade".

#include <cstdint>
#include <string>

#include "game/repairable_building.h"
#include "source/delegate.h"

class cPopupWindow;

// The button index of an earning type: the name with every prefix removed, read as a decimal number
// (leading digits, 0 when none), plus 10.
int32_t EarningButtonIndex(const std::string& name, const char* prefix);

class cUpgradableBuilding : public cRepairableBuilding {
public:
    static constexpr int32_t kMaxLevel = 3;

    // Reads "materials_1".."materials_3" (1, 2, 3) and "worker_1".."worker_3" (1, 2, 3) of the type.
    cUpgradableBuilding(const std::string& name, cGameObject* level);

    // The property's setter: the level held to 0..3, the indicators shown up to it.
    void SetLevel(int32_t value);
    // Pays for and starts the job to the next level. Refused (false) at level 3 or the level's ceiling,
    // while broken or already upgrading, or without the materials or the total workers: the button that
    // was clicked may show the state of an earlier frame.
    bool StartUpgrade();
    // The upgrade level the running level allows this type: 0 when the catalogue sets none.
    int32_t GetCeiling() const;

    void BindChildren() override;
    // Every job completion: the repairable completion, then the upgrade's when one runs and it is not
    // broken.
    void OnJobComplete() override;
    void ShowOwnedActions() override;
    void RefreshActions() override;
    // The type's materials and those of each level reached: a demolition gives back 0.8 of it.
    int32_t GetMaterials() const override;
    // The type's money value at the building's level.
    int32_t GetCost() const override;
    void OnDemolished() override;
    bool MatchesCondition(const std::string& condition, int32_t value) override;

    bool animateLevelChange = false;
    int32_t materialsByLevel[kMaxLevel] = {1, 2, 3};
    int32_t workersByLevel[kMaxLevel] = {1, 2, 3};
    bool upgrading = false;
    int32_t level = 0;

private:
    void SetUpgradeProperty(int& value);
    // The page's "upgrade" button stays bound after the building has gone: it acts through the handle.
    static void OnUpgradeClicked(cBuilding* building, cGameObject* sender);
    bool HasNextLevelNeeds(bool& materials, bool& workers) const;

    bool m_missingIndicatorsLogged = false;
};
