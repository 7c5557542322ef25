#include "game/ground_plot.h"

#include "game/game_level.h"
#include "game/game_state.h"
#include "source/log.h"
#include "source/windows/game_panel.h"

cGroundPlot::cGroundPlot(const std::string& name, cGameObject* level) : cBuilding(name, level) {}

void cGroundPlot::BindChildren() {
    cBuilding::BindChildren();
    if (cGameObject* effects = node->FindChildByPath("parent/sfx"))
        effects->SetVisible(false);
    SetPlayerOwn(false);
    offerExpired = true;
}

bool cGroundPlot::Buy() {
    if (bought || !CanAfford(eResource::Money, offerPrice))
        return false;
    bought = true;
    motions->PlayMotion("buy");
    animations->PlayAnimation("buy");
    if (cGameLevel* owner = Level())
        owner->PlaySfx("money");
    if (GetSelected() == this)
        ClearSelection();
    cGamePanel::OnPlayerAction();
    ShowOfferSign(false);
    if (costLabel)
        costLabel->SetVisible(false);
    return true;
}

void cGroundPlot::Update(float dt) {
    cBuilding::Update(dt);
    if (!bought || deletePending || motions->IsNamedMotionPlaying("buy") || animations->IsAnimationPlaying("buy"))
        return;
    bought = false;
    // The money was there at the click; the clips take a while, and it may have been spent since.
    if (!PayResource(eResource::Money, offerPrice)) {
        RefusePurchase();
        return;
    }
    DeleteLater();
    if (cGameLevel* owner = Level())
        owner->RemoveObject(this);
}

void cGroundPlot::RefusePurchase() {
    const cGameState* game = cGameState::GetCurrent();
    ZT_LOG(1, "Ground plot \"%s\": the price %d is no longer covered (money %d): not bought", name.c_str(),
           offerPrice, game ? game->money : 0);
    // The plot stands as it stood before the click, its clips at their start, and its offer (while it runs)
    // shows the price again beside a buy button that the money no longer enables.
    motions->PlayMotion("buy");
    motions->StopMotions();
    animations->PlayAnimation("buy");
    animations->SetAnimationPosition(0.0f);
    const bool onSale = !offerExpired;
    ShowOfferSign(onSale);
    if (costLabel)
        costLabel->SetVisible(onSale);
}
