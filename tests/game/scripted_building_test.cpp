// A scripted building on a running level, driven by a level script through "custom_command": its buttons
// with their check and click functions, the hint popups shared by scene, the refresh while selected, the
// scripted job with its callback, and a check function that changes the buttons while they are walked.
#include "game/scripted_building.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/building_manager.h"
#include "game/game_level.h"
#include "source/scene/object_handles.h"
#include "source/script/script_interface.h"
#include "source/windows/game_panel.h"
#include "source/windows/hint_popup.h"
#include "tests/game/level_fixtures.h"

namespace {


const char kScriptedIsleScript[] = R"(
function Initialize() end
function check_yes(b) mark('check_yes ' .. tostring(b == building)) return true end
function check_none(b) mark('check_none') end
function clicked(b) mark('clicked ' .. tostring(b == building)) end
function done(b) mark('done ' .. tostring(b == building)) end
function check_adds(b)
  mark('check_adds')
  custom_command(b, 'add_button', 'late', 'clicked', 'check_adds', 'tip')
  custom_command(b, 'remove_button', 'first')
  return true
end
)";

class ScriptedBuildingTest : public game_fixtures::cLevelTest {
protected:
    void SetUp() override {
        cLevelTest::SetUp();
        if (HasFatalFailure())
            return;
        content.DeclareScene("isle", "<object name=\"sea\"/><geometry name=\"field\"/>");
        content.DeclareScene("buildings", "<geometry name=\"statue\"><object name=\"parent\"/></geometry>");
        content.DeclareScene("tip", "<object name=\"icon\"/><object name=\"label\"/>");
        content.DeclareScene("other_tip", "<object name=\"icon\"/>");
        content.DeclareScene("job_bars", "<object name=\"bar\"/>");
        content.AddXml("building_config", "<building_config><building name=\"statue\" size=\"1, 1\"/>"
                                          "</building_config>");
        Write("isle.lua", kScriptedIsleScript);
    }

    // The running level with one scripted building that the script knows as "building".
    cScriptedBuilding* Begin() {
        Start();
        level = RunFromMap("isle");
        if (!level)
            return nullptr;
        Play(level);
        cScriptedBuilding* statue = new cScriptedBuilding("statue", level);
        Lua("building = " + std::to_string(GetObjectHandle(statue)));
        game_fixtures::Marks().clear();
        return statue;
    }
    void Lua(const std::string& text) {
        ASSERT_TRUE(level && level->script && level->script->GetInterface());
        EXPECT_TRUE(level->script->GetInterface()->RunChunk(text.c_str(), text.size())) << text;
    }
    int Count(const std::string& mark) const {
        int count = 0;
        for (const std::string& call : game_fixtures::Marks())
            count += call == mark;
        return count;
    }

    cGameLevel* level = nullptr;
};

