/*
 * Keeps the strip's counters in step with the current profile, pays its income on a timer and
 * seats the story characters. Tick runs apart from the window's states and leaves the values it
 * has seen in the cached members; Update compares the cached income with the last announced one to
 * show a gain. UpdateCharacters decides who sits in which slot, and the speech forms and side
 * suffixes depend on that seating. Forms asked for too early are queued until ChangeState reaches
 * the working state.
 */
#include "source/windows/global_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/game_state.h"
#include "game/quest_manager.h"
#include "source/input_manager.h"
#include "source/scene/scene_resource.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/windows/dialog_manager.h"

const std::u16string& GetCurrentProfileName() {
    // Static because the function returns a reference, which must stay valid when there is no
    // profile. Otherwise the reference is to the state's own name and lasts no longer than that.
    static const std::u16string empty;
    const cGameState* state = cGameState::GetCurrent();
    return state ? state->GetName() : empty;
}

std::string FormatTimeLeft(float seconds) {
    // Checked before any conversion: a negative, undefined or huge time has no int form.
    if (!(seconds > 0.0f))
        seconds = 0.0f;
    const float hoursF = std::trunc(seconds / 3600.0f);
    // As a float this limit rounds up to 2147483648, so an hour count that passes the test fits an
    // int.
    if (hoursF >= 2147483647.0f)
        return "2147483647:59:59";
    const int hours = static_cast<int>(hoursF);
    seconds -= 3600.0f * static_cast<float>(hours);
    // With large times the float subtraction above is inexact and the remainder can fall outside
    // one hour; the clamp keeps the field at two digits.
    const int minutes = std::clamp(static_cast<int>(seconds / 60.0f), 0, 59);
    seconds -= 60.0f * static_cast<float>(minutes);
    const int rest = std::clamp(static_cast<int>(seconds), 0, 59);
    std::string text = IntToString(hours) + ":";
    if (minutes < 10)
        text += "0";
    text += IntToString(minutes) + ":";
    if (seconds < 10.0f)
        text += "0";
    return text + IntToString(rest);
}

cGlobalPanel::cGlobalPanel(const std::string& name, cGameObject* parent) : cGameWindow(name, parent, false) {
    cResourceRef<cSceneResource> scene("global_panel");
    CreateChildren(scene ? scene->GetRoot() : nullptr);
    // A part the scene lacks leaves its pointer null, and the code that writes the counters checks
    // for that. Without "line" there are no slots and no characters either.
    cGameObject* line = node->FindChild("line");
    if (scene && line) {
        incomeText = line->node->FindChild("income");
        wealthText = line->node->FindChildByPath("money_icon/money");
        timeText = line->node->FindChild("time");
        researchText = line->node->FindChild("research_points");
        if (cGameObject* slots = line->node->FindChild("panel"))
            slots->node->FindNumberedChildren(characterSlots, "character_", 1);
    }
    if (line) {
        cGameObject* chars = cGameObject::CreateHolder("chars", line);
        cResourceRef<cSceneResource> characters("characters");
        if (characters)
            chars->CreateChildren(characters->GetRoot());
        characterObjects = chars->GetChildren();
    }
}

cGlobalPanel::~cGlobalPanel() = default;

namespace {

void SetNumber(cGameObject* text, int32_t value) {
    if (text)
        text->properties.SetProperty("text", IntToString(value));
}

} // namespace

