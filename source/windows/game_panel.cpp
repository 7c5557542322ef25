/*
 * Runs the panel that lies over a level: numbered build pages with their buttons, the task rows,
 * the goals window, the hint popups and a few functions for scripts. The constructor builds the
 * children from scenes, binds the clicks and then publishes the panel through one atomic pointer,
 * which the static functions use to find it. Showing the panel resets it for the level and opens
 * page 0. Each frame the update asks whether anything holds the level up; if so the panel's
 * children get a time step of zero, while the windows the player is using keep the real one. Task
 * data lives in the current game state, and the goals code only mirrors it into rows, handed out
 * in the order in which task names first arrive.
 */
#include "source/windows/game_panel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

#include <cstdio>

#include "game/building_manager.h"
#include "game/game.h"
#include "game/game_level.h"
#include "game/game_state.h"
#include "game/map_object.h"
#include "game/quest_manager.h"
#include "source/dsound/sound_player.h"
#include "source/input_manager.h"
#include "source/log.h"
#include "source/math_utils.h"
#include "source/matrix.h"
#include "source/scene/button_object.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/object_handles.h"
#include "source/scene/scene_resource.h"
#include "source/script/script_server.h"
#include "source/string_utils.h"
#include "source/text_manager.h"
#include "source/windows/hint_popup.h"
#include "source/windows/in_game_options.h"
#include "source/windows/info_panel.h"
#include "source/windows/panel_page.h"

namespace {

// Does not own the panel. The constructor sets it and the destructor clears it; it is null
// whenever no panel exists, so readers must test it.
std::atomic<cGamePanel*> g_gamePanel{nullptr};

} // namespace

namespace {

// Accepts null because scene parts are looked up by name and may be absent; a missing part is
// skipped rather than stopping the rest of the row.
void Show(cGameObject* object, bool on) {
    if (object)
        object->SetVisible(on);
}

void SetText(cGameObject* object, const std::string& property, const std::string& text) {
    if (object)
        object->properties.SetProperty(property, text);
}

// A null root gives null, so lookups can be chained: a task missing from the goals scene gives
// null for its icon and text too, and Show and SetText ignore those.
cGameObject* Child(cGameObject* root, const std::string& path) {
    return root ? root->node->FindChildByPath(path) : nullptr;
}

} // namespace

cGoals::cGoals() : completeSound("goal_complete") {}

// The panel's own rows are bound first and need only the panel's scene; the window part follows
// and depends on "window_goals".
void cGoals::Init(cGamePanel* owner) {
    panel = owner;
    for (const char* rowName : {"goal_1", "goal_2", "goal_3"})
        if (cGameObject* rowObject = owner->node->FindChild(rowName))
            AddPanelRow(rowObject);
    window = new cModalWindow("goals", owner, false);
    cResourceRef<cSceneResource> scene("window_goals");
    // Without the scene the window stays empty and the "goals" click unbound. ShowWindow with a
    // callback then finds no "ok" button and closes at once, so its caller still gets the call.
    if (!scene)
        return;
    // ShowWindow has two overloads, so the cast picks the one that takes a sender. Opened this
    // way, windowOpen stays false and closing runs no callback.
    owner->BindEvent("goals", "on_click",
                     MemberDelegate(this, static_cast<void (cGoals::*)(cGameObject*)>(&cGoals::ShowWindow)));
    window->CreateChildren(scene->GetRoot());
    window->BindEvent("window_goal/ok", "on_click", MemberDelegate(this, &cGoals::OnOk));
    for (const char* task : {"window_goal/task_1", "window_goal/task_2", "window_goal/task_3"}) {
        sTaskRow row;
        cGameObject* root = Child(window, task);
        // The icon holder is what gets searched for the icons and counters here, not the whole
        // task. A null holder is accepted and leaves the parts unbound.
        BindRow(row, Child(root, "goal_icon"));
        // BindRow has just set root to the icon holder. It is replaced by the whole task so that
        // showing or hiding the row takes the description along.
        row.root = root;
        row.text = Child(root, "goal");
        windowRows.push_back(row);
    }
}

