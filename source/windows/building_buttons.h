#pragma once
// The game panel's building action page (page 6): the action buttons of the selected building in the three
// groups "buy", "building" and "special", the four action popups over them, and the page switching that
// shows page 6 while the building offers an action and returns to the page shown before once it offers none.
// The building classes fill it while their building is the current one: IsCurrent first, then their buttons,
// then UpdatePage.

#include <cstdint>
#include <string>
#include <vector>

#include "source/scene/game_object.h"

class cBuilding;
class cGamePanel;
class cHintPopup;
class cPopupWindow;

class cBuildingButtons {
public:
    enum eGroup : int32_t { kBuyGroup = 0, kBuildingGroup = 1, kSpecialGroup = 2, kGroups = 3 };
    // The page the building's actions show on.
    static constexpr int32_t kActionPage = 6;

    // Makes the popups, registers their hover entries and finds the groups and info objects of the page.
    // Once, from the panel's constructor, after its pages and hover hint exist.
    void Build(cGamePanel* owner);
    // Every group and every button of the "building" and "special" groups hidden; whether the building is
    // the one the page refers to.
    bool IsCurrent(const cBuilding* building);
    // "on_click" of the action button of that name ("buy" in its group, any other in "building", then
    // "special"). A name with no button is logged.
    void BindButton(const std::string& name, const tObjectHandler& handler);
    // Shows or hides and enables or disables the button; only its group stays visible.
    void SetButton(const std::string& name, bool visible, bool enabled);
    // Page 6 while a group is visible (the page shown before is saved), the saved page once none is.
    bool UpdatePage();
    // The popup gets the button's world box as its target box and becomes its hover popup.
    void SetHintTarget(const std::string& name, cHintPopup* popup);
    // The selection's part: the info objects hidden, the building the page refers to set.
    void SetCurrent(cBuilding* building);
    // A building going away is forgotten, so a later one made at its address is not taken for it.
    void Forget(const cBuilding* building);
    // The page shows a building's actions; the panel returns to the saved page.
    void Leave();
    // Page 6's info object of that name ("hotel_info", "rating_info", "income_info", "support_info"); null
    // when the page has none.
    cGameObject* InfoObject(const std::string& name) const;

    cGamePanel* panel = nullptr;
    // Shared by every building; each stands just above its button, where the hover hint shows it.
    cPopupWindow* upgradePopup = nullptr;
    cPopupWindow* demolishPopup = nullptr;
    cPopupWindow* buyPopup = nullptr;
    cPopupWindow* sellPopup = nullptr;
    // What the cancel buttons of a sale and of a demolition do.
    cHintPopup* cancelSellPopup = nullptr;
    cHintPopup* cancelDemolishPopup = nullptr;
    int32_t savedPage = 0;
    cGameObject* infoObjects[4] = {nullptr, nullptr, nullptr, nullptr};
    std::vector<cGameObject*> groups;
    cBuilding* currentBuilding = nullptr;

private:
    // The button of that name and its group index; null when there is none.
    cGameObject* FindButton(const std::string& name, int32_t& group) const;
    cGameObject* Page() const;
};
