/*
 * Runs the map window: which locations and routes are open, what the pointer and clicks get as an
 * answer, and the handover to a level. The constructor binds the scene's objects and loads a
 * description per location; Refresh derives what the map shows from those descriptions and the
 * current cGameState. A click on an open location stores the choice and a zoom clip, Update plays
 * the clip and hides the window, and UpdateDisappear then fires "on_level_run". A click on a
 * closed one brings up the assistant's answer, which FollowAnswer keeps up to date each frame.
 */
#include "source/windows/level_map.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "game/building_manager.h"
#include "game/game.h"
#include "game/game_level.h"
#include "game/game_object_types.h"
#include "game/quest_manager.h"
#include "game/game_state.h"
#include "game/level_script.h"
#include "source/log.h"
#include "source/scene/motion_player.h"
#include "source/scene/scene_resource.h"
#include "source/script/script_interface.h"
#include "source/script/script_server.h"
#include "source/windows/dialog_manager.h"
#include "source/windows/global_panel.h"
#include "source/windows/hint_popup.h"
#include "source/windows/map_popups.h"
#include "source/windows/message_bubble.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/xml.h"
#include "source/windows/window_objects.h"

namespace {

const char kZoomContainer[] = "zoom_parent/zoom_parent_scale";
// The assistant's answer at a click on a closed location: the story's form, and its text ahead of the name.
const char kAnswerForm[] = "common";
const char kAnswerText[] = "level_inaccesible\\";
// The same answer once its location has opened while it stood, with the location's name.
const char kOpenNowText[] = "level_open_now";
// The arrow that goes with the answer, at the research lab.
const char kArrowForm[] = "build_button_arrow";
// The card an open location shows under the pointer.
const char kCardScene[] = "location_open";

// What the pointer rests on for a location's goals: its island's click area where it has one, else the pin.
cGameObject* GoalsHintTarget(cGameObject* location) {
    // The result is also the key of the location's hover hint entry, so the constructor,
    // OfferLocationPopup and HoldAnsweredGoals have to arrive at the same object.
    const cLevelButton* button = dynamic_cast<const cLevelButton*>(location);
    cGameObject* area = button ? button->ClickArea() : nullptr;
    return area ? area : location;
}

// The pointer is on the location: on its island's area or its pin.
bool LocationUnderPointer(cGameObject* location) {
    if (cLevelButton* button = dynamic_cast<cLevelButton*>(location))
        return button->IsPointerOver();
    return location->HitTestVisual(location->GetLocalPickRay());
}

} // namespace

cLevelMap::cLevelMap(const std::string& name, cGameObject* parent) : cGameWindow(name, parent, false) {
    cResourceRef<cSceneResource> scene("map");
    CreateChildren(scene ? scene->GetRoot() : nullptr);
    // Done before the scene is checked, so the script functions are registered even when the map
    // has no scene.
    RegisterScriptFunctions();
    if (!scene)
        return;
    cGameObject* holder = node->FindChildByPath(kZoomContainer);
    if (holder) {
        holder->node->FindNumberedChildren(locations, "location", 1);
        holder->node->FindNumberedChildren(routes, "route_", 1);
        if (cGameObject* bonus = holder->node->FindChild("bonus"))
            bonusObjects = bonus->GetChildren();
    }
    shadow = node->FindChild("shadow");
    hoverHint = new cHoverHint("manager", this);
    hoverHint->delay = 0.0f;
    // A route without a "buy_" button gets no price popup and no click handler.
    for (cGameObject* route : routes)
        if (cGameObject* buy = node->FindChild("buy_" + route->name)) {
            cMoneyWindow* price = new cMoneyWindow("route_bubble", route->name, this);
            price->alignment = cHintPopup::kAlignMinY;
            hoverHint->SetEntry({buy, true, price});
            buy->SetEventHandler("on_click", MemberDelegate(this, &cLevelMap::OnBuyRoute));
        }
    for (cGameObject* location : locations) {
        location->SetEventHandler("on_click", MemberDelegate(this, &cLevelMap::OnLocationClick));
        for (const char* part : {"cup", "level_sfx"}) {
            cGameObject* child = cGameObject::CreateHolder(part == std::string("cup") ? "cups" : "sfx", location);
            cResourceRef<cSceneResource> partScene(part);
            if (partScene)
                child->CreateChildren(partScene->GetRoot());
        }
        // Finds the holder created just above. Its clips are started once here; Refresh merely
        // shows or hides it.
        if (cGameObject* sfx = location->node->FindChild("sfx")) {
            sfx->motions->PlayMotion("level_sfx");
            sfx->animations->PlayAnimation("level_sfx");
            sfx->SetVisible(false);
        }
        // Has to come before the "hint" test below: a location without goals still needs its
        // description for Refresh and for its own opening.
        LoadLevelsDesc(location->name);
        const std::string goals = location->properties.GetProperty("hint");
        if (goals.empty())
            continue;
        sLocationPopups popups;
        popups.location = location;
        popups.target = GoalsHintTarget(location);
        popups.goals = new cGoalsPanel(goals, location, this);
        // Without the scene the card stays null, and OfferLocationPopup passes that null on as the
        // popup of an open location.
        if (cResourceRef<cSceneResource>(kCardScene))
            popups.card = new cIslandCard(kCardScene, location, this);
        else
            ZT_LOG(1, "The map has no scene \"%s\": an open location shows nothing under the pointer",
                   kCardScene);
        // Every entry begins with the goals list; Refresh swaps in the card once the location is
        // open.
        hoverHint->SetEntry({popups.target, true, popups.goals});
        locationPopups.push_back(popups);
    }
    if (cGameObject* fake = holder ? holder->node->FindChildByPath("bonus/fake_final") : nullptr)
        fake->SetEventHandler("on_click", MemberDelegate(this, &cLevelMap::OnFakeButton));
    mainScript.SetByName("main");
}