// Puts a "goals" holder under the row object and fills it from the scene of that name. The order
// of calls fixes the order of panelRows, and Display gives the first task to the first entry.
void cGoals::AddPanelRow(cGameObject* rowObject) {
    panelRowObjects.push_back(rowObject);
    cGameObject* goals = cGameObject::CreateHolder("goals", rowObject);
    cResourceRef<cSceneResource> scene("goals");
    if (scene)
        goals->CreateChildren(scene->GetRoot());
    if (cGameObject* back = goals->node->FindChild("goal_back"))
        back->SetEventHandler("on_click", MemberDelegate(this, static_cast<void (cGoals::*)(cGameObject*)>(
                                                                   &cGoals::ShowWindow)));
    sTaskRow row;
    BindRow(row, goals);
    // The row object replaces the inner holder that BindRow stored, so hiding the row hides
    // everything under it.
    row.root = rowObject;
    panelRows.push_back(row);
}

namespace {

// The parts of a task row, in the order BindRow binds them; its other children are the tasks' icons.
const char* const kTaskRowParts[] = {"goal_back", "goal_done_back", "goal_done_check", "need", "long_need", "cur",
                                     "long_cur", "slash", "long_slash", "star_1", "star_2", "star_3"};

} // namespace

// Works by exclusion: a name not in the part list counts as an icon. A new non-icon child in the
// scene must therefore be added to kTaskRowParts and to the fields in BindRow, or FillTaskRow will
// hide it as a non-matching icon.
bool cGoals::IsTaskIcon(const std::string& childName) {
    return std::none_of(std::begin(kTaskRowParts), std::end(kTaskRowParts),
                        [&](const char* part) { return childName == part; });
}

void cGoals::BindRow(sTaskRow& row, cGameObject* root) {
    row.root = root;
    if (!root)
        return;
    // Entry i here receives the child named by entry i of kTaskRowParts. The assertion below
    // checks only that the lengths agree, so a change of order in one list must be made in the
    // other by hand.
    cGameObject** const fields[] = {&row.back,      &row.doneBack, &row.doneCheck,   &row.need,
                                    &row.longNeed,  &row.current,  &row.longCurrent, &row.slash,
                                    &row.longSlash, &row.stars[0], &row.stars[1],    &row.stars[2]};
    static_assert(sizeof fields / sizeof fields[0] == sizeof kTaskRowParts / sizeof kTaskRowParts[0],
                  "one field for each part");
    for (cGameObject* child : root->GetChildren()) {
        if (IsTaskIcon(child->name)) {
            row.icons.push_back(child);
            continue;
        }
        // The first child with a part's name takes the field; a later one of the same name is
        // neither bound nor treated as an icon.
        for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
            if (child->name == kTaskRowParts[i] && !*fields[i])
                *fields[i] = child;
    }
}

// Rewrites the whole row from the task, so it can be called again after any change. Parts the row
// does not have are passed over.
void cGoals::FillTaskRow(sTaskRow& row, const sTask& task) {
    Show(row.root, true);
    // The task's text field holds the icon's name, so the icon with that name shows and the others
    // hide. With no match the row has no icon.
    for (cGameObject* icon : row.icons)
        icon->SetVisible(icon->name == task.text);
    Show(row.back, !task.done);
    Show(row.doneBack, task.done);
    Show(row.doneCheck, task.done);
    SetText(row.text, "text_id", task.description);
    const uint32_t need = static_cast<uint32_t>(task.need);
    // Needs of up to 99 use the short counters, and larger ones the long set: 99 fills "cur",
    // "slash" and "need", while 100 fills "long_cur", "long_slash" and "long_need".
    const bool longForm = need > 99;
    cGameObject* current = longForm ? row.longCurrent : row.current;
    cGameObject* needText = longForm ? row.longNeed : row.need;
    cGameObject* slash = longForm ? row.longSlash : row.slash;
    // Hides the set not in use, since the row may have shown a task of the other length before.
    if (longForm ? row.current : row.longCurrent) {
        Show(longForm ? row.current : row.longCurrent, false);
        Show(longForm ? row.need : row.longNeed, false);
        Show(longForm ? row.slash : row.longSlash, false);
    }
    if (current) {
        // A task that needs nothing, or is already done, shows no figures. The texts below are
        // still written, but stay hidden.
        const bool counted = need != 0 && !task.done;
        for (cGameObject* part : {current, needText, slash})
            Show(part, true);
        for (cGameObject* part : {current, needText, slash})
            Show(part, counted);
        SetText(current, "text", std::to_string(static_cast<uint32_t>(task.current)));
        SetText(needText, "text", std::to_string(need));
    }
    // One star object at most is shown, not a running count: kind 2 shows "star_2" alone, and kind
    // 0 shows none.
    for (int i = 0; i < 3; ++i)
        Show(row.stars[i], task.kind == i + 1);
}

