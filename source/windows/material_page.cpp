/*
 * Runs the page where the player buys materials and waits for their delivery. A script function
 * fills the offers, a click pays the price at once, the clocks follow the elapsed time, and the
 * materials are credited after the clocks have played their hiding. deliverySlot ties the steps
 * together: it is the index of the bought button, or -1 when nothing is under way. OnCreate has to
 * run before the script sends offers, because slots are checked against the buttons it finds.
 */
#include "source/windows/material_page.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/game_state.h"
#include "source/dsound/sound_player.h"
#include "source/log.h"
#include "source/math_utils.h"
#include "source/scene/object_motions.h"
#include "source/script/script_server.h"
#include "source/windows/game_panel.h"

namespace {

void PlaySound(const cResourceRef<cSoundResource>& sound) {
    if (sound)
        cSoundPlayer::Instance()->Play(sound.Get(), false, false);
}

void SetLabelText(cGameObject* button, const char* child, const std::string& text) {
    if (cGameObject* label = button ? button->node->FindChild(child) : nullptr)
        label->properties.SetProperty("text", text);
}

} // namespace

namespace delivery_page {

// Without a current game everything counts as learned.
bool Learned(const std::string& name) {
    const cGameState* state = cGameState::GetCurrent();
    return !state || state->IsResearched(name);
}

// Walks up through the parents, since an object visible in itself is still unseen under a hidden
// one.
bool ShownOnScreen(const cGameObject* object) {
    for (; object; object = object->node->parent)
        if (!object->properties.visible)
            return false;
    return true;
}

// Starts "build" and at once puts the animation at 0 and stops the motions, because SetClock sets
// both positions from the delivery's progress.
void RewindClock(cGameObject* clock) {
    if (!clock)
        return;
    clock->animations->PlayAnimation("build");
    clock->animations->SetAnimationPosition(0.0f);
    clock->motions->PlayMotion("build");
    clock->motions->StopMotions();
    clock->SetVisible(true);
}

void SetClock(cGameObject* clock, float progress) {
    if (!clock)
        return;
    clock->animations->SetAnimationPosition(progress);
    // The animation takes the fraction itself, the motion a time: progress 0.25 of a length of 8
    // is 2.
    clock->motions->SetMotionTime("build", progress * clock->motions->GetMaxMotionLength());
}

float Progress(float elapsed, float time, float factor) {
    // Written as a negation so that NaN is caught too. A time that is zero, negative, NaN or
    // infinite counts as finished, and the division below is never by zero.
    if (!(time > 0.0f) || !std::isfinite(time))
        return 1.0f;
    // The factor scales the speed: 15 elapsed of 30 gives 0.5 at factor 1 and 1.0 at factor 2. NaN
    // is tested separately because clamp would let it through.
    const float progress = elapsed / time * factor;
    return std::isnan(progress) ? 1.0f : std::clamp(progress, 0.0f, 1.0f);
}

bool Pay(int32_t price) {
    if (!PayResource(eResource::Money, price))
        return false;
    // Reported only once the money is really taken; a refused payment is no player action.
    cGamePanel::OnPlayerAction();
    return true;
}

void cPageFunction::Register(const void* page, cDelegate<cScriptCallback&>* function) {
    cScriptServer::Instance()->RegisterFunction(m_name, cScriptFunction(function));
    m_page = page;
}

void cPageFunction::Release(const void* page) {
    const void* expected = page;
    // Clears the function only while this page is still the last one registered. If page A
    // registers, then page B, and A is destroyed afterwards, the exchange fails and B's function
    // stays in place.
    if (!m_page.compare_exchange_strong(expected, nullptr))
        return;
    if (cScriptServer* server = cScriptServer::Peek())
        server->RegisterFunction(m_name, cScriptFunction());
}

} // namespace delivery_page

namespace {
delivery_page::cPageFunction g_materialConfig("material_config");
} // namespace

cMaterialPage::cMaterialPage(const std::string& name, cGameObject* parent) : cPanelPage(name, parent) {
    completionSound.SetByName("delivery_complete");
    startSound.SetByName("material_start");
    // The script can call from here on, but the button list is empty until OnCreate, so earlier
    // calls are refused with a log line.
    g_materialConfig.Register(this, MakeMemberDelegate(this, &cMaterialPage::LuaConfig));
}

cMaterialPage::~cMaterialPage() {
    g_materialConfig.Release(this);
}

void cMaterialPage::OnCreate() {
    cGeometryObject::OnCreate();
    // Emptied first so that a repeated OnCreate does not list the buttons twice.
    buttons.clear();
    node->FindNumberedChildren(buttons, "material_button_", 0);
    bonusButton = node->FindChild("material_button_bonus");
    // The bonus button comes last, so its slot equals the count of numbered buttons: after slots 0
    // to 2 it is slot 3.
    if (bonusButton)
        buttons.push_back(bonusButton);
    // Both lists match the buttons in length, so a slot valid for one is valid for all. Offers set
    // earlier are lost here.
    baseOffers.assign(buttons.size(), sDeliveryOffer());
    currentOffers.assign(buttons.size(), sDeliveryOffer());
    for (cGameObject* button : buttons)
        button->SetEventHandler("on_click", MemberDelegate(this, &cMaterialPage::OnBuy));
    clocks[0] = node->FindChild("build_progress");
    // This clock lives under the page's parent, so it can be on screen while the page itself is
    // hidden.
    clocks[1] = node->parent ? node->parent->node->FindChildByPath("back_4/clock") : nullptr;
    clocks[2] = node->FindChild("clock_big");
}

