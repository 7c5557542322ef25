/*
 * Keeps each hotel's guest count and derives its signs, income and page texts from it. A hotel
 * joins its level's list when constructed and leaves it when destroyed; income buildings reach the
 * guests through that list with CountGuestsInArea. Arrivals come in through InsertTourist, which
 * turns a promised place into a guest. SetTouristCount stores a count and brings the signs in
 * line, whereas SendGuestsAway only empties the hotel and leaves the signs to its caller.
 */
#include "game/hotel.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/level_screens.h"
#include "game/tourist.h"
#include "source/log.h"
#include "source/scene/object_handles.h"
#include "source/string_utils.h"
#include "source/windows/building_info_window.h"
#include "source/windows/game_panel.h"

namespace {

// The hotels of each level: two levels live together while one goes and the next comes (a restart), and each
// counts, fills and shows only its own. A level's entry goes with its last hotel.
std::unordered_map<const cGameObject*, std::vector<cHotel*>>& Registry() {
    static std::unordered_map<const cGameObject*, std::vector<cHotel*>> registry;
    return registry;
}

// Indexing makes an empty entry for an unknown level, so this suits only a hotel that is or will
// be listed; GetInstances and the destructor use find instead.
std::vector<cHotel*>& Instances(const cGameObject* level) {
    return Registry()[level];
}

const char* const kIncomeNames[cUpgradableBuilding::kMaxLevel + 1] = {"income_0", "income_1", "income_2",
                                                                       "income_3"};

// Keeps table lookups within incomeByLevel: -1 reads entry 0, and a level past the top reads the
// last entry.
int32_t HeldLevel(int32_t level) {
    return std::min(std::max(level, 0), cUpgradableBuilding::kMaxLevel);
}

// income x people x (1 + bonus), truncated; a bonus that is not finite counts as none.
int32_t IncomeFor(int32_t income, int32_t people, float bonus) {
    // Income 3, 5 people and bonus 0.25 give 15 x 1.25 = 18.75, so 18. The product is formed in 64
    // bits, where two 32-bit factors cannot overflow.
    const double factor = std::isfinite(bonus) ? static_cast<double>(bonus) + 1.0 : 1.0;
    return FloatToInt32(std::trunc(static_cast<double>(int64_t{income} * people) * factor));
}

} // namespace

cHotel::cHotel(const std::string& name, cGameObject* level) : cUpgradableBuilding(name, level) {
    // Without a type the defaults of the header stand: capacity 1 and income 1 at each level.
    if (type) {
        capacity = type->GetInt("max_people", 1);
        for (int32_t k = 0; k <= kMaxLevel; ++k)
            incomeByLevel[k] = type->GetInt(kIncomeNames[k], 1);
    }
    infoWindow = new cHotelInfoWindow("hotel_popup", this, this);
    AttachInfoPopup(this, infoWindow);
    std::string sound = "hotel_click";
    SetClickSound(sound);
    // The qualified name is the level object; plain "level" is the parameter here and the upgrade
    // level in the other methods. The destructor looks the hotel up by this same pointer, so it
    // must not change while the hotel lives, or a dangling entry would stay in the list.
    Instances(cBuilding::level).push_back(this);
}

cHotel::~cHotel() {
    auto found = Registry().find(cBuilding::level);
    if (found == Registry().end())
        return;
    std::vector<cHotel*>& instances = found->second;
    instances.erase(std::remove(instances.begin(), instances.end(), this), instances.end());
    // Erasing the entry ends the life of the vector behind "instances", so this has to be the last
    // use of it.
    if (instances.empty())
        Registry().erase(found);
}

// The reference is to the live list: making, deleting or buying a hotel of that level changes it,
// so none of these may happen inside a loop over it. An unknown level gets the shared empty list
// and no new entry.
const std::vector<cHotel*>& cHotel::GetInstances(const cGameObject* level) {
    static const std::vector<cHotel*> kNone;
    auto found = Registry().find(level);
    return found == Registry().end() ? kNone : found->second;
}

// Handle 0 means no hotel, and the cast turns away a handle that belongs to another kind of
// object.
cHotel* cHotel::FromHandle(int32_t handle) {
    return handle ? dynamic_cast<cHotel*>(FindObjectByHandle(handle)) : nullptr;
}

