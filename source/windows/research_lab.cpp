/*
 * Sells researches for research points and displays the one that is running. The constructor
 * builds the window from the scene and ties its buttons to the purchase methods. Purchases record
 * what is bought or running in the current game state and then call Refresh, which works out each
 * button again from that state and the building manager's entries. Update polls the same state, so
 * a change made elsewhere reaches the display without a call to the lab. Opening and closing run
 * behind a shared effect window: Show and Hide start it, and UpdateAppear and UpdateDisappear wait
 * for it before the base class goes on.
 */
#include "source/windows/research_lab.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/building_manager.h"
#include "game/game.h"
#include "game/game_state.h"
#include "source/log.h"
#include "source/scene/scene_resource.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/windows/game_panel.h"
#include "source/windows/global_panel.h"
#include "source/windows/hint_popup.h"
#include "source/windows/level_map.h"
#include "source/windows/research_pages.h"
#include "source/windows/research_window.h"
#include "game/quest_manager.h"
#include "source/windows/window_objects.h"

namespace {

// Passes a null parent through as null, so a lookup can start from a child that the scene may
// lack.
cGameObject* NamedChild(cGameObject* object, const char* name) {
    return object ? object->node->FindChild(name) : nullptr;
}

// An entry that exists and is false: a research still to buy.
bool Unbought(const cGameState& state, const std::string& name) {
    // A name without an entry counts as not for sale, the same as one already learned. The
    // purchase methods test this before they pay, so a second click on a learned research costs
    // nothing.
    auto found = state.technologies.find(name);
    return found != state.technologies.end() && !found->second;
}

// A plain child holding the children of the scene of that name.
cGameObject* AddFromScene(cGameObject* parent, const std::string& childName, const std::string& sceneName) {
    // The child is returned whether or not the scene was found; without it the child has nothing
    // inside. Its name is what Refresh searches for later, so it must stay the same whichever
    // scene fills it.
    cGameObject* child = cGameObject::CreateHolder(childName, parent);
    cResourceRef<cSceneResource> scene(sceneName);
    if (scene)
        child->CreateChildren(scene->GetRoot());
    return child;
}

} // namespace

// The hint object and the buy bubble must exist before the buttons register entries that use them.
// Members looked up in the scene stay null where an object is missing, and the later methods test
// for that.
cResearchLab::cResearchLab(const std::string& name, cGameObject* parent) : cModalWindow(name, parent, false) {
    // Only "Back to the map" takes the lab away, the one way that brings the map back. Entering working plays
    // "working" over the lab, where the glows of the researches on offer and the running research's sign
    // loop it: once the last of them went (the last research done), the lab ended itself as a timed window
    // would, and left nothing on the screen.
    keepWorking = true;
    cResourceRef<cSceneResource> scene("research_lab");
    CreateChildren(scene ? scene->GetRoot() : nullptr);
    hoverHint = new cHoverHint("hints", this);
    hoverHint->delay = 0.0f;
    researchWindow = new cResearchWindow("research_buy_bubble", this);
    // These four objects are the patterns that the research pages copy from the same scene. The
    // lab's own instances stay hidden, otherwise they would stand on the screen beside the copies.
    for (const char* info : {"raiting_info", "hotel_info", "bonus_info", "income_info"})
        ShowObject(node->FindChild(info), false);
    back = node->FindChild("back");
    if (back) {
        // A copy: the loop adds children to the buttons, not to "back", but stays safe if that changes.
        const std::vector<cGameObject*> buttons = back->GetChildren();
        // Every child of "back" gets the click handler and the effect, labels included. That is
        // harmless for a name that is no research, because OnResearchBuy finds no entry for it and
        // returns. The marks and the info page go only to children that carry a "hint".
        for (cGameObject* button : buttons) {
            button->SetEventHandler("on_click", MemberDelegate(this, &cResearchLab::OnResearchBuy));
            AddFromScene(button, "effect", "research_sfx")->SetSortRecursive(10);
            const std::string hint = button->properties.GetProperty("hint");
            if (hint.empty())
                continue;
            // Bonus buttons take the small versions of both marks and the other kinds the big
            // ones. The child names are the same for both sizes, so Refresh need not know the
            // difference.
            const bool small = hint == "bonus";
            AddFromScene(button, "no_stars", small ? "no_stars" : "no_stars_big")->SetVisible(false);
            AddFromScene(button, "avail", small ? "research_available_sfx" : "research_available_big_sfx")
                ->SetVisible(false);
            // An unknown hint yields no page, and the button then gets no hover entry. The page is
            // parented to the lab and not to the button.
            if (cResearchPage* page = CreateResearchPage(hint, button->name, this)) {
                page->alignment = 0;
                hoverHint->SetEntry({button, true, page});
            }
        }
    }
    buyButton = node->FindChild("buy");
    if (buyButton) {
        buyButton->SetEventHandler("on_click", MemberDelegate(this, &cResearchLab::OnFastBuy));
        hoverHint->SetEntry({buyButton, true, researchWindow});
    }
    cMatrix local;
    local.Translation(cVector3d(0.0f, 0.0f, -700.0f));
    transform.SetLocal(local);
    // Bound after the loop above, which also gave this child of "back" the purchase handler. Bound
    // earlier, the loop would have the last word on what its click does.
    BindEvent("back/back", "on_click", MemberDelegate(this, &cResearchLab::OnClose));
    if (cGameObject* all = node->FindChild("pictures"))
        pictures = all->GetChildren();
    leftLabel = NamedChild(back, "left");
    timeLabel = NamedChild(back, "time");
    pointsText = NamedChild(back, "rp");
    nameLabel = NamedChild(back, "name");
    progress = NamedChild(back, "research_progress");
}