TEST_F(ScriptedBuildingTest, ButtonsKeepTheFirstOfANameShareTheirPopupAndAskTheirChecks) {
    cScriptedBuilding* statue = Begin();
    ASSERT_NE(statue, nullptr);
    EXPECT_EQ(statue->state, cBuilding::kWorking);
    EXPECT_FALSE(statue->IsAvailable());
    Lua("custom_command(building, 'add_button', 'first', 'clicked', 'check_yes', 'tip')\n"
        "custom_command(building, 'add_button', 'first', 'done', 'check_none', 'other_tip')\n"
        "custom_command(building, 'add_button', 'second', 'clicked', 'check_none', 'tip')\n"
        "custom_command(building, 'add_button', 'third', 7, {}, 'tip')\n"
        "custom_command(building, 'no_such_method', 'x')\n"
        "custom_command(12345, 'add_button', 'lost', 'clicked', 'check_yes', 'tip')\n");
    ASSERT_EQ(statue->buttons.size(), 3u);
    EXPECT_EQ(statue->buttons[0].clickFunction, "clicked") << "the second call of a name is ignored";
    EXPECT_EQ(statue->buttons[0].hintScene, "tip");
    EXPECT_EQ(statue->buttons[2].clickFunction, "") << "a number is no function name";
    EXPECT_EQ(statue->hintPopups.size(), 1u);
    cHintPopup* popup = statue->buttons[0].hintPopup;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(statue->buttons[1].hintPopup, popup);
    EXPECT_FALSE(popup->flipEnabled);

    // Either button changes the one popup; unknown buttons and children change nothing.
    cGameObject* icon = popup->node->FindChild("icon");
    cGameObject* label = popup->node->FindChild("label");
    ASSERT_TRUE(icon && label);
    icon->SetVisible(true);
    Lua("custom_command(building, 'hint_icon', 'second', 'icon', false)\n"
        "custom_command(building, 'hint_icon', 'nobody', 'label', false)\n"
        "custom_command(building, 'hint_icon', 'first', 'nothing', false)\n"
        "custom_command(building, 'hint_update', 'first', 'label', 'caption', 'hello')\n");
    EXPECT_FALSE(icon->properties.visible);
    EXPECT_TRUE(label->properties.visible);
    EXPECT_EQ(label->properties.GetProperty("caption"), "hello");
    EXPECT_TRUE(game_fixtures::Marks().empty()) << "no check runs while the building is not selected";

    // A click selects it and refreshes at once; a check that returns nothing leaves its button disabled.
    statue->Select();
    statue->ShowOwnedActions();
    EXPECT_EQ(statue->refreshCount, 1);
    EXPECT_EQ(game_fixtures::Marks(), (std::vector<std::string>{"check_yes true", "check_none"}));
    EXPECT_TRUE(statue->buttons[0].visible && statue->buttons[0].enabled);
    EXPECT_TRUE(statue->buttons[1].visible);
    EXPECT_FALSE(statue->buttons[1].enabled);
    EXPECT_FALSE(statue->buttons[2].enabled) << "no check function";

    // The timer starts at 0: the first frame refreshes, then one every 2.0 s while selected.
    Step(0.25f);
    EXPECT_EQ(statue->refreshCount, 2);
    for (int i = 0; i < 8; ++i)
        Step(0.25f);
    EXPECT_EQ(statue->refreshCount, 2) << "2.0 s is not below zero yet";
    Step(0.25f);
    EXPECT_EQ(statue->refreshCount, 3);
    cBuilding::ClearSelection();
    for (int i = 0; i < 20; ++i)
        Step(0.25f);
    EXPECT_EQ(statue->refreshCount, 3);

    // A click on the button passes the building and lets the level run.
    game_fixtures::Marks().clear();
    panel->frozen = true;
    cGameObject second("second", nullptr), stranger("stranger", nullptr);
    statue->clickAction->Invoke(&stranger);
    EXPECT_TRUE(panel->frozen);
    statue->clickAction->Invoke(&second);
    EXPECT_FALSE(panel->frozen);
    EXPECT_EQ(game_fixtures::Marks(), (std::vector<std::string>{"clicked true"}));

    // Removing a button of the selected building refreshes at once; its popup stays.
    statue->Select();
    const int32_t before = statue->refreshCount;
    Lua("custom_command(building, 'remove_button', 'first')");
    EXPECT_EQ(statue->refreshCount, before + 1);
    EXPECT_EQ(statue->FindButton("first"), -1);
    EXPECT_EQ(statue->hintPopups.size(), 1u);
}

TEST_F(ScriptedBuildingTest, AScriptedJobEndsWithItsCallbackAndFaultyJobsCannotHoldTheBuilding) {
    cScriptedBuilding* statue = Begin();
    ASSERT_NE(statue, nullptr);
    state->workers = 2;

    // A missing bar scene starts nothing but replaces the callback.
    statue->Select();
    Lua("custom_command(building, 'run_job', 'no_such_bars', 0, 1.0, 'other')");
    EXPECT_EQ(statue->progress, nullptr);
    EXPECT_EQ(statue->jobCallback, "other");
    EXPECT_EQ(cBuilding::GetSelected(), statue);

    // A 0-worker job runs from the next frame and calls back when its bar ends.
    Lua("custom_command(building, 'run_job', 'job_bars', 0, 1.0, 'done')");
    ASSERT_NE(statue->progress, nullptr);
    EXPECT_EQ(cBuilding::GetSelected(), nullptr);
    for (int i = 0; i < 12 && statue->progress; ++i)
        Step(0.25f);
    EXPECT_EQ(statue->progress, nullptr);
    EXPECT_EQ(game_fixtures::Marks(), (std::vector<std::string>{"done true"}));
    // The callback stays: a completed sale ends in state 1 and calls it again.
    statue->StartSelling();
    for (int i = 0; i < 40 && statue->state != cBuilding::kWorking; ++i)
        Step(0.25f);
    EXPECT_EQ(statue->state, cBuilding::kWorking);
    EXPECT_EQ(Count("done true"), 2);

    // More workers than the level has are held to its total; a time without end ends at once.
    game_fixtures::Marks().clear();
    Lua("custom_command(building, 'run_job', 'job_bars', 50, 1/0, 'done')");
    EXPECT_EQ(statue->workersNeeded, 2);
    statue->workersArrived = 2;
    for (int i = 0; i < 4 && statue->progress; ++i)
        Step(0.25f);
    EXPECT_EQ(statue->progress, nullptr);
    EXPECT_EQ(game_fixtures::Marks(), (std::vector<std::string>{"done true"}));
}