void cLevelMap::OnFakeButton(cGameObject*) {
    if (cScriptInterface* script = mainScript ? mainScript->GetInterface() : nullptr)
        script->Call("on_fake_button");
}

void cLevelMap::Show() {
    if (cDialogManager* dialogs = cDialogManager::Peek())
        dialogs->CloseAll();
    motions->PlayMotion("start");
    animations->PlayAnimation("start");
    if (cGameState* state = cGameState::GetCurrent()) {
        cBuildingManager* catalogue = cBuildingManager::Instance();
        state->SettleResearch(*catalogue);
        // emplace adds only the researches the state does not know yet, as not done; an entry
        // already there keeps its value.
        for (const auto& research : catalogue->researches)
            state->technologies.emplace(research.first, false);
    }
    // Brings the map in line with the state before the window appears, since money, results or
    // bonuses may have changed while it was hidden.
    Refresh();
    cGameWindow::Show();
    // Drops whatever is left of an earlier zoom. A clip name still set here would block location
    // clicks and keep the hover hints off.
    zoomClip.clear();
    zoomPending = false;
    // Undoes the disabling done by OnLocationClick when the map was last left.
    properties.SetEnabled(true);
}

void cLevelMap::Hide() {
    if (cDialogManager* dialogs = cDialogManager::Peek())
        dialogs->CloseAll();
    cGameWindow::Hide();
    if (cQuestManager* quests = cQuestManager::Peek())
        quests->HideAllForms();
}

void cLevelMap::OnLocationClick(cGameObject* location) {
    // A second click while the zoom runs would start another one.
    if (!location || !IsUp() || !zoomClip.empty())
        return;
    cQuestManager* quests = cQuestManager::Peek();
    // The quests are asked first: when OnLevelStart returns true, the click ends here with no zoom
    // and no location selected.
    if (quests && quests->OnLevelStart(location->name))
        return;
    // Kept until UpdateDisappear, which starts the level once the map is gone.
    selectedLocation = location->name;
    auto found = levelDescs.find(location->name);
    // The island picks the clip: island 2 plays "zoom_2", and a location without a description
    // plays "zoom_0".
    zoomClip = "zoom_" + IntToString(found != levelDescs.end() ? found->second.island : 0);
    // The clip is not started here: Update waits until the global panel, told to hide below, is no
    // longer visible.
    zoomPending = true;
    cGame* game = cGame::GetCurrent();
    if (cGlobalPanel* global = game ? game->globalPanel.load(std::memory_order_acquire) : nullptr)
        global->Hide();
    if (hoverHint)
        hoverHint->HidePopup();
    if (quests)
        quests->HideAllForms();
    // Keeps the map from taking further input during the zoom; Show enables it again.
    properties.SetEnabled(false);
}

