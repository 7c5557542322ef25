// The building base: ownership, selection, the sale offers of outside owners and the worker jobs
// (construction, selling, demolition) with their completion.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "game/game_state.h"
#include "game/level_screens.h"
#include "game/map_object.h"
#include "source/dsound/sound_player.h"
#include "source/log.h"
#include "source/math_utils.h"
#include "source/matrix.h"
#include "source/random.h"
#include "source/scene/button_object.h"
#include "source/scene/object_clips.h"
#include "source/scene/object_handles.h"
#include "source/text_manager.h"
#include "source/windows/game_panel.h"
#include "source/windows/hint_popup.h"
#include "source/windows/message_box.h"
#include "source/windows/popup_window.h"

namespace {

// By handle: it reads none once the building is gone, whoever deleted it. The buildings ask whether they
// are the one every frame, which the handle tells without a lookup.
cObjectRef<cBuilding> g_selected;

// ---- The building action page ----
cBuildingButtons* ActionPage() {
    return LevelActionPage();
}

// A building on sale offers "buy" on the action page, enabled while the money covers the price; the buy
// popup shows the price.
void ShowBuyAction(cBuilding* building, const tObjectHandler& buy) {
    cBuildingButtons* page = ActionPage();
    if (!page)
        return;
    page->BindButton("buy", buy);
    if (cPopupWindow* popup = page->buyPopup)
        popup->SetCost(building->offerPrice);
    if (!page->IsCurrent(building))
        return;
    const bool onSale = building->offerSignShown;
    if (onSale)
        page->SetButton("buy", true, CanAfford(eResource::Money, building->offerPrice));
    page->UpdatePage();
}

// The cancel button of the selected building's running job. The button goes with the job: the building's
// own actions take the page again, or the page shown before comes back.
void CancelSelectedJob(cGameObject*) {
    cBuilding* selected = cBuilding::GetSelected();
    if (!selected || selected->pendingCommand.empty())
        return;
    selected->CancelJob();
    if (cBuildingButtons* page = ActionPage()) {
        page->IsCurrent(selected);
        selected->RefreshActions();
        page->UpdatePage();
    }
}

// A click that acts on a building found again by its handle when the click comes: a building gone since
// (or one made later at its address) is left alone.
class cBuildingAction : public cDelegate<cGameObject*> {
public:
    cBuildingAction(int32_t handle, cBuilding::tAction act) : m_handle(handle), m_act(act) {}
    const void* GetObject() const override { return nullptr; }
    sMethodId GetMethod() const override { return sMethodId::Of(m_act); }
    void Invoke(cGameObject* sender) override {
        cBuilding* building = dynamic_cast<cBuilding*>(FindObjectByHandle(m_handle));
        if (building && !building->deletePending)
            m_act(building, sender);
    }

private:
    int32_t m_handle;
    cBuilding::tAction m_act;
};

// "sell" of the page: only an owned working building without a job goes on sale.
void Sell(cBuilding* building, cGameObject* /*sender*/) {
    if (!building->owned || building->state != cBuilding::kWorking || building->progress ||
        building->demolished)
        return;
    building->StartSelling();
}

void Demolish(cBuilding* building, cGameObject* /*sender*/) {
    cBuilding::AnswerDemolish(GetObjectHandle(building));
}

// The building's "sell" and "remove" on the action page.
void BindOwnedActions(cBuilding* building) {
    cBuildingButtons* page = ActionPage();
    if (!page)
        return;
    page->BindButton("sell", cBuilding::ActionFor(building, &Sell));
    page->BindButton("remove", cBuilding::ActionFor(building, &Demolish));
}

void ShowCancelButton(cBuilding* building) {
    cBuildingButtons* page = ActionPage();
    if (!page || !page->IsCurrent(building))
        return;
    page->BindButton(building->pendingCommand, StaticDelegate(&CancelSelectedJob));
    page->SetButton(building->pendingCommand, true, true);
    page->UpdatePage();
}
// ---- end of the building action page ----

} // namespace

cBuilding::cBuilding(const std::string& name, cGameObject* level) : cMapObject(name, level), level(level) {
    hints = new cHoverHint("hints", this);
    hints->delay = 1.0f;
    // By handle, as the page's other actions: the page keeps it bound after the building has gone.
    m_buyHandler =
        ActionFor(this, [](cBuilding* building, cGameObject* sender) { building->OnBuyClicked(sender); });
    supportHints = new cHoverHint("support_hints", this);
    supportHints->delay = 0.5f;
    offerPopup = cPopupWindow::CreateBuy("sell_hint", this);
    offerPopup->alignment = cHintPopup::kAlignMinY;
    offerPopup->flipEnabled = false;
    properties.BindInt("min_cost", &minCost);
    properties.BindInt("max_cost", &maxCost);
    properties.BindBoolAccessor("player_own", cDelegateHolder<bool&>(),
                                MemberDelegate(this, &cBuilding::SetOwnProperty));
    properties.BindAccessor("click_snd", cDelegateHolder<std::string&>(),
                            MemberDelegate(this, &cBuilding::SetClickSound));
}

