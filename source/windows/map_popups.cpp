/*
 * Fills and positions three popups of the level map: a location's needs, a location's result and a
 * route's price. The constructors build the children from a named scene. Place is the gate: it
 * returns before the base Place when there is nothing to show, otherwise it fills the children
 * from the game state. The two location popups then take the location's world matrix and are
 * pushed inside the screen, in that order. The needs rows and the no-money sign are read again in
 * Update while the popup is up.
 */
#include "source/windows/map_popups.h"

#include <algorithm>

#include "game/building_manager.h"
#include "game/game_state.h"
#include "source/log.h"
#include "source/scene/scene_resource.h"
#include "source/string_utils.h"
#include "source/windows/research_window.h"
#include "source/windows/window_objects.h"

namespace {

void BuildFromScene(cHintPopup* popup, const std::string& sceneName) {
    cResourceRef<cSceneResource> scene(sceneName);
    // A missing scene, a scene without a root and failed child creation all end the same way:
    // OnCreate is called here directly and the popup goes on without children. Later lookups by
    // name then find nothing, so their results are tested before use.
    if (!scene || !scene->GetRoot() || !popup->CreateChildren(scene->GetRoot())) {
        ZT_LOG(1, "Map popup scene \"%s\" not found: the popup stays empty", sceneName.c_str());
        popup->OnCreate();
    }
}

// The popup's panel "root/back" moved inside the screen margins: beside its location where it fits, else
// pushed in from the edge it would cross.
void KeepOnScreen(cHintPopup* popup) {
    cGameObject* root = popup->node->FindChild("root");
    cGameObject* back = root ? root->node->FindChild("back") : nullptr;
    if (!back || back->transform.localBounds.IsEmpty())
        return;
    // Innermost matrix first: panel to root, root to popup, popup to world. The popup's world
    // matrix must already be the final one, so Place sets it before calling this.
    const cMatrix toScreen = back->transform.local * root->transform.local * popup->transform.world;
    const cBoundingBox& box = back->transform.localBounds;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    // Bit 0 of the corner picks x and bit 1 picks y, so 0 is (min, min) and 3 is (max, max). All
    // four are transformed because a rotation or a negative scale can make any of them the
    // outermost.
    for (int corner = 0; corner < 4; ++corner) {
        cVector3d at;
        cVector3d::TransformCoord(at, cVector3d(corner & 1 ? box.max.x : box.min.x,
                                                corner & 2 ? box.max.y : box.min.y, 0.0f),
                                  toScreen);
        // Corner 0 seeds the bounds; comparing it with the initial zeros would stretch them to the
        // origin.
        minX = corner ? std::min(minX, at.x) : at.x;
        maxX = corner ? std::max(maxX, at.x) : at.x;
        minY = corner ? std::min(minY, at.y) : at.y;
        maxY = corner ? std::max(maxY, at.y) : at.y;
    }
    const cBoundingBox& screen = popup->screenBox;
    float dx = 0.0f, dy = 0.0f;
    if (maxX > screen.max.x)
        dx = screen.max.x - maxX;
    // Tested with the first shift applied, so the left edge wins when the panel is wider than the
    // screen. With a screen of 0 to 1000 and a panel from -50 to 1150, dx is first -150, which
    // puts the left edge at -200, and then becomes 50, which puts it at 0. The y axis works the
    // same way.
    if (minX + dx < screen.min.x)
        dx = screen.min.x - minX;
    if (maxY > screen.max.y)
        dy = screen.max.y - maxY;
    if (minY + dy < screen.min.y)
        dy = screen.min.y - minY;
    if (dx == 0.0f && dy == 0.0f)
        return;
    cMatrix world = popup->transform.world;
    // The shift goes to the whole popup, so whatever stands beside the panel keeps its distance to
    // it.
    world.SetTranslation(world.GetTranslation() + cVector3d(dx, dy, 0.0f));
    popup->transform.SetWorldMatrix(world);
}

// The rows are filled again every frame the list stands: only a change is a change of look.
void ShowIfChanged(cGameObject* object, bool on) {
    if (object && object->properties.visible != on)
        object->SetVisible(on);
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
        // The children's names matter: ShowNeeds compares them with the kind of the need to pick
        // the one to show.
        if (cGameObject* criteria = slot->node->FindChild("criteria"))
            row.criteria = criteria->GetChildren();
        rows.push_back(row);
    }
    if (map && location)
        description = map->GetLevelDesc(location->name);
}

cGoalsPanel::~cGoalsPanel() = default;

void cGoalsPanel::Place(cGameObject* target) {
    // Across a sea not bought yet as well: the list names the route among what is missing.
    if (!cGameState::GetCurrent() || !map || !location || !map->levelDescs.count(location->name))
        return;
    // Reached only after the checks above, which also cover the pointers ShowNeeds uses without
    // testing.
    cHintPopup::Place(target);
    ShowNeeds();
    // The location's matrix replaces the popup's own before KeepOnScreen measures the panel from
    // it.
    transform.SetWorldMatrix(location->transform.world);
    KeepOnScreen(this);
}

void cGoalsPanel::Update(float dt) {
    cHintPopup::Update(dt);
    if (IsUp() && map && location && cGameState::GetCurrent())
        ShowNeeds();
}