void cLevelMap::Update(float dt) {
    // zoomClip is empty exactly while no zoom is waiting or running, so it serves as the switch
    // for the hints too.
    if (hoverHint)
        hoverHint->SetEnabled(zoomClip.empty());
    FollowAnswer();
    cGameWindow::Update(dt);
    if (zoomClip.empty())
        return;
    cGame* game = cGame::GetCurrent();
    const cGlobalPanel* global = game ? game->globalPanel.load(std::memory_order_acquire) : nullptr;
    if (global && global->properties.visible)
        return;
    // Start and end fall in different frames: one Update starts the clips, and a later one sees
    // both stopped. If neither clip got going, the next Update hides the map anyway, so the level
    // still starts.
    if (zoomPending) {
        motions->PlayMotion(zoomClip);
        animations->PlayAnimation(zoomClip);
        zoomPending = false;
    } else if (!motions->IsNamedMotionPlaying(zoomClip) && !animations->IsAnimationPlaying(zoomClip)) {
        // Cleared before hiding, so the following frames return early and do not call Hide again.
        zoomClip.clear();
        Hide();
    }
}

bool cLevelMap::UpdateAppear(float dt) {
    cGame* game = cGame::GetCurrent();
    cGameWindow* effect = cGame::EffectWindow();
    // While the effect window is still coming in, the map stays fully transparent and its own
    // appearing does not advance.
    if (effect && effect->GetState() == kAppearing) {
        transform.SetColour(sColor(0.0f, 0.0f, 0.0f, 0.0f));
        return false;
    }
    // The effect now covers the screen, so it starts to leave in the same frame as the map starts
    // to appear.
    if (effect && effect->GetState() == kWorking)
        effect->Hide();
    if (!cGameWindow::UpdateAppear(dt))
        return false;
    transform.SetColour(sColor(1.0f, 1.0f, 1.0f, 1.0f));
    // Waits for the map to finish appearing, so the panel does not come up over the transition.
    if (cGlobalPanel* global = game ? game->globalPanel.load(std::memory_order_acquire) : nullptr)
        if (!global->IsUp())
            global->Show();
    return true;
}

bool cLevelMap::UpdateDisappear(float dt) {
    cGameWindow* effect = cGame::EffectWindow();
    // The map stays until the effect that ChangeState brought up has fully appeared; only then
    // does its own disappearing run.
    if (effect && effect->GetState() == kAppearing)
        return false;
    if (!cGameWindow::UpdateDisappear(dt))
        return false;
    // Empty when the map was hidden for another reason than a chosen location; then no level is
    // run.
    if (!selectedLocation.empty()) {
        cGameObject* location = nullptr;
        for (cGameObject* candidate : locations)
            if (candidate->name == selectedLocation)
                location = candidate;
        // Cleared before the event is fired, so a choice is used once and the handler already
        // finds the map without one.
        selectedLocation.clear();
        if (location)
            FireEventFrom("on_level_run", location);
    }
    // Comes after the event, so the effect is still up while the handler of "on_level_run" does
    // its work.
    if (effect && effect->IsUp())
        effect->Hide();
    return true;
}

void cLevelMap::LoadLevelsDesc(const std::string& location) {
    // operator[] creates the entry, so a location is listed in levelDescs even when its document
    // cannot be read, and Refresh still visits it.
    sLevelDesc& description = levelDescs[location];
    // A document too large for a level is not read here either.
    if (cGameLevel::DocumentFits(location))
        description.levelDocument.SetByName(location);
    else
        description.levelDocument.Reset();
    // Index 0 stands for a location not passed yet and pays nothing. The results read below are
    // stored one place higher, so a best of 2 reads the bronze reward.
    description.medalMoney[0] = 0;
    description.medalResearch[0] = 0;
    {
        cResourceRef<cXmlResource> levels("levels_desc");
        // The research rewards come from the shared "levels_desc" document, the money rewards from
        // the location's own. A missing entry gives 0 for all four.
        const cXmlNode* entry =
            levels ? levels->GetRoot().FindChildByPath("locations_desc/" + location) : nullptr;
        const char* const results[4] = {"common", "bronze", "silver", "gold"};
        for (int i = 0; i < 4; ++i)
            description.medalResearch[i + 1] =
                entry ? StringToInt(GetXmlAttribute(entry, results[i], "0")) : 0;
    }
    // Without its document the location keeps the research rewards just read, while its needs stay
    // at the values sLevelDesc starts with.
    if (!description.levelDocument)
        return;
    const cXmlNode& root = description.levelDocument->GetRoot();
    const cXmlNode* settings = root.FindChildByPath("settings");
    const char* const money[4] = {"none_money", "bronze_money", "silver_money", "gold_money"};
    for (int i = 0; i < 4; ++i)
        description.medalMoney[i + 1] = settings ? StringToInt(GetXmlAttribute(settings, money[i], "0")) : 0;
    const cXmlNode* availability = root.FindChildByPath("availability");
    // The fallback covers both a missing "availability" element and a single missing attribute.
    auto read = [&](const char* attribute, int32_t fallback) {
        return availability ? StringToInt(GetXmlAttribute(availability, attribute, IntToString(fallback)))
                            : fallback;
    };
    description.island = read("island", 0);
    description.money = read("money", 0);
    description.tourist = read("tourist", 0);
    description.income = read("income", 0);
    // Here -1 means that no earlier location is required: 0 is a valid location number, so it
    // cannot serve as the empty value.
    description.level = read("level", -1);
    description.quest = read("quest", -1);
    // Emptied first, because reading the same location again would otherwise list its building
    // types twice.
    description.buildingTypes.clear();
    if (const cXmlNode* types = root.FindChildByPath("available_building_types"))
        for (const cXmlNode* type = types->GetFirstChild(); type; type = type->GetNext())
            description.buildingTypes.push_back(GetXmlAttribute(type, "name", ""));
}