int32_t cHotel::CountGuestsInArea(const cGameObject* level, cGameObject* areaObject, bool highlight) {
    // Summed in 64 bits and held to the 32-bit range only at the end, so many large counts cannot
    // wrap round.
    int64_t count = 0;
    for (cHotel* hotel : GetInstances(level))
        if (hotel->owned)
            count += hotel->TouristsInArea(areaObject, highlight);
    return HoldToInt32(count);
}

void cHotel::HideAreaHighlights(const cGameObject* level) {
    for (cHotel* hotel : GetInstances(level))
        if (hotel->owned && hotel->area)
            hotel->area->SetVisible(false);
}

// Capacity 10 with 7 guests and 2 places promised leaves 1.
int32_t cHotel::FreePlaces() const {
    return HoldToInt32(int64_t{capacity} - tourists - reserved);
}

void cHotel::BindChildren() {
    cUpgradableBuilding::BindChildren();
    touristSign = node->FindChild("no_tourist");
    area = node->FindChildByPath("parent/area");
    if (area)
        area->SetVisible(false);
    if (!touristSign || !area)
        ZT_LOG(1, "Hotel \"%s\" lacks%s%s: it goes without them", name.c_str(),
               touristSign ? "" : " its sign \"no_tourist\"", area ? "" : " its area \"parent/area\"");
    // Applies the present count again now that the sign is known, which sets its text and
    // visibility.
    SetTouristCount(tourists);
}

void cHotel::Update(float dt) {
    cUpgradableBuilding::Update(dt);
    if ((state == kBuilding || !owned) && touristSign)
        touristSign->SetVisible(false);
}

// The panel's total drops by this hotel's guests before the count is cleared; a second call then
// subtracts 0. The signs are not touched here, so the caller must bring them up to date.
void cHotel::SendGuestsAway() {
    if (cGamePanel* panel = cGameLevel::Panel())
        panel->hud.AddTourists(-tourists);
    tourists = 0;
}

// A sale is recognised by the state before the base call, a demolition by the state after it, so
// the two tests cannot be merged on one side. The sign work comes last, to follow the final state
// and the emptied count.
void cHotel::OnJobComplete() {
    if (state == kSelling)
        SendGuestsAway();
    cUpgradableBuilding::OnJobComplete();
    if (state == kDemolishing)
        SendGuestsAway();
    if (touristSign)
        touristSign->SetVisible(true);
    SetTouristCount(tourists);
    ShowIncomeSign(this, owned && tourists >= 1 && !broken);
}

void cHotel::RefreshActions() {
    if (broken)
        return;
    cUpgradableBuilding::RefreshActions();
    infoWindow->Refresh();
}

bool cHotel::Buy() {
    if (!cUpgradableBuilding::Buy())
        return false;
    // Erased before it is appended, so the hotel stays listed once; a second entry would count its
    // guests twice in CountGuestsInArea.
    std::vector<cHotel*>& instances = Instances(cBuilding::level);
    auto found = std::find(instances.begin(), instances.end(), this);
    if (found != instances.end()) {
        instances.erase(found);
        instances.push_back(this);
    }
    if (touristSign)
        touristSign->SetVisible(true);
    SetTouristCount(tourists);
    return true;
}

int32_t cHotel::GetButtonIndex() const {
    return EarningButtonIndex(name, "hotel_button_");
}

void cHotel::SetPlayerOwn(bool own) {
    cUpgradableBuilding::SetPlayerOwn(own);
    // Comes after the base call, so the sign is judged by the ownership that call leaves.
    ShowIncomeSign(this, owned && tourists >= 1 && !broken);
}

void cHotel::OnDemolished() {
    cUpgradableBuilding::OnDemolished();
    if (cGameObject* lux = node->FindChild("lux"))
        lux->SetVisible(false);
    if (touristSign)
        touristSign->SetVisible(false);
}

int32_t cHotel::IncomeAtLevel(int32_t atLevel) const {
    return IncomeFor(incomeByLevel[HeldLevel(atLevel)], tourists, bonus);
}

int32_t cHotel::FullHouseIncome() const {
    return IncomeFor(incomeByLevel[HeldLevel(level)], capacity, bonus);
}