cBuilding::~cBuilding() {
    if (g_selected.Is(this))
        ClearSelection();
    if (cBuildingButtons* page = ActionPage())
        page->Forget(this);
    // A level still holding it in its job list would step freed memory.
    if (cGameLevel* owner = Level()) {
        auto found = std::find(owner->jobList.begin(), owner->jobList.end(), this);
        if (found != owner->jobList.end())
            owner->jobList.erase(found);
    }
    // Workers keep the lookup of their job's handle, which lives on into the base's destructor: past here
    // it names no building.
    if (scriptHandle != 0)
        NoteObjectHandleChange();
}

cGameLevel* cBuilding::Level() const {
    return dynamic_cast<cGameLevel*>(level);
}

bool cBuilding::SellAndRemoveOffered() const {
    const cGameLevel* owner = Level();
    return !(owner && owner->demolishAllowed);
}

void cBuilding::ShowSellAndRemove() {
    cBuildingButtons* page = ActionPage();
    if (!page || !page->IsCurrent(this))
        return;
    page->SetButton("upgrade", false, false);
    const bool offered = SellAndRemoveOffered();
    page->SetButton("sell", offered, offered);
    page->SetButton("remove", offered, offered);
    page->UpdatePage();
}

cBuilding* cBuilding::GetSelected() {
    return g_selected.Get();
}

void cBuilding::Select() {
    ClearSelection();
    if (cBuildingButtons* page = ActionPage())
        page->SetCurrent(this);
    OnSelected();
    if (light)
        light->SetVisible(true);
    g_selected = this;
}

void cBuilding::ClearSelection() {
    cBuilding* selected = g_selected.Get();
    g_selected = nullptr;
    if (selected) {
        selected->hints->ShowFor(selected, false);
        if (selected->light)
            selected->light->SetVisible(false);
        selected->OnDeselected();
    }
    // The action page gives way to the page shown before it.
    if (cBuildingButtons* page = ActionPage())
        page->Leave();
}

void cBuilding::DropSelectionOf(const cGameObject* owner) {
    cBuilding* selected = g_selected.Get();
    if (!selected || !owner || selected->level != owner)
        return;
    g_selected = nullptr;
    if (cBuildingButtons* page = ActionPage())
        page->Forget(selected);
}

void cBuilding::OnCreate() {
    BindChildren();
}

void cBuilding::BindChildren() {
    FitToCells();
    for (const char* name : {"builds", "lux", "light", "info", "cost"})
        if (cGameObject* child = node->FindChild(name))
            child->SetVisible(false);
    light = node->FindChild("light");
    info = node->FindChild("info");
    costLabel = node->FindChild("cost");
    offerSign = node->FindChildByPath("parent/sales");
    if (offerSign) {
        ShowOfferSign(false);
        buyButton = offerSign->node->FindChild("buy");
        // Without a "buy" child the offer can still be taken from the action page.
        if (buyButton) {
            hints->SetEntry(cHoverHint::sEntry{buyButton, true, offerPopup});
            buyButton->SetEventHandler("on_click", m_buyHandler);
            // The price stands below the button rather than over it.
            const cBoundingBox& button = buyButton->transform.localBounds;
            if (!button.IsEmpty()) {
                const float box[6] = {button.min.x, button.min.y, button.min.z,
                                      button.max.x, button.max.y, button.max.z};
                hints->SetAnchorRect(buyButton, box);
            }
        }
    }
    glow = node->FindChildByPath("parent/glow");
    if (glow)
        glow->SetVisible(false);
    glowShown = false;
    // A building without a model has no ground box: its window would be placed at infinity.
    if (!groundBox.IsEmpty()) {
        const float ground[6] = {groundBox.min.x, groundBox.min.y, groundBox.min.z,
                                 groundBox.max.x, groundBox.max.y, groundBox.max.z};
        hints->SetAnchorRect(this, ground);
    }
    SetPlayerOwn(true);
}