cLevelMap::~cLevelMap() = default;

namespace {

std::string RouteName(int32_t island) {
    return "route_" + IntToString(island);
}

// Takes the state as non-const because operator[] adds a record for a location that has none yet.
bool LocationPassed(cGameState& state, int32_t level) {
    return state.locations["location" + IntToString(level)].best > 0;
}

cLevelMap* ScriptMap() {
    cLevelScript* script = cLevelScript::Peek();
    return script ? script->GetLevelMap() : nullptr;
}

// Fires the event directly: a level started by a script gets no zoom, and the quests are not asked
// through OnLevelStart.
void LuaRunLevel(cScriptCallback& call) {
    std::string name;
    call.GetString(1, name);
    cLevelMap* map = ScriptMap();
    cGameObject* location = map ? map->FindMapObject(name) : nullptr;
    if (location)
        map->FireEventFrom("on_level_run", location);
}

void LuaApplyBonus(cScriptCallback& call) {
    std::string name;
    call.GetString(1, name);
    if (cLevelMap* map = ScriptMap())
        map->ApplyBonus(name);
}

void LuaRemoveBonus(cScriptCallback& call) {
    std::string name;
    call.GetString(1, name);
    if (cLevelMap* map = ScriptMap())
        map->RemoveBonus(name);
}

} // namespace

void cLevelMap::RegisterScriptFunctions() {
    // Through the map the level scripts know: a map deleted later leaves no dangling function behind.
    cScriptServer* server = cScriptServer::Peek();
    if (!server)
        return;
    server->RegisterFunction("run_level", MakeStaticScriptDelegate(&LuaRunLevel));
    server->RegisterFunction("apply_bonus", MakeStaticScriptDelegate(&LuaApplyBonus));
    server->RegisterFunction("remove_bonus", MakeStaticScriptDelegate(&LuaRemoveBonus));
}

void cLevelMap::FireEventFrom(const std::string& eventName, cGameObject* sender) {
    auto handler = events.find(eventName);
    if (handler == events.end() || handler->second.IsNull())
        return;
    // The call runs on a copy, since the handler may replace or remove its own entry in events
    // while it runs.
    tObjectHandler run = handler->second;
    run->Invoke(sender);
}

// A weaker test than IsLevelAvailable: it looks at the earlier location and the route, not at
// money, people, income or buildings. Refresh uses it for what may be seen of a location that can
// still be closed.
bool cLevelMap::IsLevelReachable(const sLevelDesc& description) const {
    cGameState* state = cGameState::GetCurrent();
    if (!state)
        return false;
    if (description.level >= 0 && !LocationPassed(*state, description.level))
        return false;
    // Island 0 needs no route; island 3 needs "route_3" researched.
    return description.island == 0 || state->IsResearched(RouteName(description.island));
}

bool cLevelMap::IsLevelAvailable(const std::string& location, const sLevelDesc& description) const {
    // The needs list is the rule: the map opens exactly what its list shows met on every row.
    const cGameState* state = cGameState::GetCurrent();
    // Has to be tested here: without a state ReadNeedsOf returns an empty list, which the loop
    // below would take for a location with nothing left to do.
    if (!state)
        return false;
    for (const sLevelNeed& need : ReadNeedsOf(location, description))
        if (!need.met)
            return false;
    return true;
}

