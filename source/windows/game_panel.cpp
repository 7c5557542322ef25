#include "source/windows/game_panel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/building_manager.h"
#include "game/game_state.h"
#include "game/map_object.h"
#include "source/dsound/sound_player.h"
#include "source/input_manager.h"
#include "source/log.h"
#include "source/math_utils.h"
#include "source/scene/scene_resource.h"
#include "source/string_utils.h"
#include "source/windows/building_page.h"
#include "source/windows/in_game_options.h"

namespace {

std::atomic<cGamePanel*> g_gamePanel{nullptr};


} // namespace

void cGameHud::ShowFloatingText(int32_t amount, bool quiet) {
    if (amount != 0 && !quiet) {
        floatingText = amount > 0 ? "+" + IntToString(amount) : IntToString(amount);
        floatingFont = amount > 0 ? "39" : "40";
    }
    if (cGameState* state = cGameState::GetCurrent())
        state->money = AddHeld(state->money, amount);
    needRefresh = true;
}

void cGameHud::SetWorkersText(int32_t, int32_t) {}

void cGameHud::SetMaterialsText(int32_t) {}

void SetTimeText(cGameObject* object, float seconds) {
    if (!object)
        return;
    if (seconds >= 3600.0f) {
        object->SetVisible(false);
        object->properties.justShown = false;
        return;
    }
    // Checked before the conversion: a negative or undefined time would make a negative or unbounded int.
    if (!(seconds > 0.0f))
        seconds = 0.0f;
    object->SetVisible(true);
    const int minutes = static_cast<int>(seconds / 60.0f);
    const int rest = static_cast<int>(seconds - static_cast<float>(minutes) * 60.0f);
    auto two = [](int value) {
        return value < 10 ? "0" + IntToString(value) : IntToString(value);
    };
    object->properties.SetProperty("text", two(minutes) + ":" + two(rest));
}

namespace {

void Show(cGameObject* object, bool on) {
    if (object)
        object->SetVisible(on);
}

void SetText(cGameObject* object, const std::string& property, const std::string& text) {
    if (object)
        object->properties.SetProperty(property, text);
}

cGameObject* Child(cGameObject* root, const std::string& path) {
    return root ? root->node->FindChildByPath(path) : nullptr;
}

} // namespace

cGoals::cGoals() : completeSound("goal_complete") {}

void cGoals::Init(cGamePanel* owner) {
    panel = owner;
    for (const char* rowName : {"goal_1", "goal_2", "goal_3"})
        if (cGameObject* rowObject = owner->node->FindChild(rowName))
            AddPanelRow(rowObject);
    window = new cModalWindow("goals", owner, false);
    cResourceRef<cSceneResource> scene("window_goals");
    if (!scene)
        return;
    owner->BindEvent("goals", "on_click",
                     MemberDelegate(this, static_cast<void (cGoals::*)(cGameObject*)>(&cGoals::ShowWindow)));
    window->CreateChildren(scene->GetRoot());
    window->BindEvent("window_goal/ok", "on_click", MemberDelegate(this, &cGoals::OnOk));
    for (const char* task : {"window_goal/task_1", "window_goal/task_2", "window_goal/task_3"}) {
        sTaskRow row;
        cGameObject* root = Child(window, task);
        BindRow(row, Child(root, "goal_icon"));
        row.root = root;
        row.text = Child(root, "goal");
        windowRows.push_back(row);
    }
}

void cGoals::AddPanelRow(cGameObject* rowObject) {
    panelRowObjects.push_back(rowObject);
    cGameObject* goals = new cGameObject("goals", rowObject);
    cResourceRef<cSceneResource> scene("goals");
    if (scene)
        goals->CreateChildren(scene->GetRoot());
    if (cGameObject* back = goals->node->FindChild("goal_back"))
        back->SetEventHandler("on_click", MemberDelegate(this, static_cast<void (cGoals::*)(cGameObject*)>(
                                                                   &cGoals::ShowWindow)));
    sTaskRow row;
    BindRow(row, goals);
    row.root = rowObject;
    panelRows.push_back(row);
}