void cGoals::Display(const std::string& name, const sTask& task) {
    auto at = std::find(displayedTasks.begin(), displayedTasks.end(), name);
    // Taken before push_back, which may invalidate the iterator. For a new name it equals the old
    // size, which is the place the name is about to get: the first task gets 0, the second 1.
    const size_t index = static_cast<size_t>(at - displayedTasks.begin());
    if (at == displayedTasks.end())
        displayedTasks.push_back(name);
    // Three rows of each kind: a later task counts for the level but has no row.
    if (index < panelRows.size())
        FillTaskRow(panelRows[index], task);
    if (index < windowRows.size())
        FillTaskRow(windowRows[index], task);
}

// Creates the task if the name is new, otherwise overwrites its description and limits. The
// progress and the done flag are left alone, so setting a known task again does not restart it.
void cGoals::SetTask(const std::string& name, const std::string& icon, int32_t need, int32_t stars,
                     const std::string& textId) {
    cGameState* state = cGameState::GetCurrent();
    if (!state)
        return;
    sTask& task = state->tasks[name];
    task.text = icon;
    task.need = need;
    task.kind = stars;
    task.description = textId;
    Display(name, task);
}

// The value is the new total, not an amount to add. Done is final: once it is set, later values
// are ignored, so the sound plays once and a falling count cannot reopen the task.
void cGoals::ModifyTask(const std::string& name, int32_t value) {
    cGameState* state = cGameState::GetCurrent();
    if (!state)
        return;
    sTask& task = state->tasks[name];
    if (task.done)
        return;
    task.current = value;
    // Reaching the need is enough: with a need of 5, a value of 4 leaves the task open and 5
    // completes it. A need of 0 is met by the first report.
    task.done = static_cast<uint32_t>(value) >= static_cast<uint32_t>(task.need);
    if (task.done && completeSound)
        cSoundPlayer::Instance()->Play(completeSound.Get(), false, false);
    Display(name, task);
}

// A state with no tasks at all counts as all done, because the loop finds nothing open. With a
// task open, or with no state, forcedDone decides.
bool cGoals::AllDone() const {
    const cGameState* state = cGameState::GetCurrent();
    if (state) {
        bool all = true;
        for (const auto& entry : state->tasks)
            all = all && entry.second.done;
        if (all)
            return true;
    }
    return forcedDone;
}

// Takes the rows back for a new level: forgetting the names lets the next task start again at row
// 0, and the rows stay hidden until Display fills them. The medal times and the level description
// must be set by then, as they are written into the window here.
void cGoals::SetMedalLimits() {
    forcedDone = false;
    displayedTasks.clear();
    for (sTaskRow& row : panelRows)
        Show(row.root, false);
    for (sTaskRow& row : windowRows)
        Show(row.root, false);
    SetTimeText(Child(window, "window_goal/gold_time"), goldTime);
    SetTimeText(Child(window, "window_goal/silver_time"), silverTime);
    SetTimeText(Child(window, "window_goal/bronze_time"), bronzeTime);
    if (!panel)
        return;
    const char* money[] = {"window_goal/common_money", "window_goal/bronze_money", "window_goal/silver_money",
                           "window_goal/gold_money"};
    // Results run from 1 to 4, from common to gold, while the array of names starts at 0. Result 1
    // therefore goes to "common_money" and result 4 to "gold_money".
    for (int result = 1; result <= 4; ++result)
        SetText(Child(window, money[result - 1]), "text", IntToString(panel->levelDesc.medalMoney[result]));
}

// Tests the best medal first, so the limits must grow from gold to bronze. A time equal to a limit
// still earns its medal, and without a state the time counts as 0.
eMedal cGoals::GetMedal() const {
    const cGameState* state = cGameState::GetCurrent();
    const float played = state ? state->levelTime : 0.0f;
    // Whole seconds compared as floats: converting a damaged (huge or undefined) limit to an integer would be
    // undefined. An undefined limit is met by no time.
    const float t = std::trunc(played);
    if (t <= std::trunc(goldTime))
        return eMedal::Gold;
    if (t <= std::trunc(silverTime))
        return eMedal::Silver;
    if (t <= std::trunc(bronzeTime))
        return eMedal::Bronze;
    return eMedal::None;
}