// Looks at the route alone, whether or not the earlier location is passed. A location without a
// description counts as not open.
bool cLevelMap::IsRouteOpen(const cGameObject* location) const {
    const cGameState* state = cGameState::GetCurrent();
    auto found = location ? levelDescs.find(location->name) : levelDescs.end();
    if (!state || found == levelDescs.end())
        return false;
    return found->second.island == 0 || state->IsResearched(RouteName(found->second.island));
}

cGameObject* cLevelMap::FindMapObject(const std::string& objectName) const {
    // The zoom container is searched first because names repeat in the window: the areas under
    // "shadow" carry the names of their locations.
    if (cGameObject* holder = node->FindChildByPath(kZoomContainer))
        if (cGameObject* found = holder->node->FindChild(objectName))
            return found;
    return node->FindChild(objectName);
}

void cLevelMap::OnBuyRoute(cGameObject* button) {
    // The first four characters are "buy_", so "buy_route_3" leads to "route_3". A name with
    // nothing after them is ignored.
    if (!button || button->name.size() <= 4)
        return;
    cGameObject* route = FindMapObject(button->name.substr(4));
    if (!route)
        return;
    // The purchase is up to the handler of this event; the refresh after it shows whatever the
    // handler changed.
    FireEventFrom("on_buy_route", route);
    Refresh();
}

void cLevelMap::ApplyBonus(const std::string& bonus) {
    cGameState* state = cGameState::GetCurrent();
    if (!state)
        return;
    std::vector<std::string>& bonuses = state->appliedBonuses;
    // A bonus is stored at most once by this method, which is why RemoveBonus can stop at the
    // first match.
    if (std::find(bonuses.begin(), bonuses.end(), bonus) != bonuses.end())
        return;
    bonuses.push_back(bonus);
    Refresh();
}

void cLevelMap::RemoveBonus(const std::string& bonus) {
    cGameState* state = cGameState::GetCurrent();
    if (!state)
        return;
    std::vector<std::string>& bonuses = state->appliedBonuses;
    auto found = std::find(bonuses.begin(), bonuses.end(), bonus);
    if (found == bonuses.end())
        return;
    bonuses.erase(found);
    Refresh();
}

void cLevelMap::SumIslands(cGameState& state) const {
    // Whole before any location is judged: summed location by location as they are judged, a location
    // earlier in name order ("location10" before "location2") missed the later ones' sums and stayed
    // closed while its list, read afterwards, ticked every row. Held to the int range: the rewards come
    // from content files.
    state.income = 0;
    // Both totals are rebuilt from zero on every call, so repeated refreshes do not add up.
    state.people = 0;
    state.incomeReckoned = true;
    // Adds in 64 bits and clamps afterwards: 2147483647 plus 1 stays 2147483647 instead of
    // overflowing.
    auto add = [](int32_t& total, int64_t amount) {
        total = static_cast<int32_t>(std::clamp<int64_t>(total + amount, INT32_MIN, INT32_MAX));
    };
    // Goes over every described location. One without a record gets one here through operator[],
    // so looking up a result also fills the state's list.
    for (const auto& entry : levelDescs) {
        const sLocationResult& record = state.locations[entry.first];
        // A damaged profile may hold any number: only 0..4 index the rewards.
        add(state.income, entry.second.medalMoney[std::clamp(record.best, 0, 4)]);
        add(state.people, record.value);
    }
}

void cLevelMap::OfferLocationPopup(const sLocationPopups& popups, bool open) {
    // The list says what is still to do: an open location has none left, and its card says so instead.
    cHintPopup* offered = open ? popups.card : popups.goals;
    if (!hoverHint)
        return;
    // The popup is swapped only when it differs, so a refresh that changes nothing for this
    // location leaves its entry alone.
    for (const cHoverHint::sEntry& entry : hoverHint->GetEntries())
        if (entry.target == popups.target) {
            if (entry.popup != offered)
                hoverHint->SetEntryPopup(popups.target, offered);
            return;
        }
}

