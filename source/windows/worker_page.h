#pragma once
// The game panel's worker page ("worker_page"): buttons "worker_button_0", "_1", ... hire workers who join
// after a delivery time, one hire at a time, while "build_progress" runs. Level scripts set the offers with
// "worker_config". A negative update step refreshes the page; the panel keeps updating it while hidden.

#include <cstdint>
#include <string>
#include <vector>

#include "source/windows/material_page.h"
#include "source/windows/panel_page.h"

class cWorkerPage : public cPanelPage {
public:
    // Registers "worker_config"; the sounds "delivery_complete" and "worker_start".
    cWorkerPage(const std::string& name, cGameObject* parent);
    ~cWorkerPage() override;
    std::string GetTypeName() const override { return "worker_page"; }

    // Collects "worker_button_0", "_1", ..., zero offers for each, binds their clicks, finds
    // "build_progress".
    void OnCreate() override;
    // A negative step refreshes; otherwise the plain update while visible, and the running hire.
    void Update(float dt) override;
    // Without a hire the progress hides; every button is enabled exactly when the money covers its price.
    void Refresh() override;
    // A level starts: buttons shown, progress hidden, no hire.
    void Reset();
    void ResetForLevel() override { Reset(); }
    void OnHire(cGameObject* sender);
    // "worker_config" (slot, count, price, time): the offer and the button's "lot" and "price" at once.
    void LuaConfig(cScriptCallback& call);

    std::vector<sDeliveryOffer> offers;
    std::vector<cGameObject*> buttons;
    int32_t hireSlot = -1;
    cGameObject* progressObject = nullptr;
    cResourceRef<cSoundResource> completionSound;
    cResourceRef<cSoundResource> startSound;
    float elapsed = 0.0f;

private:
    void Complete();
};