int32_t cGoals::GetMedalRank() const {
    return MedalRank(GetMedal());
}

void cGoals::ShowWindow(cGameObject*) {
    // The title names the island being played, when there is a text by its name; else the scene's own.
    const cGameLevel* level = cGameLevel::GetCurrent();
    if (level && cTextManager::IsAlive() && !cTextManager::Instance()->GetText(level->name).empty())
        SetText(Child(window, "window_goal/title"), "text_id", level->name);
    if (panel) {
        const char* points[] = {"window_goal/common_rp", "window_goal/bronze_rp", "window_goal/silver_rp",
                                "window_goal/gold_rp"};
        // The research points are written at each opening, unlike the money, which SetMedalLimits
        // writes once for the level.
        for (int result = 1; result <= 4; ++result)
            SetText(Child(window, points[result - 1]), "text",
                    IntToString(panel->levelDesc.medalResearch[result]));
    }
    if (window)
        window->Show();
}

// Opens the goals for a caller that waits for them to close. The OK button only hides the window;
// Update notices that and runs CloseWindow, which makes the call. The flag and the callback are
// set first because the early exit below also ends in CloseWindow.
void cGoals::ShowWindow(const tObjectHandler& onClosed) {
    closedCallback = onClosed;
    windowOpen = true;
    if (!window || !window->node->FindChildByPath("window_goal/ok")) {
        // Nothing could close it: the level would wait for ever behind an empty modal window.
        ZT_LOG(1, "The goals window has no \"window_goal/ok\": the goals close at once");
        CloseWindow();
        return;
    }
    ShowWindow(static_cast<cGameObject*>(nullptr));
}

void cGoals::CloseWindow() {
    if (window && window->IsUp())
        window->Hide();
    // Cleared before the callback runs, so that a callback which opens the goals again does not
    // have its new flag wiped afterwards.
    windowOpen = false;
    // Taken first: the callback may open the goals again.
    tObjectHandler callback = closedCallback;
    closedCallback.Release();
    if (!callback.IsNull())
        callback->Invoke(nullptr);
}

void cGoals::Update(float) {
    // The window itself is a child of the panel and updates with it.
    if (windowOpen && window && !window->properties.visible)
        CloseWindow();
}

void cGoals::OnOk(cGameObject*) {
    if (window)
        window->Hide();
}

void cGoals::ShowBlank(bool on) {
    Show(Child(window, "window_goal/blank"), on);
}

// ---- The panel ----

namespace {

// True only in the frame in which the button goes down: it is down now and was up in the previous
// state. Holding it does not repeat.
bool RightButtonPressed() {
    const cInputManager* input = cInputManager::Peek();
    if (!input)
        return false;
    const sInputState& mouse = input->GetState(kSlotMouse);
    return mouse.current[1] != 0 && mouse.previous[1] == 0;
}

// Gives null for a page that is a plain scene object; callers use this to tell the two kinds
// apart.
cPanelPage* AsPage(cGameObject* object) {
    return dynamic_cast<cPanelPage*>(object);
}

// Shows or hides the object the way the panel does: showing a hidden one marks it just shown.
void ShowPanelObject(cGameObject* object, bool on) {
    if (!object || object->properties.visible == on)
        return;
    object->SetVisible(on);
    if (!on)
        object->SetJustShown(false);
}

// "a r g b" as floats; a text that does not hold four numbers leaves the colour as it was.
bool ReadColour(const std::string& text, sColor& colour) {
    float a = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;
    if (std::sscanf(text.c_str(), "%f %f %f %f", &a, &r, &g, &b) != 4) {
        ZT_LOG(1, "setupColor: \"%s\" is not four numbers (alpha, red, green, blue): the colour stays",
               text.c_str());
        return false;
    }
    // The text has alpha first but the constructor takes it last: "1 0.5 0 0" becomes red 0.5,
    // green 0, blue 0, alpha 1. All four values are read into locals first, so a partly readable
    // text changes nothing.
    colour = sColor(r, g, b, a);
    return true;
}

// Gives the popup classes one common function signature, so that the table in MakeInfoPopups can
// hold them as plain function pointers.
template <class T> cHintPopup* MakeInfoPopup(const std::string& type, cGameObject* detail, cGameObject* parent) {
    return new T(type, detail, parent);
}

} // namespace

