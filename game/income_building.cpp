/*
 * Earns from the guests of the hotels within its range. Update stores a fresh count in
 * touristsInRange unless a level is stopping, and the income methods multiply that stored count by
 * the type's income. The range is the child belonging to the present upgrade level, so an upgrade
 * changes the area with the next count. Counting also notes which memory the range occupies, and
 * the following Update asks for it early.
 */
#include "game/income_building.h"

#include <cctype>

#include "game/area_boxes.h"
#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/hotel.h"
#include "game/level_screens.h"
#include "source/log.h"
#include "source/string_utils.h"
#include "source/windows/building_buttons.h"
#include "source/windows/building_info_window.h"

cIncomeBuilding::cIncomeBuilding(const std::string& name, cGameObject* level) : cUpgradableBuilding(name, level) {
    infoWindow = new cIncomeInfoWindow("income_popup", this, this);
    AttachInfoPopup(this, infoWindow);
    std::string sound = "income_click";
    SetClickSound(sound);
}

void cIncomeBuilding::BindChildren() {
    cUpgradableBuilding::BindChildren();
    std::string missing;
    // The missing names are gathered so that one log line reports them together.
    for (int32_t k = 0; k <= kMaxLevel; ++k) {
        const std::string rangeName = "range_" + IntToString(k);
        ranges[k] = node->FindChild(rangeName);
        if (ranges[k])
            ranges[k]->SetVisible(false);
        else
            missing += " " + rangeName;
    }
    if (!missing.empty())
        ZT_LOG(1, "Income building \"%s\" lacks%s: it counts no tourists at those levels", name.c_str(),
               missing.c_str());
}

int32_t cIncomeBuilding::CountTouristsInRange() {
    // The index is not held to bounds here, so the upgrade level must stay within 0..kMaxLevel.
    cGameObject* range = ranges[level];
    if (!range)
        return 0;
    // Every hotel is tested against the same range: its boxes are gathered once for the whole count.
    const cAreaBoxes::cScope gathered(range);
    // While this building is selected, the count also lights up the areas of the hotels it
    // includes.
    const int32_t count = cHotel::CountGuestsInArea(cBuilding::level, range, GetSelected() == this);
    NoteRangeLines(range);
    return count;
}

// The addresses are kept as plain numbers and used only for prefetching, never read through. If a
// child goes before the next frame, its old address costs a wasted prefetch and no fault.
void cIncomeBuilding::NoteRangeLines(const cGameObject* range) {
    size_t n = 0;
    m_rangeLines[n++] = reinterpret_cast<uintptr_t>(range);
    m_rangeLines[n++] = reinterpret_cast<uintptr_t>(&range->node->children);
    const std::vector<cGameObject*>& children = range->GetChildren();
    m_rangeLines[n++] = reinterpret_cast<uintptr_t>(children.data());
    // Each child takes three slots, so it is noted only if all three fit. With 12 slots, the three
    // used above leave room for three children.
    for (size_t i = 0; i < children.size() && n + 3 <= kRangeLines; ++i) {
        if (!children[i])
            continue;
        const cTransform& box = children[i]->transform;
        m_rangeLines[n++] = reinterpret_cast<uintptr_t>(&box.worldDirty);
        m_rangeLines[n++] = reinterpret_cast<uintptr_t>(&box.world.m[3][0]);
        m_rangeLines[n++] = reinterpret_cast<uintptr_t>(&box.localBounds);
    }
    // Clears what a range with more children left behind; Update skips zeros.
    while (n < kRangeLines)
        m_rangeLines[n++] = 0;
}

void cIncomeBuilding::Update(float dt) {
    // Asked for before the base update, so the memory can arrive while that runs and be ready for
    // the count.
    for (const uintptr_t line : m_rangeLines)
        if (line)
            __builtin_prefetch(reinterpret_cast<const void*>(line));
    cUpgradableBuilding::Update(dt);
    // While a level is stopping, the last count stays in force.
    if (!cGameLevel::GetStoppingLevel())
        touristsInRange = CountTouristsInRange();
    const bool show = touristsInRange >= 1 && owned && !broken;
    // The sign is touched only when its state changes, not every frame.
    if (show != incomeSignShown) {
        incomeSignShown = show;
        ShowIncomeSign(this, show);
    }
    // The action page and an open window follow the building every frame while it is selected.
    if (GetSelected() == this && owned && !progress)
        RefreshActions();
}

int32_t cIncomeBuilding::GetFullIncome() const {
    // Income 20 with 7 tourists gives 140; the 64-bit product is held to the 32-bit range. No type
    // means no income.
    return HoldToInt32(int64_t{type ? type->income : 0} * touristsInRange);
}

int32_t cIncomeBuilding::GetIncome() const {
    return broken || !owned ? 0 : GetFullIncome();
}

void cIncomeBuilding::ShowOwnedActions() {
    if (!broken)
        ShowRange();
    cUpgradableBuilding::ShowOwnedActions();
}

void cIncomeBuilding::RefreshActions() {
    cUpgradableBuilding::RefreshActions();
    infoWindow->Refresh();
}

void cIncomeBuilding::OnDeselected() {
    HideRange();
}

void cIncomeBuilding::ShowRange() {
    ShowRangeObject(ranges[level]);
}

void cIncomeBuilding::HideRange() {
    if (cGameObject* range = ranges[level])
        range->SetVisible(false);
}

void cIncomeBuilding::OnSelected() {
    const cBuildingButtons* page = LevelActionPage();
    cGameObject* infoObject = page ? page->InfoObject("income_info") : nullptr;
    if (!infoObject)
        return;
    infoObject->SetVisible(true);
    if (cGameObject* title = infoObject->node->FindChild("name"))
        title->properties.SetProperty("text_id", name);
    if (cGameObject* income = infoObject->node->FindChild("income")) {
        // When broken or not owned, the present income is 0 and the text reads like "0/140".
        const int32_t current = GetIncome(), full = GetFullIncome();
        income->properties.SetProperty("text", current == full ? IntToString(current)
                                                               : IntToString(current) + "/" + IntToString(full));
    }
    // Counts again instead of reading touristsInRange, which also renews the hotel highlights
    // while the building is selected.
    if (cGameObject* tourists = infoObject->node->FindChild("cur_tourists"))
        tourists->properties.SetProperty("text", IntToString(CountTouristsInRange()));
    if (cGameObject* upgradeText = infoObject->node->FindChild("upg_txt"))
        upgradeText->SetVisible(level < GetCeiling());
}

int32_t cIncomeBuilding::GetButtonIndex() const {
    return EarningButtonIndex(name, "income_button_");
}
