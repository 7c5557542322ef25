/*
 * Keeps the bubble's price, shortfall line and remaining time in step with the game for the
 * research named in researchName. The constructor looks the scene's objects up once; Place and,
 * while the bubble is up, Update then end in ShowPrice, which reads the catalogue and the game
 * state afresh, so no price is cached here. FindResearchOnOffer is the gate for both: when it
 * gives null, Place does nothing and ShowPrice leaves the last texts standing. researchName
 * therefore has to be set before Place.
 */
#include "source/windows/research_window.h"

#include <algorithm>

#include "game/building_manager.h"
#include "game/game_state.h"
#include "source/log.h"
#include "source/scene/scene_resource.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/windows/game_panel.h"
#include "source/windows/window_objects.h"

cResearchWindow::cResearchWindow(const std::string& sceneName, cGameObject* parent)
    : cHintPopup(sceneName, parent, false) {
    cResourceRef<cSceneResource> scene(sceneName);
    if (!scene || !scene->GetRoot() || !CreateChildren(scene->GetRoot())) {
        ZT_LOG(1, "Research bubble scene \"%s\" not found: the bubble stays empty", sceneName.c_str());
        OnCreate();
    }
    // These lookups also run after a failed scene, so any of the pointers may be null and
    // ShowPrice has to cope with each one missing.
    timeText = node->FindChildByPath("research/time");
    moneyText = node->FindChildByPath("research/money");
    noMoney = node->FindChildByPath("research/no_money");
    moneyIcon = node->FindChildByPath("research/money_icon");
    wealthIcon = node->FindChildByPath("research/wealth_icon");
}

cResearchWindow::~cResearchWindow() = default;

const sResearchEntry* FindResearchOnOffer(const std::string& name, bool needsEntry) {
    const cGameState* state = cGameState::GetCurrent();
    const cBuildingManager* catalogue = cBuildingManager::Peek();
    const sResearchEntry* research = catalogue ? catalogue->FindResearch(name) : nullptr;
    if (!state || !research)
        return nullptr;
    auto bought = state->technologies.find(name);
    // The conditional picks the reason to refuse: without a technology entry needsEntry decides,
    // with one its bought flag does. An entry holding false goes on to the requirements, one
    // holding true gives null.
    if (bought == state->technologies.end() ? needsEntry : bought->second)
        return nullptr;
    // One unresearched requirement is enough to refuse; an empty list passes.
    for (const std::string& required : research->buildings)
        if (!state->IsResearched(required))
            return nullptr;
    return research;
}

void cResearchWindow::Place(cGameObject* target) {
    if (!FindResearchOnOffer(researchName, true))
        return;
    cHintPopup::Place(target);
    ShowPrice();
}

void cResearchWindow::Update(float dt) {
    cHintPopup::Update(dt);
    if (IsUp())
        ShowPrice();
}

void cResearchWindow::ShowPrice() {
    const sResearchEntry* research = FindResearchOnOffer(researchName, true);
    const cGameState* state = cGameState::GetCurrent();
    if (!research || !state)
        return;
    // What the lab's "buy" button asks and tests: the finish price, in what pays it (a route's in wealth).
    const int32_t price = research->moneyFast;
    const eResource paidWith = FastPriceResource(researchName);
    const bool inWealth = paidWith == eResource::Wealth;
    const bool shortOf = !state->CanAfford(paidWith, price);
    // The sign beside the price says what pays it; without a wealth sign the one sign stays.
    if (wealthIcon) {
        ShowObject(moneyIcon, !inWealth);
        ShowObject(wealthIcon, inWealth);
    }
    if (moneyText) {
        const char* font = shortOf ? "31" : "29";
        // The font is written only when it changes, while the text below is written on every call.
        if (moneyText->properties.GetProperty("font_id") != font)
            moneyText->properties.SetProperty("font_id", font);
        moneyText->properties.SetProperty("text", IntToString(price));
    }
    if (noMoney) {
        if (noMoney->properties.visible != shortOf)
            noMoney->SetVisible(shortOf);
        if (shortOf && cTextManager::IsAlive()) {
            // What is missing, not the price: the price stands beside it.
            const int64_t missing = static_cast<int64_t>(price) - state->Held(paidWith);
            const char* key = missing == 1 ? "research_point_missing" : "research_points_missing";
            // Wealth has one text for every amount. For research points, a price of 50 with 49
            // held misses 1 and takes the singular key; with 20 held it misses 30 and takes the
            // plural.
            if (inWealth)
                key = "wealth_missing";
            std::string line = WideToUtf8(cTextManager::Instance()->GetText(key));
            const size_t mark = line.find("%s");
            // A text without the mark is shown as it stands; otherwise the mark's two characters
            // give way to the number.
            if (mark != std::string::npos)
                line.replace(mark, 2, std::to_string(missing));
            noMoney->properties.SetProperty("text", line);
        }
    }
    // The time the research still has to run, which finishing now saves.
    const float left = state->researchRunning && state->researchName == researchName
                           ? std::max(0.0f, research->time - state->researchTime)
                           : research->time;
    // For a running research of 120 with its clock at 45, left is 75; a clock past the end gives
    // 0, not a negative time. A research that is not the running one shows its full time.
    SetTimeText(timeText, left);
}