void cBuilding::PreInput() {
    hovered = false;
    if (!IsAnyMessageBoxUp())
        hovered = !demolished && HitTestVisual(GetLocalPickRay());
    // The glow goes out here and HandleInput lights it again under the mouse; a step blocked by a dialog
    // leaves it out.
    ShowGlow(false);
}

bool cBuilding::HandleInput() {
    ShowGlow(hovered);
    if (IsAnyMessageBoxUp())
        return false;
    const bool clicked = hovered && cClickableObject::GetLeftButton().pressed;
    // Every branch below acts on a click only.
    if (!clicked)
        return false;
    if (state == kWorking && !progress && !(offerExpired && owned)) {
        // In demolish mode the level takes the click.
        const cGamePanel* panel = cGameLevel::Panel();
        if (panel && panel->placement.mode == cPlacementControl::kDemolish)
            return false;
        if (owned && clickSound && !IsBroken())
            cSoundPlayer::Instance()->Play(clickSound.Get(), false, false);
        if (owned) {
            BindOwnedActions(this);
            cBuildingButtons* page = ActionPage();
            // What a demolition gives back, and what a sale pays.
            if (cPopupWindow* popup = page ? page->demolishPopup : nullptr)
                popup->SetWorkerNeed(static_cast<int32_t>(0.8 * GetMaterials()));
            Select();
            ShowOwnedActions();
            if (cPopupWindow* popup = page ? page->sellPopup : nullptr)
                popup->SetWorkerNeed(GetCost());
        } else {
            Select();
            ShowRange();
            ShowBuyAction(this, m_buyHandler);
            UpdateBuyButton();
        }
    } else if (!pendingCommand.empty() && !demolished) {
        Select();
    }
    return false;
}

void cBuilding::SetOwnProperty(bool& own) {
    SetPlayerOwn(own);
}

void cBuilding::SetPlayerOwn(bool own) {
    owned = own;
    if (cGameObject* notOwned = node->FindChild("not_owned"))
        notOwned->SetVisible(!own);
    ShowIncomeSign(this, own);
}

void cBuilding::ShowIncomeSign(cBuilding* building, bool show) {
    if (!building)
        return;
    cGameObject* income = building->node->FindChild("income");
    if (!income || income->properties.visible == show)
        return;
    income->SetVisible(show);
    income->animations->PlayAnimation("income");
    income->motions->PlayMotion("income");
    income->animations->StopAnimations();
    income->motions->StopMotions();
}

void cBuilding::SetClickSound(std::string& name) {
    clickSound.SetByName(name);
}

void cBuilding::AttachInfoPopup(cBuilding* building, cHintPopup* popup) {
    if (!building || !popup)
        return;
    popup->transform.SetLocal(cMatrix().Translation(cVector3d(0.0f, 0.0f, -1200.0f)));
    // The window never reaches down over the panel's line.
    if (const cGamePanel* panel = cGameLevel::Panel()) {
        const cBoundingBox line = panel->GetWorldBounds();
        if (!line.IsEmpty())
            popup->SetScreenMargins(-1.0f, -1.0f, -1.0f, line.min.y);
    }
    popup->alignment = cHintPopup::kAlignMaxY;
    building->hints->SetEntry(cHoverHint::sEntry{building, true, popup});
}

int32_t cBuilding::GetMaterials() const {
    return type ? type->materials : 0;
}

int32_t cBuilding::GetCost() const {
    return type ? type->upgradeCost[0] : 0;
}

bool cBuilding::IsAvailable() const {
    return !owned && !offerSignShown;
}

void cBuilding::CallScript(const char* function) {
    if (cGameLevel* owner = Level())
        owner->CallScriptWith(function, GetObjectHandle(this));
}

void cBuilding::PutForSale(float duration) {
    // Costs below 0 would pay the player for buying.
    const int32_t low = std::max<int32_t>(0, minCost);
    const int32_t high = std::max<int32_t>(0, maxCost);
    if (high <= low)
        offerPrice = low;
    else
        offerPrice = HoldToInt32(int64_t{low} + RandomIndex(high - low));
    // Unequal costs give a price in whole hundreds, also when the highest cost lies below the lowest.
    if (low != high && offerPrice > 100)
        offerPrice -= offerPrice % 100;
    offerExpired = false;
    ShowOfferSign(true);
    if (costLabel) {
        costLabel->SetVisible(true);
        costLabel->properties.SetProperty("text", std::to_string(offerPrice));
    }
    offerTime = duration;
    CallScript("OnForSale");
}

void cBuilding::UpdateBuyButton() {
    if (!buyButton)
        return;
    buyButton->properties.SetEnabled(CanAfford(eResource::Money, offerPrice));
}

