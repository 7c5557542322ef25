#pragma once
// The earning building that can break down. Broken, it earns nothing, shows its repair sign and the child
// "parent/repair", and offers a repair: a click on it starts the repair job as soon as the player has the
// materials and (total) workers the repair needs. A protection timer, kept up by support buildings, keeps
// a breakdown away while it is 0.0 or more.

#include <cstdint>
#include <string>
#include <vector>

#include "game/profit_building.h"

class cCellGrid;
class cPopupWindow;

class cRepairableBuilding : public cProfitBuilding {
public:
    // The sign's phases.
    enum ePhase : int32_t { kSignHidden = 0, kSignAppearing = 1, kSignWorking = 2, kSignDisappearing = 3 };

    // Reads "repair_mat" (2), "repair_wor" (1) and "repair_time" (5.0) of the type; makes the repair
    // popup, the sign from the scene "repair" and the support hints; joins the repairable list.
    cRepairableBuilding(const std::string& name, cGameObject* level);
    ~cRepairableBuilding() override;

    // The live repairable buildings of that level in creation order. Main thread only.
    static const std::vector<cRepairableBuilding*>& GetInstances(const cGameObject* level);
    // Those of the level's list that stand on the grid now, in creation order: one taken off the grid (sold
    // off, demolished) or waiting to be deleted is left out.
    static std::vector<cRepairableBuilding*> GetInstancesOn(const cGameObject* level, const cCellGrid& grid);

    void BindChildren() override;
    // Protection timer, sign, the repair popup's figure, the base and the frame's income.
    void Update(float dt) override;
    // Every job completion: the profit completion, then, when broken, the repair's end.
    void OnJobComplete() override;
    // A click on the owned building repairs it when the player can.
    void ShowOwnedActions() override;
    bool IsBroken() const override { return broken; }

    // Callers check CanBreak, ownership and the state themselves.
    void Break() override;
    // Pays for and starts the repair job.
    void StartRepair();
    // The player has the materials and the total workers the repair needs.
    bool CanPayRepair() const;
    bool CanBreak() const override { return protectionTimer < 0.0f; }
    bool IsRepairable() const override { return true; }
    // A repair guard in range keeps breakdowns away for the seconds from now on.
    void ProtectFromBreakdown(float seconds) override { protectionTimer = seconds; }

    int32_t signPhase = kSignHidden;
    cGameObject* sign = nullptr;
    cPopupWindow* repairPopup = nullptr;
    int32_t repairMaterials = 2;
    int32_t repairWorkers = 1;
    float repairTime = 5.0f;
    float protectionTimer = 0.0f;
    bool broken = false;

protected:
    // Starts the repair when broken and affordable, then clears the selection.
    void RepairIfPossible();

private:
    void StepSign();
    void ShowSign();
    // The HUD weighs its warning again: a breakdown lights it, a repair may put it out.
    static void RefreshWarning();
    void DismissSign();
};
