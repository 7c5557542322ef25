#pragma once
// The game panel's material page ("material_page"): buttons "material_button_0", "_1", ... and
// "material_button_bonus" sell batches of building materials that arrive after a delivery time, one
// delivery at a time, while three clocks run. Level scripts set the offers with "material_config". The page
// refreshes when its update gets a negative step, and keeps counting when the panel updates it hidden.
// The worker page and the tourist meter live beside it.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "source/delegate.h"
#include "source/dsound/sound_resource.h"
#include "source/scene/geometry_object.h"
#include "source/windows/panel_page.h"

class cScriptCallback;

// One offer of a page: materials in the batch (or workers hired), its price and its delivery time.
struct sDeliveryOffer {
    int32_t amount = 0;
    int32_t price = 0;
    float time = 0.0f;
};

// Helpers the delivery pages share.
namespace delivery_page {
// A research is learned when the current game state has no entry for it or a true one (no state: learned).
bool Learned(const std::string& name);
// The object and every ancestor have their visible flag set.
bool ShownOnScreen(const cGameObject* object);
// The clip "build" of the object's animation and motion rests at its start, shown.
void RewindClock(cGameObject* clock);
// The clock's "build" at the fraction of its length.
void SetClock(cGameObject* clock, float progress);
// The share of the delivery done: elapsed / time x factor in 0..1. A time that is not a positive finite
// number delivers at once rather than never.
float Progress(float elapsed, float time, float factor);
// Takes the price through the HUD (not silent) when the player still has it, and the panel stops waiting for
// the player; false, changing nothing, when the money was spent since the page was refreshed.
bool Pay(int32_t price);

// A script function a page offers: the latest page registers it, and only that page takes it away again,
// so a page that goes after a newer one was made leaves the newer one's function in place. Pages are made
// on the loading thread and destroyed on the main thread.
class cPageFunction {
public:
    explicit cPageFunction(const char* name) : m_name(name) {}
    // Takes the function (owned).
    void Register(const void* page, cDelegate<cScriptCallback&>* function);
    void Release(const void* page);

private:
    const char* m_name;
    std::atomic<const void*> m_page{nullptr};
};
} // namespace delivery_page

class cMaterialPage : public cPanelPage {
public:
    // Registers "material_config"; the sounds "delivery_complete" and "material_start".
    cMaterialPage(const std::string& name, cGameObject* parent);
    ~cMaterialPage() override;
    std::string GetTypeName() const override { return "material_page"; }

    // Collects the buttons (numbered from 0, then the bonus button), zero offers for each, binds their
    // clicks and finds the clocks ("build_progress", "clock_big" and the panel's "back_4/clock").
    void OnCreate() override;
    // A negative step refreshes; otherwise the plain update while visible, and the running delivery.
    void Update(float dt) override;
    // Research flags, the bonus button, the buttons' enabling by money, their "lot" and "price".
    void Refresh() override;
    // A level starts: buttons shown, clocks hidden, no delivery (nothing delivered).
    void Reset();
    void ResetForLevel() override { Reset(); }
    // A button was clicked: its offer's delivery starts and is paid.
    void OnBuy(cGameObject* sender);
    // "material_config" (slot, amount, price, time, bonus).
    void LuaConfig(cScriptCallback& call);

    // The offers of the running delivery's list.
    const std::vector<sDeliveryOffer>& ActiveOffers() const { return bonus ? currentOffers : baseOffers; }

    std::vector<sDeliveryOffer> baseOffers;
    std::vector<sDeliveryOffer> currentOffers;
    std::vector<cGameObject*> buttons;
    cGameObject* bonusButton = nullptr;
    int32_t deliverySlot = -1;
    cResourceRef<cSoundResource> completionSound;
    cResourceRef<cSoundResource> startSound;
    cGameObject* clocks[3] = {nullptr, nullptr, nullptr};
    float speedFactor = 1.0f;
    bool bonus = false;
    float elapsed = 0.0f;

private:
    void Complete();
    void ShowBonusButton();
    bool m_hiding = false;
};