// A counter's text is written only when its value differs from the cached one. The caches start at
// -1, so a first value of 0 is written too.
void cGlobalPanel::Tick(float dt) {
    cGameState* state = cGameState::GetCurrent();
    if (!state || state->GetName().empty())
        return;
    if (state->researchPoints != cachedResearch)
        SetNumber(researchText, cachedResearch = state->researchPoints);
    if (state->income != cachedIncome)
        SetNumber(incomeText, cachedIncome = state->income);
    if (state->wealth != cachedWealth)
        SetNumber(wealthText, cachedWealth = state->wealth);

    float time = state->incomeTimer + dt;
    // Until the map has summed the player's income (at the logos, on the menu) a payment falling due would
    // pay nothing: it waits at the period's end and is paid once the income is known.
    if (!state->incomeReckoned)
        time = std::min(time, kIncomePeriod);
    state->incomeTimer = time;
    // Strictly greater, because a timer held back above rests at exactly 30 and must not pay. Once
    // the income is known, the next frame with time in it goes past 30 and pays.
    if (time > kIncomePeriod) {
        // The excess carries over into the next period: 30.25 leaves 0.25. One frame makes one
        // payment however long it is, so 65 leaves 5 and pays once.
        time = std::fmod(time, kIncomePeriod);
        state->incomeTimer = time;
        // The wealth counter was compared earlier in this call, so it shows the payment at the
        // next Tick; the time left below already uses the new wealth.
        state->Add(eResource::Wealth, state->income);
        FireEvent("on_increase_income");
    }

    if (state != clockState || state->GetName() != clockName) {
        clockState = state;
        clockName = state->GetName();
        // Forgets the last time shown, so that the new player's time is written even if it equals
        // the old one's.
        lastTime = -1.0f;
        if (timeText && state->income == 0)
            if (const cTextManager* texts = cTextManager::Peek())
                timeText->properties.SetProperty("text", WideToUtf8(texts->GetText("panel_time_none")));
    }
    if (state->income != 0) {
        // Periods still needed times their length, less the part already gone: with wealth
        // 9,400,000, income 50,000 and 10 seconds gone, 600,000 * 30 / 50,000 - 10 = 350, shown as
        // 0:05:50. Computed in double because products such as 18,000,000 exceed the range in
        // which a float holds every whole number. Past the target the result is negative and reads
        // as zero.
        const float left = static_cast<float>(
            (static_cast<double>(kWealthTarget) - state->wealth) * kIncomePeriod / state->income - time);
        if (left != lastTime || std::isnan(left)) {
            lastTime = left;
            if (timeText)
                timeText->properties.SetProperty("text", FormatTimeLeft(left));
        }
    }
    animations->SetAnimationPosition(time / kIncomePeriod);
}

void cGlobalPanel::Show() {
    cGameWindow::Show();
    // Writes both numbers now rather than at the next Tick. The announced income is left alone, so
    // a change made while the panel was away is still shown as a gain once it works.
    if (const cGameState* state = cGameState::GetCurrent()) {
        SetNumber(incomeText, cachedIncome = state->income);
        SetNumber(wealthText, cachedWealth = state->wealth);
    }
    // Started and stopped at once: the clip is not meant to run by itself, as Tick sets its
    // position from the income timer.
    animations->PlayAnimation("income");
    animations->StopAnimations();
    UpdateCharacters();
}

void cGlobalPanel::Update(float dt) {
    cGameWindow::Update(dt);
    // A change of income while the panel appears is not lost: it stays different from the
    // announced one until the working state.
    if (state != kWorking)
        return;
    const cGameState* current = cGameState::GetCurrent();
    if (current != seenState) {
        // Another profile: its income is no gain.
        seenState = current;
        announcedIncome = cachedIncome;
    } else if (cachedIncome != announcedIncome) {
        if (cGameObject* gain = node->FindChildByPath("line/dollar/money"))
            gain->properties.SetProperty(
                "text", std::to_string(static_cast<int64_t>(cachedIncome) - announcedIncome));
        announcedIncome = cachedIncome;
        motions->PlayMotion("map_income_sfx");
        animations->PlayAnimation("map_income_sfx");
    }
}

