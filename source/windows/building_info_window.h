#pragma once
// The small information windows shown next to an earning building while the mouse rests on it: its name,
// its upgrade level as up to three signs and its income (current, or "0/full" when it earns nothing now);
// the hotel's also shows its occupancy.

#include <cstdint>
#include <string>

#include "source/windows/hint_popup.h"

class cHotel;
class cIncomeBuilding;

class cIncomeInfoWindow : public cHintPopup {
public:
    // Built from the scene of its name ("income_popup") under the parent.
    cIncomeInfoWindow(const std::string& name, cGameObject* parent, cIncomeBuilding* building);

    // Beside the target, then refreshed.
    void Place(cGameObject* target) override;
    void Refresh();

    cIncomeBuilding* building;
    // Below "back"; null where the scene lacks them.
    cGameObject* title = nullptr;
    cGameObject* money = nullptr;
    cGameObject* moneyIcon = nullptr;
    cGameObject* signs[3] = {nullptr, nullptr, nullptr}; // "upgrade_1".."upgrade_3"
    // Shown instead of the income and the level signs while the building is broken: that it is, and what
    // its repair takes ("m" materials, "w" workers).
    cGameObject* brokenNote = nullptr;
};

// ---- The hotel's window ----
class cHotelInfoWindow : public cHintPopup {
public:
    // Built from the scene of its name ("hotel_popup") under the parent.
    cHotelInfoWindow(const std::string& name, cGameObject* parent, cHotel* building);

    // Beside the target, then refreshed.
    void Place(cGameObject* target) override;
    void Refresh();

    cHotel* building;
    // Below "back"; null where the scene lacks them.
    cGameObject* title = nullptr;
    cGameObject* signs[3] = {nullptr, nullptr, nullptr}; // "upgrade_1".."upgrade_3"
    cGameObject* income = nullptr;                       // "cur_income"
    cGameObject* occupancy = nullptr;                    // "tourist"
};
// ---- end of the hotel's window ----

// Fills a window from the scene of its name and answers its child "back", null (with a log line) when the
// scene or the child is missing. Finds the level signs below "back".
cGameObject* BuildInfoWindow(cHintPopup* window, cGameObject* signs[3]);
// "0" when both are 0, the current figure when it is not 0, else "0/full".
std::string IncomeFigureText(int32_t current, int32_t full);
// The level signs: "upgrade_3" shows above level 0, "upgrade_2" above 1, "upgrade_1" above 2.
void ShowLevelSigns(cGameObject* const signs[3], int32_t level);