cResearchLab::~cResearchLab() = default;

// Sorts each research into locked, learned or for sale, in that order; the first two leave the
// loop step early. It can be called at any time, since it reads the state afresh and relies on
// nothing from the previous call but the cached points.
void cResearchLab::Refresh() {
    const cGameState* state = cGameState::GetCurrent();
    if (!state)
        return;
    if (state->researchPoints != cachedPoints) {
        // Stored before the test of "back": otherwise a lab without that object would look out of
        // date to Update on every frame. The starting value INT32_MIN makes the first call write
        // the text for any ordinary number of points.
        cachedPoints = state->researchPoints;
        if (pointsText)
            pointsText->properties.SetProperty("text", IntToString(cachedPoints));
    }
    if (!back)
        return;
    // The key is the research's name, the button's name and the key in the technology map at once.
    // Entries without a button in the lab are skipped.
    for (const auto& entry : cBuildingManager::Instance()->researches) {
        cGameObject* button = back->node->FindChild(entry.first);
        if (!button)
            continue;
        const sResearchEntry& research = entry.second;
        cGameObject* noStars = NamedChild(button, "no_stars");
        cGameObject* avail = NamedChild(button, "avail");
        // Both marks go off first, because the locked and learned branches leave early and would
        // otherwise keep a mark from the previous state.
        ShowObject(noStars, false);
        ShowObject(avail, false);
        // Keeps only the first requirement not yet learned. With A learned and B and C not, the
        // slot names B; once B is learned, the next refresh names C.
        const std::string* missing = nullptr;
        for (const std::string& required : research.buildings)
            if (!missing && !state->IsResearched(required))
                missing = &required;
        button->SetVisible(true);
        cGameObject* cost = NamedChild(button, "cost");
        cGameObject* done = NamedChild(button, "done");
        cGameObject* needs = NamedChild(button, "needs");
        ShowObject(needs, missing != nullptr);
        if (missing) {
            // Locked: its slot says which research opens it, instead of standing empty.
            button->properties.SetEnabled(false);
            ShowObject(cost, false);
            ShowObject(done, false);
            if (hoverHint)
                hoverHint->SetEntryEnabled(button, false);
            if (needs && cTextManager::IsAlive())
                needs->properties.SetProperty(
                    "text", WideToUtf8(cTextManager::Instance()->GetText("research_needs")) + " " +
                                WideToUtf8(cTextManager::Instance()->GetText(*missing)));
            continue;
        }
        if (state->IsResearched(entry.first)) {
            button->properties.SetEnabled(false);
            ShowObject(cost, false);
            ShowObject(done, true);
            if (hoverHint)
                hoverHint->SetEntryEnabled(button, false);
            continue;
        }
        if (hoverHint)
            hoverHint->SetEntryEnabled(button, true);
        ShowObject(cost, true);
        if (cost)
            cost->properties.SetProperty("text", IntToString(research.moneyTime));
        ShowObject(done, false);
        // Compares with the price in research points, the one OnResearchBuy takes, and not with
        // the price for finishing at once.
        const bool enough = state->CanAfford(eResource::ResearchPoints, research.moneyTime);
        if (!state->researchRunning) {
            ShowObject(avail, enough);
            ShowObject(noStars, !enough);
            button->properties.SetEnabled(enough);
        } else {
            // Meanwhile only instant researches can be bought.
            const bool enabled = research.time <= 0.0f && enough;
            // Take 10 points held while a research runs. A timed research priced 5 is disabled and
            // shows neither mark, an instant one priced 5 is enabled and shows "avail", and one
            // priced 20 of either sort shows "no_stars".
            button->properties.SetEnabled(enabled);
            ShowObject(avail, enough && enabled);
            ShowObject(noStars, !enough);
        }
    }
}