void cGoals::BindRow(sTaskRow& row, cGameObject* root) {
    row.root = root;
    if (!root)
        return;
    struct sNamed {
        const char* name;
        cGameObject** field;
    };
    const sNamed named[] = {{"goal_back", &row.back},
                            {"goal_done_back", &row.doneBack},
                            {"goal_done_check", &row.doneCheck},
                            {"need", &row.need},
                            {"long_need", &row.longNeed},
                            {"cur", &row.current},
                            {"long_cur", &row.longCurrent},
                            {"slash", &row.slash},
                            {"long_slash", &row.longSlash},
                            {"star_1", &row.stars[0]},
                            {"star_2", &row.stars[1]},
                            {"star_3", &row.stars[2]}};
    for (cGameObject* child : root->GetChildren()) {
        bool isNamed = false;
        for (const sNamed& entry : named)
            if (child->name == entry.name) {
                if (!*entry.field)
                    *entry.field = child;
                isNamed = true;
            }
        if (!isNamed)
            row.icons.push_back(child);
    }
}

void cGoals::FillTaskRow(sTaskRow& row, const sTask& task) {
    Show(row.root, true);
    for (cGameObject* icon : row.icons)
        icon->SetVisible(icon->name == task.text);
    Show(row.back, !task.done);
    Show(row.doneBack, task.done);
    Show(row.doneCheck, task.done);
    SetText(row.text, "text_id", task.description);
    const uint32_t need = static_cast<uint32_t>(task.need);
    const bool longForm = need > 99;
    cGameObject* current = longForm ? row.longCurrent : row.current;
    cGameObject* needText = longForm ? row.longNeed : row.need;
    cGameObject* slash = longForm ? row.longSlash : row.slash;
    if (longForm ? row.current : row.longCurrent) {
        Show(longForm ? row.current : row.longCurrent, false);
        Show(longForm ? row.need : row.longNeed, false);
        Show(longForm ? row.slash : row.longSlash, false);
    }
    if (current) {
        const bool counted = need != 0 && !task.done;
        for (cGameObject* part : {current, needText, slash})
            Show(part, true);
        for (cGameObject* part : {current, needText, slash})
            Show(part, counted);
        SetText(current, "text", std::to_string(static_cast<uint32_t>(task.current)));
        SetText(needText, "text", std::to_string(need));
    }
    for (int i = 0; i < 3; ++i)
        Show(row.stars[i], task.kind == i + 1);
}

void cGoals::Display(const std::string& name, const sTask& task) {
    auto at = std::find(displayedTasks.begin(), displayedTasks.end(), name);
    const size_t index = static_cast<size_t>(at - displayedTasks.begin());
    if (at == displayedTasks.end())
        displayedTasks.push_back(name);
    // Three rows of each kind: a later task counts for the level but has no row.
    if (index < panelRows.size())
        FillTaskRow(panelRows[index], task);
    if (index < windowRows.size())
        FillTaskRow(windowRows[index], task);
}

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

void cGoals::ModifyTask(const std::string& name, int32_t value) {
    cGameState* state = cGameState::GetCurrent();
    if (!state)
        return;
    sTask& task = state->tasks[name];
    if (task.done)
        return;
    task.current = value;
    task.done = static_cast<uint32_t>(value) >= static_cast<uint32_t>(task.need);
    if (task.done && completeSound)
        cSoundPlayer::Instance()->Play(completeSound.Get(), false, false);
    Display(name, task);
}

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
    for (int result = 1; result <= 4; ++result)
        SetText(Child(window, money[result - 1]), "text", IntToString(panel->levelDesc.medalMoney[result]));
}

int32_t cGoals::GetMedalRank() const {
    const cGameState* state = cGameState::GetCurrent();
    const float played = state ? state->levelTime : 0.0f;
    // Whole seconds compared as floats: converting a damaged (huge or undefined) limit to an integer would be
    // undefined. An undefined limit is met by no time.
    const float t = std::trunc(played);
    if (t <= std::trunc(goldTime))
        return 1;
    if (t <= std::trunc(silverTime))
        return 2;
    if (t <= std::trunc(bronzeTime))
        return 3;
    return 0;
}

void cGoals::ShowWindow(cGameObject*) {
    if (panel) {
        const char* points[] = {"window_goal/common_rp", "window_goal/bronze_rp", "window_goal/silver_rp",
                                "window_goal/gold_rp"};
        for (int result = 1; result <= 4; ++result)
            SetText(Child(window, points[result - 1]), "text",
                    IntToString(panel->levelDesc.medalResearch[result]));
    }
    if (window)
        window->Show();
}

void cGoals::ShowWindow(const tObjectHandler& onClosed) {
    ShowWindow(static_cast<cGameObject*>(nullptr));
    closedCallback = onClosed;
    windowOpen = true;
}

