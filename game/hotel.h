#pragma once
// A hotel ("hotel_button_0".."hotel_button_3"): the upgradable, repairable building that houses the
// tourists. It has a capacity, counts its guests and the places promised to tourists walking to it, earns
// per guest by its upgrade level, shows its free places on the sign "no_tourist" and sends its guests away
// when it is sold or demolished. Income buildings count the guests of the hotels in their range.

#include <cstdint>
#include <string>
#include <vector>

#include "game/upgradable_building.h"

class cBuildingFactory;
class cHotelInfoWindow;

class cHotel : public cUpgradableBuilding {
public:
    // Reads "max_people" (1) and "income_0".."income_3" (1 each) of the type; makes the information
    // window "hotel_popup"; joins the hotel list.
    cHotel(const std::string& name, cGameObject* level);
    ~cHotel() override;

    // Every live hotel of that level, owned or not, in creation order; a bought hotel moves to the end. Main
    // thread only.
    static const std::vector<cHotel*>& GetInstances(const cGameObject* level);
    // The live hotel of that object handle, else null: a walker's hotel may go before the walker, and a new
    // hotel made at the old one's address has another handle.
    static cHotel* FromHandle(int32_t handle);
    // The guests of the level's owned hotels in the area; highlight shows each counted hotel's area.
    static int32_t CountGuestsInArea(const cGameObject* level, cGameObject* area, bool highlight);
    // The level hides the highlights of its owned hotels at the start of each frame.
    static void HideAreaHighlights(const cGameObject* level);

    // Only a working hotel takes guests.
    bool TakesGuests() const { return state == kWorking; }
    // Places neither taken nor promised (negative when over-full).
    int32_t FreePlaces() const;

    void BindChildren() override;
    // The repairable update; a hotel under construction or not owned shows no sign.
    void Update(float dt) override;
    // A finished sale or demolition sends the guests away; the sign follows.
    void OnJobComplete() override;
    void RefreshActions() override;
    // Bought from an outside owner, it goes to the end of the hotel list.
    bool Buy() override;
    int32_t GetButtonIndex() const override;
    void SetPlayerOwn(bool own) override;
    void OnDemolished() override;
    // The action page's info object "hotel_info".
    void OnSelected() override;
    bool IsHotel() const override { return true; }

    // 0 when broken, else the income at the present level.
    int32_t GetIncome() const override;
    // The income at the present level, broken or not.
    int32_t GetFullIncome() const override;
    // What the present guests earn at that level (held to 0..3), with the cell bonus.
    int32_t IncomeAtLevel(int32_t atLevel) const;
    // What a full hotel earns at the present level.
    int32_t FullHouseIncome() const;

    void SetTouristCount(int32_t count);
    // A walking tourist arrives: its promised place becomes a guest.
    void InsertTourist();
    // The guests when working and the ground area meets one of the area's children, else 0.
    int32_t TouristsInArea(cGameObject* areaObject, bool highlight);
    // Every guest leaves the hotel and the island.
    void SendGuestsAway();

    cHotelInfoWindow* infoWindow = nullptr;
    cGameObject* touristSign = nullptr;
    cGameObject* area = nullptr;
    int32_t capacity = 1;
    int32_t tourists = 0;
    int32_t reserved = 0;
    int32_t incomeByLevel[kMaxLevel + 1] = {1, 1, 1, 1};
};

// Registers the hotels "hotel_button_0".."hotel_button_3" and the arrival point "tourist_wait" with the
// building catalogue's factory.
void RegisterHotelsAndTourists(cBuildingFactory& factory);