void cLevelMap::Refresh() {
    cGameState* state = cGameState::GetCurrent();
    if (!state)
        return;
    // Has to come first: ReadNeedsOf compares the needs with the income and people summed here.
    SumIslands(*state);

    for (cGameObject* bonus : bonusObjects) {
        const bool applied = std::find(state->appliedBonuses.begin(), state->appliedBonuses.end(),
                                       bonus->name) != state->appliedBonuses.end();
        if (applied) {
            if (!bonus->properties.visible)
                bonus->SetVisible(true);
        } else if (bonus->properties.visible) {
            // On a map that is not on screen nobody would see the clip, so the bonus goes at once.
            if (!properties.visibleInTree) {
                bonus->SetVisible(false);
            } else {
                // Started once: a clip that has ended stays the current one, so the next refresh hides the
                // object instead of starting the clip again.
                const cMotionPlayer* player = bonus->motions->player;
                if (!player || player->currentName != "hide")
                    bonus->motions->PlayMotion("hide");
                if (bonus->animations->GetAnimationName() != "hide")
                    bonus->animations->PlayAnimation("hide");
                // Also true right away when neither clip could start, so a bonus without a "hide"
                // clip does not stay visible.
                if (!bonus->motions->IsNamedMotionPlaying("hide") &&
                    !bonus->animations->IsAnimationPlaying("hide"))
                    bonus->SetVisible(false);
            }
        }
    }

    cGameObject* holder = node->FindChildByPath(kZoomContainer);
    for (const auto& entry : levelDescs) {
        const sLevelDesc& description = entry.second;
        cGameObject* location = holder ? holder->node->FindChild(entry.first) : nullptr;
        const bool available = IsLevelAvailable(entry.first, description);
        const bool reachable = IsLevelReachable(description);
        // This flag is what HandleInput reads later: a disabled location that can be seen answers
        // a click with the reasons it is closed.
        if (location)
            location->properties.SetEnabled(available);
        if (cGameObject* area = shadow ? shadow->node->FindChild(entry.first) : nullptr) {
            // The area shows as soon as the location is reachable, but takes clicks only while it
            // is closed. Reachable and not available is therefore the case in which HandleInput
            // finds it.
            area->SetVisible(reachable);
            area->properties.SetEnabled(!available);
        }
        // A damaged profile may hold any number: only 0..4 index the rewards and cups.
        const int best = std::clamp(state->locations[entry.first].best, 0, 4);
        if (!location)
            continue;
        for (const sLocationPopups& popups : locationPopups)
            if (popups.location == location)
                OfferLocationPopup(popups, available);
        if (cGameObject* cups = location->node->FindChild("cups")) {
            const char* names[] = {"passed", "bronze", "silver", "gold"};
            // The names begin at a best of 1, hence the minus one: a best of 3 shows "silver", and
            // a best of 0 shows no cup.
            for (int i = 0; i < 4; ++i)
                ShowObject(cups->node->FindChild(names[i]), i == best - 1);
        }
        // Marks a location that can be reached and has not been passed, even while some of its
        // needs are still open.
        ShowObject(location->node->FindChild("sfx"), reachable && best == 0);
        location->properties.SetProperty("passed", best > 0 ? "true" : "false");
        if (cGameObject* route = location->node->FindChild("route")) {
            route->SetVisible(reachable);
            if (reachable) {
                ShowObject(route->node->FindChild("available"), best == 0);
                ShowObject(route->node->FindChild("complete"), best > 0);
            }
        }
    }

    // Done after the popups were offered anew, so the location the assistant is talking about
    // still keeps its own popup off.
    HoldAnsweredGoals(StandingAnswer());

    const auto& researches = cBuildingManager::Instance()->researches;
    for (cGameObject* route : routes) {
        // The route and its buy button exclude each other: the route shows once researched, the
        // button until then.
        const bool open = state->IsResearched(route->name);
        route->SetVisible(open);
        cGameObject* buy = node->FindChild("buy_" + route->name);
        if (!buy)
            continue;
        buy->SetVisible(!open);
        // Without a research entry there is no price to test, so the button stays visible and its
        // enabled flag is left as it was.
        auto research = researches.find(route->name);
        if (open || research == researches.end())
            continue;
        // The button needs both the price in the route's own resource and every required research.
        // One missing item keeps ready false for the rest of the loop.
        bool ready = state->CanAfford(FastPriceResource(route->name), research->second.moneyFast);
        for (const std::string& required : research->second.buildings)
            ready = ready && state->IsResearched(required);
        buy->properties.SetEnabled(ready);
    }
}

namespace {

// Without a text manager the key itself is returned, so callers still get something to show.
std::string Text(const std::string& key) {
    cTextManager* texts = cTextManager::Peek();
    return texts ? WideToUtf8(texts->GetText(key)) : key;
}

// The text with its "%s" marks filled in order; a mark left over stays, a value left over is dropped.
std::string Fill(std::string text, const std::vector<std::string>& values) {
    // The search goes on behind each inserted value, so a "%s" inside a value is not filled: "%s
    // of %s" with "%s" and "5" becomes "%s of 5".
    size_t at = 0;
    for (const std::string& value : values) {
        at = text.find("%s", at);
        if (at == std::string::npos)
            break;
        text.replace(at, 2, value);
        at += value.size();
    }
    return text;
}

} // namespace