TEST_F(ScriptedBuildingTest, ACheckThatChangesTheButtonsDuringARefreshIsSafe) {
    cScriptedBuilding* statue = Begin();
    ASSERT_NE(statue, nullptr);
    Lua("custom_command(building, 'add_button', 'first', 'clicked', 'check_adds', 'tip')\n"
        "custom_command(building, 'add_button', 'keep', 'clicked', 'check_yes', 'tip')\n");
    statue->Select();
    statue->ShowOwnedActions();
    EXPECT_EQ(statue->refreshCount, 1) << "the refresh asked from inside is refused";
    EXPECT_EQ(game_fixtures::Marks(), (std::vector<std::string>{"check_adds", "check_yes true"}));
    ASSERT_EQ(statue->buttons.size(), 2u);
    EXPECT_EQ(statue->buttons[0].name, "keep");
    EXPECT_TRUE(statue->buttons[0].enabled);
    EXPECT_EQ(statue->buttons[1].name, "late");
    statue->RefreshActions();
    EXPECT_EQ(statue->refreshCount, 2);
    EXPECT_EQ(statue->buttons.size(), 2u);
    EXPECT_EQ(Count("check_adds"), 2);
}

// The hints stand under the panel's hint manager, which outlives the building: each building takes its own
// with it, and the manager, which may be showing one, no longer offers it. Three buildings in turn, as three
// runs of a level with one, leave no popup behind.
TEST_F(ScriptedBuildingTest, TheHintPopupsGoWithTheBuilding) {
    cScriptedBuilding* statue = Begin();
    ASSERT_NE(statue, nullptr);
    ASSERT_NE(panel->hoverHint, nullptr);
    // Every popup there is, and those the hint manager holds.
    auto popups = [] {
        size_t count = 0;
        cHintPopup::ForEach([&count](const cHintPopup&) { ++count; });
        return count;
    };
    auto held = [this] {
        size_t count = 0;
        for (cGameObject* child : panel->hoverHint->GetChildren())
            count += dynamic_cast<cHintPopup*>(child) != nullptr;
        return count;
    };
    cGameObject* target = new cGameObject("first", manager->GetCamera());
    delete statue;
    Step(0.25f);
    const size_t before = popups(), heldBefore = held();
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        statue = new cScriptedBuilding("statue", level);
        Lua("building = " + std::to_string(GetObjectHandle(statue)));
        Lua("custom_command(building, 'add_button', 'first', 'clicked', 'check_yes', 'tip')\n"
            "custom_command(building, 'add_button', 'second', 'clicked', 'check_yes', 'other_tip')");
        ASSERT_EQ(held(), heldBefore + 2);
        cHintPopup* shown = statue->buttons[0].hintPopup;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetParent(), panel->hoverHint);
        panel->hoverHint->SetEntryPopup(target, shown);
        panel->hoverHint->ShowFor(target, true);
        ASSERT_EQ(panel->hoverHint->shownPopup, shown);

        // The building goes at the end of a frame, its popups in the next.
        statue->DeleteLater();
        Step(0.25f);
        Step(0.25f);
        EXPECT_EQ(held(), heldBefore);
        EXPECT_EQ(popups(), before);
        EXPECT_EQ(panel->hoverHint->shownPopup, nullptr);
        for (const cHoverHint::sEntry& entry : panel->hoverHint->GetEntries())
            EXPECT_EQ(entry.popup, nullptr);
        // Let go of and rested on again, the target shows nothing.
        panel->hoverHint->ShowFor(target, false);
        panel->hoverHint->ShowFor(target, true);
        EXPECT_EQ(panel->hoverHint->shownPopup, nullptr);
        panel->hoverHint->ShowFor(target, false);
    }
    delete target;
}

} // namespace