void cBuilding::ShowGlow(bool on) {
    if (!glow || on == glowShown)
        return;
    glow->SetVisible(on);
    glowShown = on;
}

void cBuilding::ShowOfferSign(bool on) {
    if (offerSign)
        offerSign->SetVisible(on);
    offerSignShown = offerSign && on;
}

void cBuilding::OnBuyClicked(cGameObject* /*sender*/) {
    Buy();
}

bool cBuilding::Buy() {
    // Only a live offer, and only what the player can pay: the price is taken first.
    if (owned || !offerSignShown || !PayResource(eResource::Money, offerPrice))
        return false;
    BindOwnedActions(this);
    if (cGameLevel* owner = Level())
        owner->PlaySfx("money");
    SetPlayerOwn(true);
    PlayClip(this, "buy");
    if (costLabel)
        costLabel->SetVisible(false);
    ShowOfferSign(false);
    if (g_selected.Is(this))
        ClearSelection();
    cGamePanel::OnPlayerAction();
    // A building bought broken lights the warning; one bought whole may put it out.
    if (cGamePanel* panel = cGameLevel::Panel())
        panel->hud.UpdateWarning();
    return true;
}

void cBuilding::Update(float dt) {
    cMapObject::Update(dt);
    if (demolished) {
        if (animations->IsAnimationPlaying("demolish_process") || motions->IsNamedMotionPlaying("demolish_process"))
            return;
        CallScript("OnDemolishComplete");
        SetVisible(false);
        if (cGameLevel* owner = Level())
            owner->RemoveObject(this);
        ChangeResource(eResource::Materials, static_cast<int64_t>(0.8 * GetMaterials()));
        demolished = false;
        DeleteLater();
        return;
    }
    const cGameLevel* stopping = cGameLevel::GetStoppingLevel();
    if (stopping && stopping == Level())
        return;
    // Nothing hints while the player places, demolishes or paints.
    const cGamePanel* panel = cGameLevel::Panel();
    const bool hinting = !panel || panel->placement.mode == cPlacementControl::kNone;
    if (hinting != hintsOn) {
        hintsOn = hinting;
        hints->SetEnabled(hinting);
    }
    if (g_selected.Is(this) && progress && pendingCommand.empty())
        ClearSelection();
    else if (g_selected.Is(this) && progress)
        ShowCancelButton(this);
    else if (g_selected.Is(this) && owned) {
        if (RefreshesEachFrame())
            RefreshActions();
    } else if (g_selected.Is(this)) {
        ShowBuyAction(this, m_buyHandler);
    }
    if (offerSignShown) {
        UpdateBuyButton();
        offerTime -= dt;
        offerPopup->SetCost(offerPrice);
        if (offerTime < 0.0f) {
            supportHints->SetEnabled(false);
            offerExpired = true;
            ShowOfferSign(false);
            if (costLabel)
                costLabel->SetVisible(false);
            // The price goes with the sign it stood over.
            if (buyButton)
                hints->ShowFor(buyButton, false);
            if (g_selected.Is(this))
                ClearSelection();
            supportHints->SetEnabled(true);
        }
    }
}

void cBuilding::StartJob(cSceneResource* bars, int32_t workers, float time) {
    workersArrived = 0;
    if (cGamePanel* panel = cGameLevel::Panel())
        panel->hud.ReleaseWorker(this);
    ShowBuildProgress(bars, time);
    workersNeeded = std::max<int32_t>(0, workers);
    workersArrived = 0;
    // The information window waits until the job is done.
    hints->SetEntryEnabled(this, false);
    if (cGameLevel* owner = Level()) {
        // One entry per building, however many jobs it starts.
        if (std::find(owner->jobList.begin(), owner->jobList.end(), this) == owner->jobList.end())
            owner->jobList.push_back(this);
    }
    OnJobStarted();
}

bool cBuilding::BuildStep() {
    if (workersNeeded > workersArrived) {
        if (cGamePanel* panel = cGameLevel::Panel())
            panel->hud.DispatchWorkers(workersNeeded, this);
        if (workersNeeded > workersArrived)
            return false;
    }
    if (cGameLevel* owner = Level())
        if (!jobSound.empty())
            owner->PlaySfx(jobSound);
    if (state == kBuilding) {
        motions->PlayMotion("build_process");
        animations->PlayAnimation("build_process");
    }
    StartBuildProgress();
    return true;
}