// An unknown location gives an empty list, the same as one without needs; IsLevelAvailable is
// handed the description instead of going through here.
std::vector<sLevelNeed> cLevelMap::ReadNeeds(const std::string& location) const {
    const auto found = levelDescs.find(location);
    if (found == levelDescs.end())
        return {};
    return ReadNeedsOf(location, found->second);
}

std::vector<sLevelNeed> cLevelMap::ReadNeedsOf(const std::string& location,
                                               const sLevelDesc& description) const {
    std::vector<sLevelNeed> needs;
    cGameState* state = cGameState::GetCurrent();
    if (!state)
        return needs;
    // Needs that are simply done or not done pass 0 for both numbers; the amounts pass what is
    // asked and what the player has.
    auto add = [&needs](const char* kind, const std::string& subject, int32_t figure, int32_t have, bool met) {
        needs.push_back({kind, subject, figure, have, met});
    };
    if (description.level >= 0) {
        const std::string before = "location" + IntToString(description.level);
        add("level", before, 0, 0, LocationPassed(*state, description.level));
    }
    if (description.island != 0)
        add("route", RouteName(description.island), 0, 0, state->IsResearched(RouteName(description.island)));
    // Only the types a research holds back: the others are there from the start, whatever an earlier build
    // stored of them.
    const auto& researches = cBuildingManager::Instance()->researches;
    for (const std::string& type : description.buildingTypes)
        if (researches.count(type))
            add("building", type, 0, 0, state->IsResearched(type));
    // An amount of 0 or less asks for nothing and gets no row. The limit itself is enough: 500
    // asked with a wealth of 500 is met.
    if (description.money > 0)
        add("money", "", description.money, state->wealth, description.money <= state->wealth);
    if (description.tourist > 0)
        add("people", "", description.tourist, state->people, description.tourist <= state->people);
    if (description.income > 0)
        add("income", "", description.income, state->income, description.income <= state->income);
    // What opened a passed location no longer decides anything: it stays open whatever the wealth does now.
    const auto record = state->locations.find(location);
    // Runs after all rows are in, so a passed location keeps its full list with every row ticked.
    if (record != state->locations.end() && record->second.best > 0)
        for (sLevelNeed& need : needs)
            need.met = true;
    return needs;
}

// Turns one row into text. The amounts fill two marks, first the figure asked and then the one
// reached: 500 asked with 320 in hand gives "500" and "320". The onPopup flag changes the wording
// of a route alone.
std::string cLevelMap::DescribeNeed(const sLevelNeed& need, bool onPopup) {
    const std::string figure = IntToString(need.figure);
    const std::string have = IntToString(need.have);
    if (need.kind == "level")
        return Fill(Text("need_level"), {Text(need.subject)});
    if (need.kind == "route")
        return Fill(Text(onPopup ? "goal_route" : "need_route"), {Text(need.subject)});
    if (need.kind == "building")
        return Fill(Text("need_research"), {Text(need.subject)});
    if (need.kind == "money")
        return Fill(Text("need_money"), {figure, have});
    if (need.kind == "people")
        return Fill(Text("need_people"), {figure, have});
    if (need.kind == "income")
        return Fill(Text("need_income"), {figure, have});
    // A kind without a text of its own appears under its bare name.
    return need.kind;
}

// Each row is wrapped twice: DescribeNeed words the need, then "need_met" or "need_missing" marks
// it. Line breaks stand between rows, with none after the last, and no needs give an empty string.
std::string cLevelMap::DescribeRequirements(const std::string& location) const {
    std::string lines;
    for (const sLevelNeed& need : ReadNeeds(location)) {
        if (!lines.empty())
            lines += "\n";
        lines += Fill(Text(need.met ? "need_met" : "need_missing"), {DescribeNeed(need)});
    }
    return lines;
}

void cLevelMap::SayWhyClosed(const std::string& location) {
    cQuestManager* quests = cQuestManager::Peek();
    if (!quests)
        return;
    // StandingAnswer recognises the form by the text id built from this name, so it has to match
    // the id passed to ShowDialogForm.
    answeredLocation = location;
    quests->ShowDialogForm("assistant", kAnswerForm, std::string(kAnswerText) + location,
                           {DescribeRequirements(location)});
    if (location != "location42")
        quests->ShowForm(kArrowForm, "research_lab");
}