int32_t cHotel::GetIncome() const {
    return broken ? 0 : IncomeAtLevel(level);
}

int32_t cHotel::GetFullIncome() const {
    // i + trunc(bonus x i) is trunc(i x (1 + bonus)) for a whole i.
    return IncomeAtLevel(level);
}

void cHotel::OnSelected() {
    const cBuildingButtons* page = LevelActionPage();
    cGameObject* infoObject = page ? page->InfoObject("hotel_info") : nullptr;
    if (!infoObject)
        return;
    infoObject->SetVisible(true);
    if (cGameObject* title = infoObject->node->FindChild("name"))
        title->properties.SetProperty("text_id", name);
    // A full hotel shows one number, such as "10"; otherwise guests and capacity, such as "7/10".
    if (cGameObject* guests = infoObject->node->FindChild("tourists"))
        guests->properties.SetProperty("text", tourists == capacity
                                                   ? IntToString(tourists)
                                                   : IntToString(tourists) + "/" + IntToString(capacity));
    if (cGameObject* income = infoObject->node->FindChild("cur_income")) {
        // A broken hotel earns 0, so its text reads like "0/50", with the full-house income still
        // shown.
        const int32_t current = GetIncome(), full = FullHouseIncome();
        income->properties.SetProperty("text", current == full ? IntToString(current)
                                                               : IntToString(current) + "/" + IntToString(full));
    }
    // IncomeAtLevel ignores a breakdown, so a broken hotel still shows what its present guests
    // would earn one level up. At the ceiling there is no next level and the field is hidden.
    if (cGameObject* next = infoObject->node->FindChild("upg_income")) {
        const bool atCeiling = level >= GetCeiling();
        next->SetVisible(!atCeiling);
        if (!atCeiling)
            next->properties.SetProperty("text", IntToString(IncomeAtLevel(level + 1)));
    }
}

// Negative counts become 0, but nothing caps the count at capacity; an over-full hotel just loses
// its sign. The panel's total is not changed here.
void cHotel::SetTouristCount(int32_t count) {
    tourists = std::max(0, count);
    if (touristSign) {
        if (owned && state == kWorking && tourists < capacity) {
            // Promised places are not subtracted, unlike in FreePlaces: capacity 10 with 7 guests
            // and 2 promised shows 3.
            touristSign->properties.SetProperty("tourists", IntToString(HoldToInt32(int64_t{capacity} - tourists)));
            touristSign->SetVisible(true);
        } else {
            touristSign->SetVisible(false);
        }
    }
    ShowIncomeSign(this, owned && tourists > 0 && !broken);
}

// One promise less and one guest more leave FreePlaces unchanged: 10 - 7 - 2 and 10 - 8 - 1 are
// both 1. Capacity is not checked, so the caller must have made sure of the place. The script runs
// after the count is stored and sees the new guest.
void cHotel::InsertTourist() {
    reserved = std::max(0, reserved - 1);
    SetTouristCount(HoldToInt32(int64_t{tourists} + 1));
    if (cGameLevel* owner = Level()) {
        owner->CallScriptWith("OnInsertTourist", GetObjectHandle(this));
        owner->PlaySfx("insert_tourist");
    }
}

// Ownership is left to the caller to test. The highlight follows the overlap and not the number of
// guests, so an empty working hotel in the area lights up too.
int32_t cHotel::TouristsInArea(cGameObject* areaObject, bool highlight) {
    if (state != kWorking || !OverlapsArea(areaObject))
        return 0;
    if (highlight && area)
        area->SetVisible(true);
    return tourists;
}

// ---- Hotels and arrival points join the catalogue ----

namespace {

cMapObject* CreateHotel(const std::string& typeName, cGameObject* level) {
    return new cHotel(typeName, level);
}

cMapObject* CreateArrivalPoint(const std::string& typeName, cGameObject* level) {
    return new cTourist(typeName, level);
}

} // namespace

void RegisterHotelsAndTourists(cBuildingFactory& factory) {
    // The four types share one class and creator; the type name passed on tells them apart.
    for (const char* name : {"hotel_button_0", "hotel_button_1", "hotel_button_2", "hotel_button_3"})
        factory.Register(name, &CreateHotel);
    factory.Register("tourist_wait", &CreateArrivalPoint);
}
