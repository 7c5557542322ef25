#pragma once
// An income building ("income_button_0".."income_button_5"): it earns its type's income for every tourist
// staying in a hotel the player owns within its range; the range grows with the upgrade level (the
// children "range_0".."range_3"). Resting the mouse on it shows its information window.

#include <cstdint>
#include <string>

#include "game/upgradable_building.h"

class cIncomeInfoWindow;

class cIncomeBuilding : public cUpgradableBuilding {
public:
    cIncomeBuilding(const std::string& name, cGameObject* level);

    void BindChildren() override;
    // The repairable update (earning on the count of the previous frame), then the count of this frame
    // and the income sign.
    void Update(float dt) override;
    void ShowOwnedActions() override;
    void RefreshActions() override;
    void OnSelected() override;
    void OnDeselected() override;
    void ShowRange() override;
    void HideRange() override;
    int32_t GetButtonIndex() const override;

    // 0 when broken or not owned, else income x tourists in range.
    int32_t GetIncome() const override;
    // income x tourists in range, broken or not.
    int32_t GetFullIncome() const override;
    // The tourists staying in the hotels the player owns whose ground area meets one of the range's
    // children (cHotel::CountGuestsInArea); a selected building asks each counted hotel to show its area.
    int32_t CountTouristsInRange();

    cIncomeInfoWindow* infoWindow = nullptr;
    cGameObject* ranges[kMaxLevel + 1] = {nullptr, nullptr, nullptr, nullptr};
    int32_t touristsInRange = 0;
    bool incomeSignShown = true;

private:
    // Where the last count read, one address a cache line: the range, its list of children, the list's
    // storage and, for its first children, the lines a box reads. A big level's ranges lie far beyond the
    // caches, and each of those reads waited for the one before; asked for at the start of the next update,
    // they arrive while the building updates itself. Only ever prefetched: a stale address (the range
    // changed or went) costs a useless prefetch.
    static constexpr size_t kRangeLines = 3 + 3 * 4;
    void NoteRangeLines(const cGameObject* range);
    uintptr_t m_rangeLines[kRangeLines] = {};
};