// Returns the assistant's form only while it is up and still speaks about answeredLocation. Both
// text ids count, since FollowAnswer may have switched the answer to the open one.
cMessageBubble* cLevelMap::StandingAnswer() const {
    const cQuestManager* quests = cQuestManager::Peek();
    cMessageBubble* answer =
        quests && !answeredLocation.empty() ? quests->FindDialogForm(kAnswerForm) : nullptr;
    // The story may say something else in the same form since.
    if (!answer || !answer->IsUp() ||
        (answer->textId != std::string(kAnswerText) + answeredLocation && answer->textId != kOpenNowText))
        return nullptr;
    return answer;
}

void cLevelMap::HoldAnsweredGoals(const cMessageBubble* answer) {
    if (!hoverHint)
        return;
    // Sets every location and not just the answered one, so a location held for an earlier answer
    // is released when the answer changes or goes away.
    for (cGameObject* location : locations)
        hoverHint->SetEntryEnabled(GoalsHintTarget(location), !answer || location->name != answeredLocation);
}

void cLevelMap::FollowAnswer() {
    cMessageBubble* answer = StandingAnswer();
    HoldAnsweredGoals(answer);
    if (!answer)
        return;
    // Open now (the income paid the wealth it asked while the answer stood): the answer says so, where it
    // listed every need done under "is not open yet"; the arrow at the lab has nothing left to show.
    const auto found = levelDescs.find(answeredLocation);
    // Asked again on every frame, because wealth can change while the form stands.
    const bool open = found != levelDescs.end() && IsLevelAvailable(answeredLocation, found->second);
    const std::string textId = open ? std::string(kOpenNowText) : kAnswerText + answeredLocation;
    const std::string said = open ? Text(answeredLocation) : DescribeRequirements(answeredLocation);
    // Nothing is touched while id and text are unchanged, so the form is not set anew on each
    // frame.
    if (answer->textId == textId && answer->textParameters.size() == 1 && answer->textParameters[0] == said)
        return;
    // Reached when the answer turns from closed to open or back. If only a figure moved, say a
    // wealth from 320 to 340, the id stays and just the parameters below are replaced.
    if (answer->textId != textId) {
        answer->SetTextId(textId, nullptr);
        cQuestManager* quests = cQuestManager::Peek();
        cGameWindow* arrow = quests && open ? quests->FindForm(kArrowForm) : nullptr;
        if (arrow && arrow->IsUp())
            arrow->Hide();
    }
    answer->SetTextParameters({said});
}

bool cLevelMap::HandleInput() {
    if (LeftButtonPressed() && !cQuestManager::IsStoryInputLocked()) {
        cGameObject* closed = nullptr;
        // The shadow areas are tried first; the locations themselves are a second attempt when no
        // area was hit.
        if (shadow)
            for (cGameObject* area : shadow->GetChildren())
                if (area->properties.enabled && area->properties.visible &&
                    area->HitTestVisual(area->GetLocalPickRay())) {
                    closed = area;
                    break;
                }
        // Elsewhere on a closed location's island, and on one beyond a route not open yet (which has no
        // shadow area), the location itself answers (not while a zoom takes the map away).
        if (!closed && zoomClip.empty())
            for (cGameObject* location : locations)
                if (!location->properties.enabled && location->properties.visibleInTree &&
                    LocationUnderPointer(location)) {
                    closed = location;
                    break;
                }
        if (closed) {
            // One call serves both cases, because a shadow area has the same name as its location.
            SayWhyClosed(closed->name);
            // Before the hover hint follows the pointer this frame.
            HoldAnsweredGoals(StandingAnswer());
        }
    }
    const bool held = cQuestManager::IsStoryInputLocked();
    // Held by the story (a request standing), the map's clicks go nowhere, but the popups still follow the
    // pointer, which this window's blocking would keep from its hover hint: a list shown in the frame the
    // request came stayed over the map until it was answered, whatever the pointer did.
    if (held && GetState() == kWorking && hoverHint && hoverHint->properties.enabled)
        hoverHint->HandleInput();
    // The base call stands on the left so that it runs even when input is held; the held flag then
    // still reports the input as taken.
    return cGameWindow::HandleInput() || held;
}

void cLevelMap::ChangeState(int32_t newState) {
    cGameWindow::ChangeState(newState);
    cGameWindow* effect = cGame::EffectWindow();
    // Brought up as the map begins to go, so that UpdateDisappear finds it appearing and waits for
    // it.
    if (newState == kDisappearing && effect)
        effect->Show();
}