void cResearchLab::OnResearchBuy(cGameObject* button) {
    cGameState* state = cGameState::GetCurrent();
    const sResearchEntry* research =
        button ? cBuildingManager::Instance()->FindResearch(button->name) : nullptr;
    if (!state || !research || !Unbought(*state, button->name))
        return;
    // A locked research waits for the ones it needs, whoever fires its click.
    for (const std::string& required : research->buildings)
        if (!state->IsResearched(required))
            return;
    // Payment is the last test, so a refused click has cost nothing, and nothing below runs unless
    // the price was taken.
    if (!state->Pay(eResource::ResearchPoints, research->moneyTime))
        return;
    // A timed research only takes the slot, and its technology entry stays false, which is what
    // lets OnFastBuy still sell its completion. An instant one is learned here and leaves the slot
    // alone, so it can be bought while another runs.
    if (research->time > 0.0f) {
        state->researchName = button->name;
        state->researchTime = 0.0f;
        state->researchRunning = true;
        runningShown = true;
    } else {
        state->technologies[button->name] = true;
    }
    button->motions->PlayMotion("research_buy");
    button->animations->PlayAnimation("research_buy");
    Refresh();
}

// The name stays in the state after the purchase, but its entry is then true, so a further click
// stops at the first test. The progress display is not cleared here: Update does that when it
// finds the research no longer running.
void cResearchLab::OnFastBuy(cGameObject*) {
    cGameState* state = cGameState::GetCurrent();
    if (!state || !Unbought(*state, state->researchName))
        return;
    const sResearchEntry* research = cBuildingManager::Instance()->FindResearch(state->researchName);
    if (!research || !state->Pay(FastPriceResource(state->researchName), research->moneyFast))
        return;
    state->researchRunning = false;
    state->technologies[state->researchName] = true;
    Refresh();
}

// The route object's name is the research name. A null route, an unknown name or a route already
// open changes nothing.
void cResearchLab::BuyRoute(cGameObject* route) {
    cGameState* state = cGameState::GetCurrent();
    const sResearchEntry* research =
        route ? cBuildingManager::Instance()->FindResearch(route->name) : nullptr;
    if (!state || !research || !Unbought(*state, route->name))
        return;
    // The map offers a route for its price in wealth and shows that price: the purchase takes what was tested
    // and shown. Taken from the research points, as it once was, it drove them below zero and greyed every
    // research for good, so that no further island could ever be opened.
    const eResource paidWith = FastPriceResource(route->name);
    if (!state->Pay(paidWith, research->moneyFast)) {
        ZT_LOG(1, "Research lab: the route \"%s\" costs %d, the player holds %d: not bought",
               route->name.c_str(), research->moneyFast, state->Held(paidWith));
        return;
    }
    // Bought, it opens at once beside the lab's one research slot: a research running there goes on to its
    // end with what was paid for it. Put into the slot, the route once replaced that research and lost it.
    // The route itself started in the lab is finished by the purchase, as "Finish now" would.
    state->technologies[route->name] = true;
    if (state->researchRunning && state->researchName == route->name)
        state->researchRunning = false;
    Refresh();
}

// The lab hides even when there is no current game. The acquire loads make a window that another
// thread published with a release store visible with its construction complete; a null pointer is
// skipped.
void cResearchLab::OnClose(cGameObject*) {
    Hide();
    cGame* game = cGame::GetCurrent();
    if (!game)
        return;
    if (cLevelMap* map = game->levelMap.load(std::memory_order_acquire))
        map->Show();
    if (cGlobalPanel* global = game->globalPanel.load(std::memory_order_acquire))
        global->SetVisible(true);
}

// Starts with the running display off even if a research runs. The next Update brings it back, and
// because the buy button is hidden here, that Update also hands the research name to the buy
// bubble again.
void cResearchLab::Show() {
    cModalWindow::Show();
    Refresh();
    ShowObject(progress, false);
    ShowObject(buyButton, false);
    ShowObject(leftLabel, false);
    // "income" serves as the progress display, its position being the share of the time done. It
    // is taken back to the start before "main" plays, so no earlier progress shows at opening.
    animations->PlayAnimation("income");
    animations->StopAnimations();
    animations->SetAnimationPosition(0.0f);
    for (cGameObject* picture : pictures)
        picture->SetVisible(false);
    if (cGameWindow* effect = cGame::EffectWindow())
        effect->Show();
    animations->PlayAnimation("main");
    motions->PlayMotion("main");
}