// The order matters in places: the hint manager must exist before the popups are entered in it,
// and the pages must be found before MakeInfoPopups looks for buttons inside them.
cGamePanel::cGamePanel() : cGameWindow("game_panel", nullptr, false) {
    keepWorking = true;
    cResourceRef<cSceneResource> scene("interface");
    CreateChildren(scene ? scene->GetRoot() : nullptr);
    inGameOptions = new cInGameOptions("in_game_options", this);
    line = node->FindChild("line");
    hoverHint = new cHoverHint("hint_manager", this);
    hoverHint->delay = 0.1f;
    // Pages, buttons and backs belong together by index: button 2 opens page 2 and stands on back
    // 2.
    node->FindNumberedChildren(pages, "page_", 0);
    node->FindNumberedChildren(pageButtons, "button_", 0);
    node->FindNumberedChildren(backs, "back_", 0);
    for (cGameObject* button : pageButtons) {
        // One entry is added for each button, even when it stays empty, so that clickSounds keeps
        // the same indices as pageButtons for HandleInput.
        clickSounds.emplace_back();
        // A button's "click_snd" is set-only: the sound it named is the button's own click sound.
        if (auto* real = dynamic_cast<cButtonObject*>(button)) {
            clickSounds.back() = real->clickSound;
        } else {
            const std::string sound = button->properties.GetProperty("click_snd");
            if (!sound.empty())
                clickSounds.back().SetByName(sound);
        }
        button->SetEventHandler("on_click", MemberDelegate(this, &cGamePanel::OnPageButton));
    }
    hud.Build(this);
    buildingButtons.Build(this);
    placement.Setup(this);
    if (node->FindChild("road"))
        BindEvent("road", "on_click", MemberDelegate(this, &cGamePanel::OnRoad));
    goals.Init(this);
    MakeInfoPopups();
    MakeDemolishModeHint();
    BindEvent("remove", "on_click", MemberDelegate(this, &cGamePanel::OnRemove));
    BindEvent("menu", "on_click", MemberDelegate(this, &cGamePanel::OnMenu));
    cScriptServer* server = cScriptServer::Instance();
    // Static: a script may call them after the panel is gone, and they then find no panel.
    server->RegisterFunction("panel_hide", MakeStaticScriptDelegate(&cGamePanel::LuaPanelHide));
    server->RegisterFunction("setupColor", MakeStaticScriptDelegate(&cGamePanel::LuaSetupColor));
    server->RegisterFunction("setFreeze", MakeStaticScriptDelegate(&cGamePanel::LuaSetFreeze));
    server->RegisterFunction("hide_awards", MakeStaticScriptDelegate(&cGamePanel::LuaHideAwards));
    PostAttachToCamera();
    // The release store pairs with the acquire load in GetCurrent: a thread that gets this pointer
    // also sees the children and bindings made above.
    g_gamePanel.store(this, std::memory_order_release);
    stopped = false;
    frozen = false;
    currentPage = 0;
}

// Build pages 0 to 3 each have a row in the table, so the table's order must follow the page
// numbers. Button names are made from a prefix and a number: page 0 looks for "hotel_button_0" to
// "hotel_button_3". Missing pages and buttons are skipped.
void cGamePanel::MakeInfoPopups() {
    // By build page: the detail block on the panel, the buttons' names, how many, and the popup's kind.
    using tMake = cHintPopup* (*)(const std::string& type, cGameObject* detail, cGameObject* parent);
    const struct {
        const char* detail;
        const char* buttons;
        int count;
        tMake make;
    } kPages[] = {{"build_info", "hotel_button_", 4, &MakeInfoPopup<cHotelInfoPanel>},
                  {"rating_info", "raiting_button_", 6, &MakeInfoPopup<cRatingInfoPanel>},
                  {"income_info", "income_button_", 6, &MakeInfoPopup<cIncomeInfoPanel>},
                  {"support_info", "help_button_", 3, &MakeInfoPopup<cInfoPanel>}};
    if (!hoverHint)
        return;
    for (int32_t page = 0; page < 4; ++page) {
        cGameObject* holder = GetPage(page);
        if (!holder)
            continue;
        cGameObject* detail = node->FindChild(kPages[page].detail);
        for (int i = 0; i < kPages[page].count; ++i) {
            cGameObject* button = holder->node->FindChild(kPages[page].buttons + std::to_string(i));
            // The popup gets the button's name as its type, the same name by which
            // CheckBuildAvailability looks up the building.
            if (button)
                hoverHint->SetEntry({button, true, kPages[page].make(button->name, detail, hoverHint)});
        }
    }
}

