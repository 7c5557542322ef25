/*
 * Runs the hiring of workers, from the script's offer through payment and waiting to the added
 * workers. LuaConfig fills offers, Refresh enables the buttons by price, OnHire takes the money
 * and starts the clock, and Update counts it up until Complete delivers. hireSlot ties these
 * together: -1 means no hire, any other value is an index into offers. OnCreate gives buttons and
 * offers the same length, and one index serves both.
 */
#include "source/windows/worker_page.h"

#include <algorithm>
#include <limits>

#include "game/game_state.h"
#include "source/dsound/sound_player.h"
#include "source/log.h"
#include "source/script/script_server.h"
#include "source/windows/game_panel.h"

namespace {
// One function object serves every page: each registers itself as owner in its constructor and
// releases itself in its destructor, so no script call reaches a destroyed page.
delivery_page::cPageFunction g_workerConfig("worker_config");
} // namespace

cWorkerPage::cWorkerPage(const std::string& name, cGameObject* parent) : cPanelPage(name, parent) {
    completionSound.SetByName("delivery_complete");
    startSound.SetByName("worker_start");
    g_workerConfig.Register(this, MakeMemberDelegate(this, &cWorkerPage::LuaConfig));
}

cWorkerPage::~cWorkerPage() {
    g_workerConfig.Release(this);
}

void cWorkerPage::OnCreate() {
    cGeometryObject::OnCreate();
    buttons.clear();
    node->FindNumberedChildren(buttons, "worker_button_", 0);
    // Offers set earlier are dropped here. Until this has run there are no buttons, and LuaConfig
    // refuses every slot.
    offers.assign(buttons.size(), sDeliveryOffer());
    for (cGameObject* button : buttons)
        button->SetEventHandler("on_click", MemberDelegate(this, &cWorkerPage::OnHire));
    progressObject = node->FindChild("build_progress");
}

void cWorkerPage::LuaConfig(cScriptCallback& call) {
    int32_t slot = 0;
    sDeliveryOffer offer;
    call.GetInt(1, slot);
    call.GetInt(2, offer.amount);
    call.GetInt(3, offer.price);
    call.GetFloat(4, offer.time);
    // The negative test comes first because the cast would turn -1 into a huge unsigned number.
    if (slot < 0 || static_cast<size_t>(slot) >= buttons.size()) {
        ZT_LOG(1, "worker_config: slot %d is not one of the page's %zu buttons", slot, buttons.size());
        return;
    }
    // A running hire reads its offer from here on each step, so rewriting its slot midway changes
    // its time and worker count, but not the price already paid.
    offers[slot] = offer;
    if (cGameObject* lot = buttons[slot]->node->FindChild("lot"))
        lot->properties.SetProperty("text", "x" + std::to_string(offer.amount));
    if (cGameObject* price = buttons[slot]->node->FindChild("price"))
        price->properties.SetProperty("text", std::to_string(offer.price));
}

void cWorkerPage::Refresh() {
    if (hireSlot < 0 && progressObject)
        progressObject->SetVisible(false);
    for (size_t i = 0; i < buttons.size() && i < offers.size(); ++i)
        buttons[i]->properties.SetEnabled(CanAfford(eResource::Money, offers[i].price));
}

void cWorkerPage::Reset() {
    for (cGameObject* button : buttons)
        button->SetVisible(true);
    if (progressObject)
        progressObject->SetVisible(false);
    // A hire still under way is dropped, with neither workers added nor money returned.
    hireSlot = -1;
}

void cWorkerPage::OnHire(cGameObject* sender) {
    auto found = std::find(buttons.begin(), buttons.end(), sender);
    // A second hire is refused while one runs, since hireSlot and elapsed can describe only one.
    if (found == buttons.end() || hireSlot >= 0)
        return;
    const int32_t slot = static_cast<int32_t>(found - buttons.begin());
    // A button the money no longer covers greys instead of starting a hire.
    if (!delivery_page::Pay(offers[slot].price)) {
        Refresh();
        return;
    }
    hireSlot = slot;
    for (cGameObject* button : buttons)
        button->SetVisible(false);
    elapsed = 0.0f;
    delivery_page::RewindClock(progressObject);
    if (startSound)
        cSoundPlayer::Instance()->Play(startSound.Get(), false, false);
}

void cWorkerPage::Update(float dt) {
    // Returning here keeps a refresh from running the hire's clock backwards.
    if (dt < 0.0f) {
        Refresh();
        return;
    }
    // Only the plain update depends on visibility; the hire below keeps counting while the page is
    // hidden.
    if (properties.visible)
        cGeometryObject::Update(dt);
    if (hireSlot < 0)
        return;
    elapsed += dt;
    const float progress = delivery_page::Progress(elapsed, offers[hireSlot].time, 1.0f);
    delivery_page::SetClock(progressObject, progress);
    if (progress >= 1.0f)
        Complete();
}

void cWorkerPage::Complete() {
    if (completionSound)
        cSoundPlayer::Instance()->Play(completionSound.Get(), false, false);
    // Read while hireSlot still names the offer; it goes back to -1 at the end, which lets OnHire
    // accept a new click.
    const int32_t count = offers[hireSlot].amount;
    // The HUD counts the hired workers and makes one hidden walking worker for each, whom it sends to jobs.
    ChangeResource(eResource::Workers, count);
    for (cGameObject* button : buttons)
        button->SetVisible(true);
    if (progressObject)
        progressObject->SetVisible(false);
    hireSlot = -1;
}