// The order of the enabled names decides the seats: the second name takes the second slot. An
// enabled name without an object leaves a gap and the later ones do not move up. An entry is
// filled only where a slot of that index exists, which lets other methods index the slots by it
// without a check.
void cGlobalPanel::UpdateCharacters() {
    const cGameState* state = cGameState::GetCurrent();
    const std::vector<std::string> none;
    const std::vector<std::string>& enabled = state ? state->enabledCharacters : none;
    shownCharacters.assign(enabled.size(), nullptr);
    for (cGameObject* character : characterObjects) {
        const auto at = std::find(enabled.begin(), enabled.end(), character->name);
        const size_t index = static_cast<size_t>(at - enabled.begin());
        if (at != enabled.end() && index < characterSlots.size())
            shownCharacters[index] = character;
        else
            character->SetVisible(false);
    }
    for (size_t i = shownCharacters.size(); i-- > 0;) {
        cGameObject* character = shownCharacters[i];
        if (!character)
            continue;
        character->SetVisible(true);
        // The whole slot matrix is copied, so the character takes over its rotation and scale as
        // well; only the depth is replaced.
        cMatrix world = characterSlots[i]->transform.world;
        cVector3d at = world.GetTranslation();
        at.z = -500.0f;
        world.SetTranslation(at);
        character->transform.SetWorldMatrix(world);
    }
}

std::string cGlobalPanel::GetCharacterSide(const std::string& character) const {
    for (size_t i = 0; i < shownCharacters.size(); ++i)
        if (shownCharacters[i] && shownCharacters[i]->name == character)
            return i < 3 ? "_r" : "_l";
    return "";
}

// Once the panel works, a request for a character who is not shown is dropped and its form stays
// as it was. A waiting request keeps a plain pointer, so the form must live until the panel
// reaches the working state.
void cGlobalPanel::ShowDialogHelper(const std::string& character, cGameWindow* form) {
    if (!form)
        return;
    if (state != kWorking) {
        pendingForms.push_back({character, form});
        return;
    }
    size_t position = shownCharacters.size();
    for (size_t i = 0; i < shownCharacters.size(); ++i)
        if (shownCharacters[i] && shownCharacters[i]->name == character) {
            position = i;
            break;
        }
    if (position == shownCharacters.size())
        return;
    // A form already on screen goes straight to working, without its open sound or "appear" clip;
    // this also brings back one that is disappearing.
    if (form->properties.visible)
        form->ChangeState(kWorking);
    else
        form->Show();
    cGameObject* helper = characterSlots[position]->node->FindChild("dialog_helper");
    cVector3d at = (helper ? helper : characterSlots[position])->transform.world.GetTranslation();
    at.z = -50.0f;
    // Built from the position alone, so the slot's rotation and scale do not reach the form.
    cMatrix place;
    place.Translation(at);
    form->transform.SetWorldMatrix(place);
}

void cGlobalPanel::ChangeState(int32_t newState) {
    // The base goes first so that the state is already working below; otherwise ShowDialogHelper
    // would put each request back in the queue.
    cGameWindow::ChangeState(newState);
    if (newState != kWorking)
        return;
    // Taken first: a form shown here may ask again.
    std::vector<sFormRequest> waiting;
    waiting.swap(pendingForms);
    for (const sFormRequest& request : waiting)
        ShowDialogHelper(request.character, request.form);
}

// The click test comes before the blocking result is worked out, so it does not depend on the
// panel's state or on the story's hold.
bool cGlobalPanel::HandleInput() {
    // A press on a shown character goes to its quests: the story asks again through it (a request the
    // level took away, say); the first character hit takes it.
    const cInputManager* input = cInputManager::Peek();
    cQuestManager* quests = cQuestManager::Peek();
    if (input && quests) {
        const sInputState& mouse = input->GetState(kSlotMouse);
        if (mouse.current[0] != 0 && mouse.previous[0] == 0)
            for (cGameObject* character : characterObjects)
                if (character->properties.visible && character->properties.enabled &&
                    character->HitTestVisual(character->GetLocalPickRay())) {
                    quests->OnCharacterClick(character->name);
                    break;
                }
    }
    // Input stops here while the panel is not working or the story holds the player.
    return cGameWindow::HandleInput() || cQuestManager::IsStoryInputLocked();
}