void cGamePanel::MakeDemolishModeHint() {
    cGameObject* button = node->FindChild("remove");
    cResourceRef<cSceneResource> scene("demolish_mode_popup");
    if (!button || !hoverHint)
        return;
    if (!scene || !scene->GetRoot()) {
        ZT_LOG(1, "No scene \"demolish_mode_popup\": the panel's demolish button has no popup");
        return;
    }
    demolishModePopup = new cHintPopup("demolish_mode", hoverHint, false);
    demolishModePopup->CreateChildren(scene->GetRoot());
    demolishModePopup->transform.SetLocal(cMatrix().Translation(cVector3d(0.0f, 0.0f, -1250.0f)));
    demolishModePopup->alignment = cHintPopup::kAlignMaxY;
    demolishModePopup->anchorBox = button->transform.localBounds;
    // A button without bounds would leave no box to anchor to, so a single point at the origin
    // takes its place.
    if (demolishModePopup->anchorBox.IsEmpty())
        demolishModePopup->anchorBox = cBoundingBox(cVector3d(0.0f, 0.0f, 0.0f), cVector3d(0.0f, 0.0f, 0.0f));
    hoverHint->SetEntry({button, true, demolishModePopup});
}

cGamePanel::~cGamePanel() {
    // The exchange clears the pointer only if it still names this panel, so a panel published
    // later is kept. A failed exchange overwrites its first argument, which is why a local copy is
    // passed.
    cGamePanel* self = this;
    g_gamePanel.compare_exchange_strong(self, nullptr);
}

cGamePanel* cGamePanel::GetCurrent() {
    return g_gamePanel.load(std::memory_order_acquire);
}

// Lifts the freeze set by a script, but not the stop set through SetStopped.
void cGamePanel::OnPlayerAction() {
    if (cGamePanel* panel = GetCurrent())
        panel->frozen = false;
}

void cGamePanel::SelectPage(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= pages.size()) {
        ZT_LOG(1, "The game panel has no page %d (it has %d): the page stays", index,
               static_cast<int32_t>(pages.size()));
        return;
    }
    currentPage = index;
    // The chosen page is hidden along with the others, so even selecting the current page again
    // goes through a real change from hidden to shown.
    for (cGameObject* page : pages)
        ShowPanelObject(page, false);
    cGameObject* page = pages[static_cast<size_t>(index)];
    ShowPanelObject(page, true);
    if (AsPage(page))
        page->Update(-1.0f);
    RefreshPageButtons();
}

// The pages refresh before the loop below reads hasContent to decide which buttons and backs to
// show.
void cGamePanel::RefreshPageButtons() {
    for (cGameObject* page : pages)
        if (cPanelPage* panelPage = AsPage(page))
            panelPage->Refresh();
    for (size_t i = 0; i < pageButtons.size(); ++i) {
        const cPanelPage* page = i < pages.size() ? AsPage(pages[i]) : nullptr;
        // A button without a page has nothing to open; a plain object as a page always has content.
        const bool content = i < pages.size() && (!page || page->hasContent);
        ShowPanelObject(pageButtons[i], content);
        if (i < backs.size())
            ShowPanelObject(backs[i], content);
    }
}

void cGamePanel::ResetForLevel() {
    cBuilding::ClearSelection();
    hud.Reset();
    goals.SetMedalLimits();
    for (cGameObject* page : pages)
        if (cPanelPage* panelPage = AsPage(page))
            panelPage->ResetForLevel();
}

// Returns 0 when the building can be built, 1 when it is offered but too expensive, and 2 when it
// is not offered, has no known type, or there is no button or catalogue. Price is checked last, so
// 1 always means an offered building.
int32_t cGamePanel::CheckBuildAvailability(const cGameObject* button) const {
    const cBuildingManager* catalogue = cBuildingManager::Peek();
    if (!button || !catalogue)
        return 2;
    auto offered = catalogue->available.find(button->name);
    const cBuildingType* type = catalogue->FindType(button->name);
    if (offered == catalogue->available.end() || !offered->second || !type)
        return 2;
    return CanAffordToBuild(*type) ? 0 : 1;
}

bool cGamePanel::CanAffordToBuild(const cBuildingType& type) {
    return CanAfford(eResource::Materials, type.materials) && CanAfford(eResource::Workers, type.workers);
}

