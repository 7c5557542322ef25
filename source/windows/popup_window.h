#pragma once
// The action popups: small hint windows that tell the player what an action costs before it is taken
// (the price of buying, selling or demolishing a building, the materials and workers a repair or an
// upgrade needs). A figure the player can meet is drawn in font "29", one the player cannot in font "31".

#include <cstdint>
#include <string>

#include "source/windows/hint_popup.h"

class cPopupWindow : public cHintPopup {
public:
    enum eLayout : int32_t { kBuy, kDemolish, kSell, kRepair, kUpgrade };

    // Each builds the popup of its layout from its scene under the parent and finds its figures below the
    // content's child "hotel_button_popup".
    static cPopupWindow* CreateBuy(const std::string& name, cGameObject* parent);
    static cPopupWindow* CreateDemolish(const std::string& name, cGameObject* parent);
    static cPopupWindow* CreateSell(const std::string& name, cGameObject* parent);
    static cPopupWindow* CreateRepair(const std::string& name, cGameObject* parent);
    static cPopupWindow* CreateUpgrade(const std::string& name, cGameObject* parent);
    ~cPopupWindow() override;

    // The game state's money, materials and total workers are read at the moment of each call; without a
    // game state they count as 0. A setter of another layout leaves the popup alone.
    // Buy, demolish, sell: the cost, coloured by the money.
    void SetCost(int32_t cost);
    // Repair: the materials, coloured by the materials there are.
    void SetMaterialNeed(int32_t materials);
    // Repair: "w"; demolish and sell: the cost text. The font stays as it is.
    void SetWorkerNeed(int32_t workers);
    // Upgrade: the figure and its "no_material" / "no_worker" note, coloured by what there is.
    void SetUpgradeMaterials(int32_t materials);
    void SetUpgradeWorkers(int32_t workers);

    const eLayout layout;
    // Null where the scene lacks them.
    cGameObject* cost = nullptr;
    cGameObject* materialsText = nullptr;
    cGameObject* workersText = nullptr;
    cGameObject* noMaterial = nullptr;
    cGameObject* noWorker = nullptr;

private:
    cPopupWindow(const std::string& name, cGameObject* parent, eLayout layout);
};

// Writes a figure with the affordability font: "29" when the player can meet it, else "31". A null object
// is left alone.
void SetAffordableFigure(cGameObject* text, int32_t figure, bool affordable);