void cBuilding::OnJobComplete() {
    pendingCommand.clear();
    workersArrived = 0;
    if (cGamePanel* panel = cGameLevel::Panel())
        panel->hud.ReleaseWorker(this);
    cGameLevel* owner = Level();
    if (!jobSound.empty()) {
        if (owner)
            owner->StopSfx(jobSound);
        jobSound.clear();
    }
    hints->SetEntryEnabled(this, true);
    switch (state) {
    case kBuilding:
        if (cGameObject* builds = node->FindChild("builds"))
            builds->SetVisible(false);
        if (cGameObject* parent = node->FindChild("parent"))
            parent->SetVisible(true);
        PlayClip(this, "done");
        CallScript("OnBuildComplete");
        state = kWorking;
        ShowIncomeSign(this, owned);
        if (owner)
            owner->PlaySfx("process_done");
        break;
    case kSelling: {
        state = kWorking;
        CallScript("OnSellComplete");
        const int32_t cost = std::max<int32_t>(0, GetCost());
        minCost = maxCost = HoldToInt32(static_cast<int64_t>(static_cast<double>(cost) * 1.1));
        SetPlayerOwn(false);
        ChangeMoney(cost);
        PlayClip(this, "sale_sfx");
        if (cGameObject* label = node->FindChildByPath("pb/sfx/income/money"))
            label->properties.SetProperty("text", "+" + std::to_string(cost));
        break;
    }
    case kDemolishing:
        OnDemolished();
        demolished = true;
        PlayClip(this, "build_prepare");
        PlayClip(this, "demolish_process");
        if (owner)
            owner->PlaySfx("demolish_process");
        if (g_selected.Is(this))
            ClearSelection();
        break;
    default:
        break;
    }
}

void cBuilding::PrepareBuild() {
    state = kBuilding;
    // The placement tested the materials before it placed: they are taken as they are.
    ChangeResource(eResource::Materials, -int64_t{GetMaterials()});
    if (cGameObject* builds = node->FindChild("builds"))
        builds->SetVisible(true);
    if (cGameObject* parent = node->FindChild("parent"))
        parent->SetVisible(false);
    const cGameLevel* owner = Level();
    const float factor = owner ? owner->buildFactor : 1.0f;
    const float time = (type ? type->buildTime : 0.0f) * factor;
    motions->SetClipLength("build_process", time);
    animations->SetAnimationSpeed("build_process", time);
    PlayClip(this, "build_prepare");
    jobSound = "building_process";
    ShowIncomeSign(this, false);
    StartJob(cBuildingManager::Instance()->buildBars.Get(), type ? type->workers : 0, time);
}

void cBuilding::StartSelling() {
    if (cGameLevel* owner = Level())
        owner->PlaySfx("money");
    state = kSelling;
    StartJob(cBuildingManager::Instance()->sellBars.Get(), 0, type ? type->buildTime : 0.0f);
    cGamePanel::OnPlayerAction();
    pendingCommand = "cancel_sell";
}

void cBuilding::StartDemolish() {
    state = kDemolishing;
    ShowIncomeSign(this, false);
    StartJob(cBuildingManager::Instance()->demolishBars.Get(), type ? type->demolishWorkers : 0,
             type ? type->demolishTime : 0.0f);
    cGamePanel::OnPlayerAction();
    pendingCommand = "cancel_demolish";
}

void cBuilding::CancelJob() {
    if (cGameLevel* owner = Level()) {
        auto found = std::find(owner->jobList.begin(), owner->jobList.end(), this);
        if (found != owner->jobList.end())
            owner->jobList.erase(found);
    }
    HideBuildProgress();
    state = kWorking;
    OnJobComplete();
    pendingCommand.clear();
}

void cBuilding::AskDemolish(cBuilding* building) {
    if (!building || !building->owned || !building->CanDemolish())
        return;
    // The question ends the demolish mode: one building asked about per use of the mode.
    if (cGamePanel* panel = cGameLevel::Panel())
        panel->placement.Cancel();
    cTextManager* texts = cTextManager::Instance();
    ShowMessageBoxYesNo(texts->GetText("demolish_title"), texts->GetText("demolish_ask"),
                        ActionFor(building, &Demolish), tObjectHandler());
    ClearSelection();
}

tObjectHandler cBuilding::ActionFor(cBuilding* building, tAction act) {
    return tObjectHandler(new cBuildingAction(GetObjectHandle(building), act));
}

void cBuilding::AnswerDemolish(int32_t handle) {
    cBuilding* building = dynamic_cast<cBuilding*>(FindObjectByHandle(handle));
    if (!building || building->demolished || building->state == kDemolishing || building->deletePending)
        return;
    building->StartDemolish();
}