// Puts the box measured in Show through the line's present world transform, so the result follows
// the line. An empty box is returned as it is.
cBoundingBox cGamePanel::GetWorldBounds() const {
    cBoundingBox box = lineBounds;
    if (line && !box.IsEmpty())
        box.Transform(line->transform.world);
    return box;
}

// The "income_done" motion and animation are ended on both stopping and resuming.
void cGamePanel::SetStopped(bool on) {
    motions->StopMotion("income_done");
    animations->StopAnimation("income_done");
    stopped = on;
}

// Tells whether the level has to wait: a script's freeze, a stop, the options, the goals or a
// visible effect window. Update turns this into a time step of zero, and any new window that
// should hold the level belongs here.
bool cGamePanel::IsBusy() const {
    if (frozen || stopped)
        return true;
    if (inGameOptions && inGameOptions->properties.visible)
        return true;
    if (goals.windowOpen || (goals.window && goals.window->IsUp()))
        return true;
    const cGameWindow* effect = cGame::EffectWindow();
    return effect && effect->properties.visible;
}

bool cGamePanel::IsHiddenByScript(const cGameObject* object) const {
    // Handles are resolved afresh on each call instead of keeping pointers, so an object that has
    // since gone matches nothing.
    for (int32_t handle : hiddenByScript)
        if (object && FindObjectByHandle(handle) == object)
            return true;
    return false;
}

void cGamePanel::CancelPlacement() {
    placement.Cancel();
}

// Tests the page buttons against the pick ray itself, so pages can be changed even while the panel
// is not in its working state. A story that locks the input stops all of this first.
bool cGamePanel::HandleInput() {
    if (cQuestManager::IsStoryInputLocked())
        return true;
    if (LeftButtonPressed()) {
        for (size_t i = 0; i < pageButtons.size(); ++i) {
            cGameObject* button = pageButtons[i];
            if (!button->properties.visible || !button->HitTestVisual(button->GetLocalPickRay()))
                continue;
            // While working the press also reaches the button, which plays the same sound itself.
            if (state != kWorking && i < clickSounds.size() && clickSounds[i])
                cSoundPlayer::Instance()->Play(clickSounds[i].Get(), false, false);
            SelectPage(static_cast<int32_t>(i));
        }
    } else if (RightButtonPressed() && placement.mode != cPlacementControl::kNone) {
        CancelPlacement();
    }
    return state != kWorking;
}

void cGamePanel::OnPageButton(cGameObject* sender) {
    auto found = std::find(pageButtons.begin(), pageButtons.end(), sender);
    if (found == pageButtons.end())
        return;
    cBuilding::ClearSelection();
    SelectPage(static_cast<int32_t>(found - pageButtons.begin()));
}

cGameObject* cGamePanel::GetPage(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(pages.size()) ? pages[static_cast<size_t>(index)] : nullptr;
}

void cGamePanel::OnRoad(cGameObject*) {
    cBuilding::ClearSelection();
    placement.SetMode(nullptr, cPlacementControl::kRoad);
}

// Works as a switch: a second click leaves demolish mode, whereas the road button sets its mode
// again each time.
void cGamePanel::OnRemove(cGameObject*) {
    cBuilding::ClearSelection();
    if (placement.mode == cPlacementControl::kDemolish)
        placement.Cancel();
    else
        placement.SetMode(nullptr, cPlacementControl::kDemolish);
}

void cGamePanel::OnMenu(cGameObject*) {
    if (inGameOptions)
        inGameOptions->Show();
}

// A level shown after the panel has the higher order and would cover it, so the panel takes a new
// order from the manager. Nothing changes while the panel is already at or above the level.
void cGamePanel::KeepOverLevel() {
    const cGameLevel* level = cGameLevel::GetCurrent();
    if (level && level->showOrder > showOrder && cGameObjectManager::Exists())
        showOrder = cGameObjectManager::Instance()->TakeShowOrder();
}

