#include "game/ground_plot.h"

#include "game/game_level.h"
#include "game/game_state.h"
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
    const cGameState* game = cGameState::GetCurrent();
    if (bought || !game || offerPrice > game->money)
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
    DeleteLater();
    if (cGameLevel* owner = Level())
        owner->RemoveObject(this);
    ChangeMoney(-offerPrice);
}
