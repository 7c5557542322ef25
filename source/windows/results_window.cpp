/*
 * Plays a level's results as a staged reveal and lets OK close the window only at its end. The
 * constructor builds the scene and hangs each amount under its line; Show, which needs levelDesc
 * filled beforehand, writes the texts and starts the first clip. From then on stage carries the
 * control: Update raises it as clips end, HandleInput can jump it to 6, and OnOk does nothing
 * until it is 6.
 */
#include "source/windows/results_window.h"

#include <string>
#include <utility>

#include "game/game_state.h"
#include "source/scene/object_motions.h"
#include "source/scene/scene_resource.h"
#include "source/string_utils.h"
#include "source/windows/game_panel.h"

namespace {

// The first object of that name in the subtree, depth first.
cGameObject* FindDescendant(cGameObject* root, const std::string& name) {
    // A child is tested before its own subtree, but that subtree comes before the next sibling, so
    // a deep match can win over a later direct child. The root itself is not tested.
    for (cGameObject* child : root->GetChildren()) {
        if (child->name == name)
            return child;
        if (cGameObject* found = FindDescendant(child, name))
            return found;
    }
    return nullptr;
}

void SetText(cGameObject* root, const std::string& path, const std::string& text) {
    if (cGameObject* object = root->node->FindChildByPath(path))
        object->properties.SetProperty("text", text);
}

} // namespace

cResultsWindow::cResultsWindow(const std::string& name, cGameObject* parent)
    : cModalWindow(name, parent, false) {
    cResourceRef<cSceneResource> scene("level_done");
    CreateChildren(scene ? scene->GetRoot() : nullptr);
    BindEvent("window_results/ok", "on_click", MemberDelegate(this, &cResultsWindow::OnOk));
    SetSortRecursive(50);
    cGameObject* results = node->FindChild("window_results");
    if (!results)
        return;
    UpdateTransformsFrom(this);
    const struct {
        const char* object;
        const char* line;
    } moves[] = {{"time", "line_4"},  {"rp", "line_3"},        {"rp_sum", "line_5"},
                 {"money", "line_1"}, {"money_sum", "line_5"}, {"bonus", "line_2"}};
    for (const auto& move : moves) {
        cGameObject* line = results->node->FindChild(move.line);
        cGameObject* object = FindDescendant(this, move.object);
        // Show writes to paths such as "line_4/time", which hold only once the objects hang under
        // these lines. An object already in place is left alone, and a missing line or object is
        // skipped.
        if (line && object && object->GetParent() != line)
            object->node->SetParent(line, true);
    }
}

cResultsWindow::~cResultsWindow() = default;

void cResultsWindow::Play(const std::string& clip) {
    motions->PlayMotion(clip);
    animations->PlayAnimation(clip);
}

bool cResultsWindow::Playing(const std::string& clip) const {
    // Play hands the same name to both players, so a clip counts as running until both have
    // finished with it.
    return motions->IsNamedMotionPlaying(clip) || animations->IsAnimationPlaying(clip);
}

void cResultsWindow::Show() {
    cModalWindow::Show();
    // Without a current panel the medal is None, which shows the "done" picture.
    const eMedal medal = cGamePanel::GetCurrent() ? cGamePanel::GetCurrent()->goals.GetMedal() : eMedal::None;
    const int32_t result = CompletedResult(medal);
    if (cGameObject* results = node->FindChild("window_results")) {
        const std::pair<const char*, eMedal> pictures[] = {{"done", eMedal::None},
                                                           {"gold", eMedal::Gold},
                                                           {"silver", eMedal::Silver},
                                                           {"bronze", eMedal::Bronze}};
        for (const auto& picture : pictures)
            if (cGameObject* object = results->node->FindChild(picture.first))
                object->SetVisible(picture.second == medal);
        // The income line shows entry 1 and the bonus is what the reached result pays beyond it.
        // With 1000 in entry 1 and 1500 for the result, the lines read 1000, +500 and the sum
        // 1500; result 1 itself gives +0.
        const int32_t money = levelDesc.medalMoney[result];
        const int32_t none = levelDesc.medalMoney[1];
        const int32_t points = levelDesc.medalResearch[result];
        const cGameState* state = cGameState::GetCurrent();
        SetTimeText(results->node->FindChildByPath("line_4/time"), state ? state->levelTime : 0.0f);
        SetText(results, "line_1/money", IntToString(none));
        // In 64 bits: the values come from content files.
        SetText(results, "line_2/bonus", "+" + std::to_string(static_cast<int64_t>(money) - none));
        SetText(results, "line_3/rp", IntToString(points));
        SetText(results, "line_5/money_sum", IntToString(money));
        SetText(results, "line_5/rp_sum", IntToString(points));
    }
    // Back to 0 so that a window shown a second time reveals its lines again.
    stage = 0;
    Play("start");
}

void cResultsWindow::Update(float dt) {
    cModalWindow::Update(dt);
    if (stage == 0) {
        // The first line waits for the window to reach its working state, not for the "start" clip
        // by name.
        if (state == kWorking) {
            Play("show_1");
            stage = 1;
        }
    } else if (stage >= 1 && stage <= 5) {
        // At most one step is taken per update. At stage 2, once "show_2" has ended, "show_3"
        // starts and stage becomes 3; at stage 5 "show_all" starts and stage becomes 6, which
        // neither branch handles, so the reveal rests there.
        if (!Playing("show_" + std::to_string(stage))) {
            Play(stage == 5 ? std::string("show_all") : "show_" + std::to_string(stage + 1));
            ++stage;
        }
    }
}

bool cResultsWindow::HandleInput() {
    if (state != kWorking)
        return true;
    if (LeftButtonPressed() && stage < 6) {
        Play("show_all");
        // Without this Update would see the current line's clip end and start the next one over
        // "show_all".
        stage = 6;
        // The same click would reach OK on its release and close the window unseen.
        return true;
    }
    return false;
}

void cResultsWindow::OnOk(cGameObject*) {
    if (stage != 6)
        return;
    // Raised before Hide, so its handlers run before this window begins to hide.
    FireEvent("on_close");
    Hide();
}