// Needs a map and a location; both callers test them first. The needs are read from the map on
// each call, not from the description copied at construction.
void cGoalsPanel::ShowNeeds() {
    // Row i shows the location's need i, read as the assistant reads them when the closed location is
    // clicked.
    const std::vector<sLevelNeed> needs = map->ReadNeeds(location->name);
    // Update comes here every frame, so the flag keeps the message from repeating.
    if (needs.size() > rows.size() && !toldTooFewRows) {
        ZT_LOG(1, "The goals popup of %s has %d rows for %d needs: the last are not shown",
               location->name.c_str(), static_cast<int>(rows.size()), static_cast<int>(needs.size()));
        toldTooFewRows = true;
    }
    // Goes over the rows, not the needs, so that leftover rows are cleared. With three rows and
    // two needs, the third gets a null need and its criteria, tick and back are all hidden.
    for (size_t i = 0; i < rows.size(); ++i) {
        const sRow& row = rows[i];
        const sLevelNeed* need = i < needs.size() ? &needs[i] : nullptr;
        bool met = false;
        for (cGameObject* criterion : row.criteria) {
            const bool shown = need && criterion->name == need->kind;
            ShowIfChanged(criterion, shown);
            if (!shown)
                continue;
            // Set only by a criterion that matches, so a need whose kind has no criterion in the
            // scene shows no tick even when it is met.
            met = need->met;
            // A building is shown by a picture: the sign named after the subject is switched on,
            // the others off, and no text is written.
            if (need->kind == "building") {
                for (cGameObject* sign : criterion->GetChildren())
                    ShowIfChanged(sign, sign->name == need->subject);
                continue;
            }
            // Levels and routes are described in words; the other kinds show their bare figure, so
            // a figure of 500 reads "500".
            const bool named = need->kind == "level" || need->kind == "route";
            const std::string words = named ? cLevelMap::DescribeNeed(*need, true) : IntToString(need->figure);
            cGameObject* text = criterion->node->FindChild("text");
            if (text && text->properties.GetProperty("text") != words)
                text->properties.SetProperty("text", words);
        }
        ShowIfChanged(row.check, met);
        ShowIfChanged(row.completeBack, met);
    }
}

// ---- cIslandCard ----

cIslandCard::cIslandCard(const std::string& sceneName, cGameObject* location, cLevelMap* map)
    : cHintPopup(sceneName, map, false), map(map), location(location) {
    BuildFromScene(this, sceneName);
}

cIslandCard::~cIslandCard() = default;

void cIslandCard::Place(cGameObject* target) {
    cGameState* state = cGameState::GetCurrent();
    if (!state || !map || !location)
        return;
    cHintPopup::Place(target);
    auto record = state->locations.find(location->name);
    // A location without a record counts as 0, and the clamp keeps the value a valid index into
    // the five cup names below.
    const int best = record == state->locations.end() ? 0 : std::clamp(record->second.best, 0, 4);
    if (cGameObject* title = node->FindChildByPath("root/back/title"))
        title->properties.SetProperty("text_id", location->name);
    if (cGameObject* cups = node->FindChildByPath("root/cups")) {
        const char* const names[] = {"open", "passed", "bronze", "silver", "gold"};
        // The result is the index, so one cup is on at a time: 0 shows "open", 3 shows "silver".
        for (int i = 0; i < 5; ++i)
            ShowIfChanged(cups->node->FindChild(names[i]), i == best);
    }
    // Not played yet: open from the start when it asks nothing (the home island), else opened by the player.
    std::string line = "island_result_" + IntToString(best);
    // A result above 0 keeps its numbered line, so 2 gives "island_result_2"; 0 is replaced by one
    // of the two lines for an unplayed location.
    if (best == 0)
        line = map->ReadNeeds(location->name).empty() ? "home_island_open" : "island_open";
    if (cGameObject* text = node->FindChildByPath("root/text"))
        text->properties.SetProperty("text_id", line);
    transform.SetWorldMatrix(location->transform.world);
    KeepOnScreen(this);
}

// ---- cMoneyWindow ----

cMoneyWindow::cMoneyWindow(const std::string& sceneName, const std::string& routeName, cLevelMap* map)
    : cHintPopup(sceneName, map, false), routeName(routeName) {
    BuildFromScene(this, sceneName);
    // Looked up once and kept. Both stay null when the scene could not be built, so they are
    // tested at use.
    moneyText = node->FindChildByPath("window/money");
    noMoney = node->FindChildByPath("window/no_money");
}

cMoneyWindow::~cMoneyWindow() = default;

void cMoneyWindow::Place(cGameObject* target) {
    // A route without a technology entry is still offered: only a true entry counts as bought here.
    const sResearchEntry* research = FindResearchOnOffer(routeName, false);
    // With no entry on offer the base Place is not called and the texts stay untouched.
    if (!research)
        return;
    cHintPopup::Place(target);
    ShowObject(noMoney, !CanAfford(FastPriceResource(routeName), research->moneyFast));
    if (moneyText)
        moneyText->properties.SetProperty("text", IntToString(research->moneyFast));
}

// Follows only the sign; the price text stays as Place wrote it. If the route leaves the offer
// while the popup is up, there is no entry, shortOfIt is false and the sign goes away.
void cMoneyWindow::Update(float dt) {
    cHintPopup::Update(dt);
    const cGameState* state = cGameState::GetCurrent();
    if (!IsUp() || !noMoney || !state)
        return;
    const sResearchEntry* research = FindResearchOnOffer(routeName, false);
    const bool shortOfIt = research && !state->CanAfford(FastPriceResource(routeName), research->moneyFast);
    // Compared first, so ShowObject is called on a change and not every frame.
    if (noMoney->properties.visible != shortOfIt)
        ShowObject(noMoney, shortOfIt);
}