void cMaterialPage::LuaConfig(cScriptCallback& call) {
    int32_t slot = 0;
    sDeliveryOffer offer;
    bool bonusOffer = false;
    call.GetInt(1, slot);
    call.GetInt(2, offer.amount);
    call.GetInt(3, offer.price);
    call.GetFloat(4, offer.time);
    call.GetBool(5, bonusOffer);
    if (slot < 0 || static_cast<size_t>(slot) >= buttons.size()) {
        ZT_LOG(1, "material_config: slot %d is not one of the page's %zu buttons", slot, buttons.size());
        return;
    }
    // An ordinary offer overwrites both lists, a bonus offer only the current one, so the bonus
    // must be sent second. Amount 10 and then bonus 15 leaves 10 and 15; the reverse order leaves
    // 10 in both.
    if (!bonusOffer)
        baseOffers[slot] = offer;
    currentOffers[slot] = offer;
}

void cMaterialPage::ShowBonusButton() {
    if (bonusButton)
        bonusButton->SetVisible(delivery_page::Learned("mat_1"));
}

void cMaterialPage::Refresh() {
    speedFactor = delivery_page::Learned("mat_2") ? 0.75f : 1.0f;
    bonus = delivery_page::Learned("mat_3");
    // While idle the clocks are hidden and the bonus button depends on "mat_1". During a delivery
    // that button stays hidden like the others, which OnBuy has hidden.
    if (deliverySlot < 0) {
        for (cGameObject* clock : clocks)
            if (clock)
                clock->SetVisible(false);
        ShowBonusButton();
    } else if (bonusButton) {
        bonusButton->SetVisible(false);
    }
    const std::vector<sDeliveryOffer>& offers = ActiveOffers();
    for (size_t i = 0; i < buttons.size() && i < offers.size(); ++i) {
        buttons[i]->properties.SetEnabled(CanAfford(eResource::Money, offers[i].price));
        SetLabelText(buttons[i], "lot", "x" + std::to_string(offers[i].amount));
        SetLabelText(buttons[i], "price", std::to_string(offers[i].price));
    }
}

// Returns to idle without completing: a delivery under way is dropped, with no materials credited
// and no money returned. The offers are kept.
void cMaterialPage::Reset() {
    for (cGameObject* button : buttons)
        button->SetVisible(true);
    for (cGameObject* clock : clocks)
        if (clock)
            clock->SetVisible(false);
    deliverySlot = -1;
    m_hiding = false;
}

void cMaterialPage::OnBuy(cGameObject* sender) {
    auto found = std::find(buttons.begin(), buttons.end(), sender);
    // One delivery at a time: clicks are ignored until deliverySlot is -1 again.
    if (found == buttons.end() || deliverySlot >= 0)
        return;
    const int32_t slot = static_cast<int32_t>(found - buttons.begin());
    // A button the money no longer covers greys instead of starting a delivery.
    if (!delivery_page::Pay(ActiveOffers()[slot].price)) {
        Refresh();
        return;
    }
    deliverySlot = slot;
    for (cGameObject* button : buttons)
        button->SetVisible(false);
    elapsed = 0.0f;
    m_hiding = false;
    for (cGameObject* clock : clocks)
        delivery_page::RewindClock(clock);
    PlaySound(startSound);
}

void cMaterialPage::Update(float dt) {
    // A negative step is a request to refresh; no delivery time passes.
    if (dt < 0.0f) {
        Refresh();
        return;
    }
    // Only the base update depends on visibility. The delivery below goes on while the page is
    // hidden.
    if (properties.visible)
        cGeometryObject::Update(dt);
    if (deliverySlot < 0)
        return;
    elapsed += dt;
    const float progress = delivery_page::Progress(elapsed, ActiveOffers()[deliverySlot].time, speedFactor);
    if (progress < 1.0f) {
        for (cGameObject* clock : clocks)
            delivery_page::SetClock(clock, progress);
        return;
    }
    // The flag starts the hiding once; without it each frame would restart "hide" and the wait
    // below would not end.
    if (!m_hiding) {
        m_hiding = true;
        for (cGameObject* clock : clocks) {
            if (!clock)
                continue;
            clock->animations->PlayAnimation("hide");
            clock->motions->PlayMotion("hide");
        }
    }
    // Waits for clocks the player can see. One that is off screen is not waited for, since a
    // hidden page skips its base update and the animation might never finish.
    for (cGameObject* clock : clocks)
        if (clock && delivery_page::ShownOnScreen(clock) &&
            (clock->animations->IsAnimationPlaying("hide") || clock->motions->IsNamedMotionPlaying("hide")))
            return;
    Complete();
}

void cMaterialPage::Complete() {
    PlaySound(completionSound);
    // The amount is read through deliverySlot, so this must come before the slot is set back to
    // -1.
    ChangeResource(eResource::Materials, ActiveOffers()[deliverySlot].amount);
    for (cGameObject* button : buttons)
        button->SetVisible(true);
    // Must follow the loop, which has just shown the bonus button along with the rest; this hides
    // it again unless "mat_1" is learned.
    ShowBonusButton();
    for (cGameObject* clock : clocks)
        if (clock)
            clock->SetVisible(false);
    deliverySlot = -1;
    m_hiding = false;
}