void cGamePanel::Update(float dt) {
    float step = dt;
    // Only a working panel is held. In its other states the full time passes even when something
    // is busy, so opening and closing can run to their end.
    if (IsBusy() && state == kWorking) {
        // What the player works with while the level waits keeps its real time.
        if (inGameOptions && inGameOptions->properties.visible)
            inGameOptions->Update(dt);
        goals.Update(dt);
        if (goals.window && goals.window->properties.visible)
            goals.window->Update(dt);
        if (hoverHint)
            hoverHint->Update(dt);
        for (cGameObject* row : goals.panelRowObjects)
            row->Update(dt);
        // A change of money already happened: its floating figure drifts off rather than stand over the
        // waiting level until the player's first action.
        if (hud.floatingMoney && hud.floatingMoney->properties.visible)
            hud.floatingMoney->Update(dt);
        // With a frame of 0.016 the windows above have already moved on by 0.016, while everything
        // reached through the window's own update now gets 0.
        step = 0.0f;
    }
    cGameWindow::Update(step);
    // In the busy case the goals were already updated above and the step is 0, so this serves the
    // frames that were not held.
    if (step == dt)
        goals.Update(dt);
    hud.Update();
    // Checked after the hud's update, so a refresh it asks for takes effect in the same frame. The
    // open page is updated first, then all pages and their buttons.
    if (hud.needRefresh) {
        if (currentPage >= 0 && static_cast<size_t>(currentPage) < pages.size() &&
            AsPage(pages[static_cast<size_t>(currentPage)]))
            pages[static_cast<size_t>(currentPage)]->Update(-1.0f);
        RefreshPageButtons();
        hud.needRefresh = false;
    }
    // Pages 4 and 5 keep running while another page is open. They get the held step, so they too
    // stand still while the level waits.
    for (size_t index : {size_t{4}, size_t{5}})
        if (index < pages.size() && !pages[index]->properties.visible)
            pages[index]->Update(step);
    if (IsUp())
        KeepOverLevel();
}

void cGamePanel::Show() {
    motions->PlayMotion("start");
    animations->PlayAnimation("start");
    cGameWindow::Show();
    hud.StartIncomeCycle();
    placement.Reset();
    // The pages are reset before the first is chosen: choosing refreshes them all.
    ResetForLevel();
    SelectPage(0);
    if (cGameObject* bound = node->FindChild("line_bound"))
        lineBounds = bound->transform.GetWorldBounds();
    // Takes away the cover that a script's "hide_awards" may have put over the awards in the goals
    // window.
    goals.ShowBlank(false);
}

void cGamePanel::Hide() {
    cGameWindow::Hide();
    // What scripts hid returns when the panel closes, so their hiding lasts for one showing only.
    // The list is then emptied, or objects would be forced visible again at the next closing.
    for (int32_t handle : hiddenByScript)
        if (cGameObject* object = FindObjectByHandle(handle))
            ShowPanelObject(object, true);
    hiddenByScript.clear();
}

void cGamePanel::LuaPanelHide(cScriptCallback& call) {
    cGamePanel* panel = GetCurrent();
    if (!panel)
        return;
    const int count = call.GetArgCount();
    // Script arguments count from 1. Each is a path below the panel, and one that finds nothing is
    // skipped without affecting the others.
    for (int i = 1; i <= count; ++i) {
        std::string path;
        call.GetString(i, path);
        cGameObject* object = panel->node->FindChildByPath(path);
        if (!object)
            continue;
        object->SetVisible(false);
        object->SetJustShown(false);
        // Remembered so that Hide can show the object again and IsHiddenByScript can recognise it.
        panel->hiddenByScript.push_back(GetObjectHandle(object));
    }
}

void cGamePanel::LuaSetupColor(cScriptCallback& call) {
    cGamePanel* panel = GetCurrent();
    if (!panel)
        return;
    // The first colour is read for its log line only: nothing on the panel is drawn in it.
    sColor unused;
    // The second argument sets the warning colour and the third the normal one. Each text is read
    // separately, so a bad one leaves only its own colour unchanged.
    sColor* colours[3] = {&unused, &panel->warningColour, &panel->normalColour};
    for (int i = 0; i < 3; ++i) {
        std::string text;
        call.GetString(i + 1, text);
        ReadColour(text, *colours[i]);
    }
}

void cGamePanel::LuaSetFreeze(cScriptCallback& call) {
    bool on = false;
    call.GetBool(1, on);
    // The freeze lasts until a script lifts it or OnPlayerAction clears it.
    if (cGamePanel* panel = GetCurrent())
        panel->frozen = on;
}

void cGamePanel::LuaHideAwards(cScriptCallback&) {
    // The cover stays until the panel's next Show removes it.
    if (cGamePanel* panel = GetCurrent())
        panel->goals.ShowBlank(true);
}