void cResearchLab::Hide() {
    cModalWindow::Hide();
    if (cGameWindow* effect = cGame::EffectWindow())
        effect->Show();
}

bool cResearchLab::UpdateAppear(float dt) {
    cGameWindow* effect = cGame::EffectWindow();
    // While the effect appears, the method returns before the base call, so the lab's own
    // appearing has not begun. Once the effect works, it and the global panel are told to hide and
    // the lab turns opaque. Without an effect window the lab appears directly.
    if (effect && effect->GetState() == kAppearing) {
        transform.SetColour(sColor(0.0f, 0.0f, 0.0f, 0.0f));
        return false;
    }
    if (effect && effect->GetState() == kWorking) {
        effect->Hide();
        cGame* game = cGame::GetCurrent();
        if (cGlobalPanel* global = game ? game->globalPanel.load(std::memory_order_acquire) : nullptr)
            global->Hide();
    }
    transform.SetColour(sColor(1.0f, 1.0f, 1.0f, 1.0f));
    return cModalWindow::UpdateAppear(dt);
}

// The mirror of UpdateAppear: the lab stays opaque until the effect has finished appearing, and
// only then turns transparent and lets the base finish the hiding.
bool cResearchLab::UpdateDisappear(float dt) {
    cGameWindow* effect = cGame::EffectWindow();
    if (effect && effect->GetState() == kAppearing) {
        transform.SetColour(sColor(1.0f, 1.0f, 1.0f, 1.0f));
        return false;
    }
    if (effect && effect->GetState() == kWorking)
        effect->Hide();
    transform.SetColour(sColor(0.0f, 0.0f, 0.0f, 0.0f));
    return cModalWindow::UpdateDisappear(dt);
}

bool cResearchLab::HandleInput() {
    return cModalWindow::HandleInput() || cQuestManager::IsStoryInputLocked();
}

void cResearchLab::Update(float dt) {
    cModalWindow::Update(dt);
    const cGameState* state = cGameState::GetCurrent();
    if (!state)
        return;
    // Catches points that changed outside the lab. The lab's own purchases have already refreshed,
    // which brought the cached value up to date.
    if (state->researchPoints != cachedPoints)
        Refresh();
    if (state->researchRunning) {
        ShowObject(progress, true);
        if (buyButton && !buyButton->properties.visible) {
            buyButton->SetVisible(true);
            if (researchWindow)
                researchWindow->researchName = state->researchName;
        }
        for (cGameObject* picture : pictures)
            picture->SetVisible(picture->name == state->researchName);
        // The label is written only when the name changes, while the pictures above are set on
        // every call.
        if (state->researchName != shownResearch) {
            shownResearch = state->researchName;
            if (nameLabel)
                nameLabel->properties.SetProperty("text_id", shownResearch);
        }
        runningShown = true;
        ShowObject(leftLabel, true);
        if (const sResearchEntry* research =
                cBuildingManager::Instance()->FindResearch(state->researchName)) {
            // Tested on every update, because the price may be in another resource than research
            // points, and a change of that one does not trigger a Refresh.
            if (buyButton)
                buyButton->properties.SetEnabled(
                    state->CanAfford(FastPriceResource(state->researchName), research->moneyFast));
            SetTimeText(timeLabel, research->time - state->researchTime);
            // With a time of 40 and 10 elapsed, the label gets 30 and the share is 0.25. A time of
            // zero counts as complete, which avoids the division, and the clamp holds an overshoot
            // such as 45 of 40 at 1.
            const float share = research->time > 0.0f ? state->researchTime / research->time : 1.0f;
            animations->SetNamedAnimationPosition("income", std::clamp(share, 0.0f, 1.0f));
        }
    } else if (runningShown) {
        // Runs once after a research ends, by time or by purchase, since runningShown is cleared
        // below. Forgetting the shown name makes the next research write its label again, and the
        // Refresh marks the learned one and frees the timed buttons even if the points did not
        // change.
        ShowObject(progress, false);
        for (cGameObject* picture : pictures)
            picture->SetVisible(false);
        ShowObject(buyButton, false);
        ShowObject(leftLabel, false);
        if (timeLabel)
            timeLabel->properties.SetProperty("text", "");
        if (nameLabel)
            nameLabel->properties.SetProperty("text", "");
        shownResearch.clear();
        animations->SetNamedAnimationPosition("income", 0.0f);
        runningShown = false;
        Refresh();
    }
}
