#include "source/windows/research_window.h"

#include "game/building_manager.h"
#include "game/game_state.h"
#include "source/log.h"
#include "source/scene/scene_resource.h"
#include "source/string_utils.h"
#include "source/windows/game_panel.h"

cResearchWindow::cResearchWindow(const std::string& sceneName, cGameObject* parent)
    : cHintPopup(sceneName, parent, false) {
    cResourceRef<cSceneResource> scene(sceneName);
    if (!scene || !scene->GetRoot() || !CreateChildren(scene->GetRoot())) {
        ZT_LOG(1, "Research bubble scene \"%s\" not found: the bubble stays empty", sceneName.c_str());
        OnCreate();
    }
    timeText = node->FindChildByPath("research/time");
    moneyText = node->FindChildByPath("research/money");
    noMoney = node->FindChildByPath("research/no_money");
}

cResearchWindow::~cResearchWindow() = default;

const sResearchEntry* FindResearchOnOffer(const std::string& name, bool needsEntry) {
    const cGameState* state = cGameState::GetCurrent();
    const cBuildingManager* catalogue = cBuildingManager::Peek();
    const sResearchEntry* research = catalogue ? catalogue->FindResearch(name) : nullptr;
    if (!state || !research)
        return nullptr;
    auto bought = state->technologies.find(name);
    if (bought == state->technologies.end() ? needsEntry : bought->second)
        return nullptr;
    for (const std::string& required : research->buildings)
        if (!state->IsResearched(required))
            return nullptr;
    return research;
}

void cResearchWindow::Place(cGameObject* target) {
    const sResearchEntry* research = FindResearchOnOffer(researchName, true);
    if (!research)
        return;
    cHintPopup::Place(target);
    const int32_t price = timeText ? research->moneyTime : research->moneyFast;
    const bool short_of = !CanAfford(eResource::Wealth, price);
    if (moneyText) {
        moneyText->properties.SetProperty("font_id", short_of ? "31" : "29");
        moneyText->properties.SetProperty("text", IntToString(price));
    }
    if (noMoney)
        noMoney->SetVisible(short_of);
    SetTimeText(timeText, research->time);
}
