#include "source/windows/map_popups.h"

#include <algorithm>

#include "game/building_manager.h"
#include "game/game_state.h"
#include "source/log.h"
#include "source/scene/scene_resource.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/windows/research_window.h"
#include "source/windows/window_objects.h"

namespace {

void BuildFromScene(cHintPopup* popup, const std::string& sceneName) {
    cResourceRef<cSceneResource> scene(sceneName);
    if (!scene || !scene->GetRoot() || !popup->CreateChildren(scene->GetRoot())) {
        ZT_LOG(1, "Map popup scene \"%s\" not found: the popup stays empty", sceneName.c_str());
        popup->OnCreate();
    }
}

// "key, value": both trimmed; a text without a comma is all key.
void SplitCheck(const std::string& text, std::string& key, std::string& value) {
    const size_t comma = text.find(',');
    key = text.substr(0, comma);
    value = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    TrimString(key);
    TrimString(value);
}

} // namespace

// ---- cGoalsPanel ----

cGoalsPanel::cGoalsPanel(const std::string& sceneName, cGameObject* location, cLevelMap* map)
    : cHintPopup(sceneName, map, false), map(map), location(location) {
    BuildFromScene(this, sceneName);
    std::vector<cGameObject*> slots;
    if (cGameObject* root = node->FindChild("root"))
        root->node->FindNumberedChildren(slots, "slot_", 1);
    for (cGameObject* slot : slots) {
        sRow row;
        row.completeBack = slot->node->FindChild("complete_back");
        row.check = slot->node->FindChild("check");
        if (cGameObject* criteria = slot->node->FindChild("criteria"))
            row.criteria = criteria->GetChildren();
        rows.push_back(row);
    }
    if (map && location)
        description = map->GetLevelDesc(location->name);
}

cGoalsPanel::~cGoalsPanel() = default;

void cGoalsPanel::Place(cGameObject* target) {
    const cGameState* state = cGameState::GetCurrent();
    if (!state || !map || !location || !map->IsRouteOpen(location))
        return;
    cHintPopup::Place(target);
    // What opened a location the player has passed no longer decides anything: it stays open (the map's
    // rule), so every row stands ticked whatever the wealth does now.
    const auto record = state->locations.find(location->name);
    const bool passedHere = record != state->locations.end() && record->second.best > 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const sRow& row = rows[i];
        if (row.criteria.empty()) {
            ShowObject(row.check, false);
            ShowObject(row.completeBack, false);
            continue;
        }
        std::string key, value;
        SplitCheck(location->properties.GetProperty("check" + IntToString(static_cast<int>(i) + 1)), key, value);
        bool met = false;
        for (cGameObject* criterion : row.criteria) {
            const bool shown = criterion->name == key;
            criterion->SetVisible(shown);
            if (!shown)
                continue;
            cGameObject* text = criterion->node->FindChild("text");
            auto write = [text](int32_t figure) {
                if (text)
                    text->properties.SetProperty("text", IntToString(figure));
            };
            // Ticked only once exceeded, while the map opens the location at equality already.
            if (key == "money") {
                write(description.money);
                met = description.money < state->wealth;
            } else if (key == "people") {
                write(description.tourist);
                met = description.tourist < state->people;
            } else if (key == "income") {
                write(description.income);
                met = description.income < state->income;
            } else if (key == "level") {
                // The location to pass first, by its name: "Palm Cove passed".
                const std::string before = "location" + IntToString(description.level);
                if (const cTextManager* texts = cTextManager::Peek()) {
                    std::string line = WideToUtf8(texts->GetText("need_level"));
                    const size_t mark = line.find("%s");
                    if (mark != std::string::npos)
                        line.replace(mark, 2, WideToUtf8(texts->GetText(before)));
                    if (text)
                        text->properties.SetProperty("text", line);
                }
                const auto passed = state->locations.find(before);
                met = passed != state->locations.end() && passed->second.best > 0;
            } else if (key == "building") {
                for (cGameObject* sign : criterion->GetChildren())
                    sign->SetVisible(sign->name == value);
                met = state->IsResearched(value);
            }
        }
        // A row that asks nothing gets no tick.
        met = met || (passedHere && !key.empty());
        ShowObject(row.check, met);
        ShowObject(row.completeBack, met);
    }
    transform.SetWorldMatrix(location->transform.world);
    KeepOnScreen();
}

void cGoalsPanel::KeepOnScreen() {
    // The panel "root/back" as it stands on the screen with the popup where it is now.
    cGameObject* root = node->FindChild("root");
    cGameObject* back = root ? root->node->FindChild("back") : nullptr;
    if (!back || back->transform.localBounds.IsEmpty())
        return;
    const cMatrix toScreen = back->transform.local * root->transform.local * transform.world;
    const cBoundingBox& box = back->transform.localBounds;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    for (int corner = 0; corner < 4; ++corner) {
        cVector3d at;
        cVector3d::TransformCoord(at, cVector3d(corner & 1 ? box.max.x : box.min.x,
                                                corner & 2 ? box.max.y : box.min.y, 0.0f),
                                  toScreen);
        minX = corner ? std::min(minX, at.x) : at.x;
        maxX = corner ? std::max(maxX, at.x) : at.x;
        minY = corner ? std::min(minY, at.y) : at.y;
        maxY = corner ? std::max(maxY, at.y) : at.y;
    }
    // Beside the location where it fits, else pushed in from the edge it would cross.
    const cBoundingBox& screen = screenBox;
    float dx = 0.0f, dy = 0.0f;
    if (maxX > screen.max.x)
        dx = screen.max.x - maxX;
    if (minX + dx < screen.min.x)
        dx = screen.min.x - minX;
    if (maxY > screen.max.y)
        dy = screen.max.y - maxY;
    if (minY + dy < screen.min.y)
        dy = screen.min.y - minY;
    if (dx == 0.0f && dy == 0.0f)
        return;
    cMatrix world = transform.world;
    world.SetTranslation(world.GetTranslation() + cVector3d(dx, dy, 0.0f));
    transform.SetWorldMatrix(world);
}

// ---- cMoneyWindow ----

cMoneyWindow::cMoneyWindow(const std::string& sceneName, const std::string& routeName, cLevelMap* map)
    : cHintPopup(sceneName, map, false), routeName(routeName) {
    BuildFromScene(this, sceneName);
    moneyText = node->FindChildByPath("window/money");
    noMoney = node->FindChildByPath("window/no_money");
}

cMoneyWindow::~cMoneyWindow() = default;

void cMoneyWindow::Place(cGameObject* target) {
    // A route without a technology entry is still offered: only a true entry counts as bought here.
    const sResearchEntry* research = FindResearchOnOffer(routeName, false);
    if (!research)
        return;
    cHintPopup::Place(target);
    ShowObject(noMoney, !CanAfford(eResource::Wealth, research->moneyFast));
    if (moneyText)
        moneyText->properties.SetProperty("text", IntToString(research->moneyFast));
}

void cMoneyWindow::Update(float dt) {
    cHintPopup::Update(dt);
    const cGameState* state = cGameState::GetCurrent();
    if (!IsUp() || !noMoney || !state)
        return;
    const sResearchEntry* research = FindResearchOnOffer(routeName, false);
    const bool shortOfIt = research && !state->CanAfford(eResource::Wealth, research->moneyFast);
    if (noMoney->properties.visible != shortOfIt)
        ShowObject(noMoney, shortOfIt);
}
