/*
 * Feeds the money of working buildings to the HUD: each update runs the base first, so the income
 * is judged by the state the base leaves. Collected cell types raise the bonus that GetIncome
 * applies to the type's income.
 */
#include "game/profit_building.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "source/windows/game_panel.h"

cProfitBuilding::cProfitBuilding(const std::string& name, cGameObject* level) : cBuilding(name, level) {}

bool cProfitBuilding::EarnsNow() const {
    return !cGameLevel::GetStoppingLevel() && owned && state == kWorking;
}

void cProfitBuilding::AddIncomeOfFrame() {
    if (!EarnsNow())
        return;
    // Added in 64 bits, so a sum such as 2147483647 + 5 reaches the clamp unwrapped.
    if (cGamePanel* panel = cGameLevel::Panel())
        panel->hud.incomePerCycle = HoldToInt32(int64_t{panel->hud.incomePerCycle} + GetIncome());
}

void cProfitBuilding::Update(float dt) {
    cBuilding::Update(dt);
    AddIncomeOfFrame();
}

int32_t cProfitBuilding::GetIncome() const {
    const int64_t income = type ? type->income : 0;
    // The product is a 32-bit float one, as the bonus is (100 x (0.25 + 0.1) makes 35, not 34.99...). A
    // bonus that is not finite would make it meaningless: such a building earns the plain income.
    const float product = static_cast<float>(income) * bonus;
    // Rounds toward zero: income 10 with bonus 0.25 gives 2.5, so a share of 2 and 12 in all.
    const double share = std::isfinite(product) ? std::trunc(static_cast<double>(product)) : 0.0;
    return FloatToInt32(static_cast<double>(income) + share);
}

void cProfitBuilding::AddCellType(const std::string& cellType) {
    if (std::find(cellTypes.begin(), cellTypes.end(), cellType) != cellTypes.end())
        return;
    cellTypes.push_back(cellType);
    if (cGameObject* child = node->FindChild(cellType))
        child->SetVisible(true);
    const float value = cBuildingManager::Instance()->GetCellValue(cellType);
    // A value left out here still keeps its name in the list, so its child is hidden and shown
    // with the others.
    if (std::isfinite(value))
        bonus += value;
}

void cProfitBuilding::ShowCellTypeChildren(bool shown) {
    if (state != kBuilding)
        return;
    for (const std::string& cellType : cellTypes)
        if (cGameObject* child = node->FindChild(cellType))
            child->SetVisible(shown);
}

void cProfitBuilding::OnJobStarted() {
    ShowCellTypeChildren(false);
}

void cProfitBuilding::OnJobComplete() {
    // Must precede the base call: the children change only in state kBuilding, which the base may
    // end.
    ShowCellTypeChildren(true);
    cBuilding::OnJobComplete();
}