void cGoals::CloseWindow() {
    if (window && window->IsUp())
        window->Hide();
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

cGamePanel::cGamePanel() : cGameWindow("game_panel", nullptr, false) {
    keepWorking = true;
    cResourceRef<cSceneResource> scene("interface");
    CreateChildren(scene ? scene->GetRoot() : nullptr);
    inGameOptions = new cInGameOptions("in_game_options", this);
    // Pages, placement and the building action page.
    node->FindNumberedChildren(pages, "page_", 0);
    node->FindNumberedChildren(pageButtons, "button_", 0);
    node->FindNumberedChildren(backs, "back_", 0);
    buildingButtons.Build(this);
    placement.Setup(this);
    BindEvent("remove", "on_click", MemberDelegate(this, &cGamePanel::OnRemove));
    if (node->FindChild("road"))
        BindEvent("road", "on_click", MemberDelegate(this, &cGamePanel::OnRoad));
    goals.Init(this);
    PostAttachToCamera();
    g_gamePanel.store(this, std::memory_order_release);
}

cGamePanel::~cGamePanel() {
    cGamePanel* self = this;
    g_gamePanel.compare_exchange_strong(self, nullptr);
}

void cGamePanel::Update(float dt) {
    cGameWindow::Update(dt);
    goals.Update(dt);
    // Pages, placement and the building action page: the counters changed, so what can be built did too.
    if (hud.needRefresh) {
        hud.needRefresh = false;
        if (cGameObject* page = GetPage(currentPage))
            page->Update(-1.0f);
        RefreshPageButtons();
    }
}

cGamePanel* cGamePanel::GetCurrent() {
    return g_gamePanel.load(std::memory_order_acquire);
}

// ---- Pages, placement and the building action page ----

void cGamePanel::Show() {
    cGameWindow::Show();
    SelectPage(0);
    placement.Reset();
    cBuilding::ClearSelection();
    RefreshPageButtons();
}

bool cGamePanel::HandleInput() {
    const cInputManager* input = cInputManager::Peek();
    if (input && placement.mode != cPlacementControl::kNone) {
        const sInputState& mouse = input->GetState(kSlotMouse);
        if (mouse.current[1] != 0 && mouse.previous[1] == 0)
            placement.Cancel();
    }
    return cGameWindow::HandleInput();
}

cGameObject* cGamePanel::GetPage(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(pages.size()) ? pages[static_cast<size_t>(index)] : nullptr;
}

void cGamePanel::SelectPage(int32_t index) {
    cGameObject* page = GetPage(index);
    if (!page) {
        ZT_LOG(1, "The game panel has no page %d to show (%d pages)", index, static_cast<int32_t>(pages.size()));
        return;
    }
    currentPage = index;
    for (cGameObject* other : pages)
        if (other != page)
            other->SetVisible(false);
    page->SetVisible(true);
    page->Update(-1.0f);
    RefreshPageButtons();
}

namespace {

bool PageHasContent(cGameObject* page) {
    if (cBuildingPage* buildingPage = dynamic_cast<cBuildingPage*>(page)) {
        buildingPage->Refresh();
        return buildingPage->hasContent;
    }
    return page != nullptr;
}

} // namespace

void cGamePanel::RefreshPageButtons() {
    for (size_t i = 0; i < pageButtons.size(); ++i) {
        // A page or back the interface lacks leaves that button alone.
        const bool content = PageHasContent(GetPage(static_cast<int32_t>(i)));
        pageButtons[i]->SetVisible(content);
        if (i < backs.size())
            backs[i]->SetVisible(content);
    }
}

int32_t cGamePanel::CheckBuildAvailability(const cGameObject* button) const {
    const cBuildingManager* catalogue = cBuildingManager::Peek();
    if (!button || !catalogue || !catalogue->IsAvailable(button->name))
        return 2;
    const cBuildingType* type = catalogue->FindType(button->name);
    const cGameState* state = cGameState::GetCurrent();
    if (!type || !state)
        return 2;
    return type->materials > state->materials || type->workers > state->workers ? 1 : 0;
}

void cGamePanel::OnRemove(cGameObject*) {
    cBuilding::ClearSelection();
    placement.SetMode(nullptr, cPlacementControl::kDemolish);
}

void cGamePanel::OnRoad(cGameObject*) {
    cBuilding::ClearSelection();
    placement.SetMode(nullptr, cPlacementControl::kRoad);
}
