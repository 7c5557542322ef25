// The results window of a completed level: the lines and the medal it shows, its staged reveal through the
// scene's clips, and the click that skips the reveal without closing the window.
#include "source/windows/results_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "source/windows/game_panel.h"
#include "tests/game/game_fixtures.h"
#include "tests/support/scripted_input.h"

namespace {

using window_fixtures::cInputProbe;

// The close handler is a plain function with no fixture to write to, so its count sits at file
// level. SetUp zeroes it, or closes from one test would carry over into the next.
int g_closes = 0;
void Closed(cGameObject*) {
    ++g_closes;
}

class ResultsWindowTest : public game_fixtures::cGameTest {
protected:
    void SetUp() override {
        cGameTest::SetUp();
        // A fatal assertion in the base set-up ends just that function; without this check the
        // lines below would run on a half-made game.
        if (HasFatalFailure())
            return;
        g_closes = 0;
        input.reset(new test::cScriptedInput());
        ASSERT_TRUE(input->ok);
        // The figures sit loose in the scene, as the artist left them; the window puts them on their lines.
        std::string lines = "<object name=\"window_results\"><button name=\"ok\"/>";
        for (const char* medal : {"gold", "silver", "bronze", "done"})
            lines += std::string("<object name=\"") + medal + "\"/>";
        for (int i = 1; i <= 5; ++i)
            lines += "<object name=\"line_" + std::to_string(i) + "\"/>";
        lines += "</object>";
        for (const char* figure : {"time", "rp", "rp_sum", "money", "money_sum", "bonus"})
            lines += std::string("<text name=\"") + figure + "\"/>";
        content.DeclareScene("level_done", lines);
        state = Player();
        panel = new cGamePanel();
        // Upper limits in seconds, best medal first: 10 earns gold, 150.5 misses gold but earns
        // silver, and 301 is past bronze and earns nothing.
        panel->goals.goldTime = 100.0f;
        panel->goals.silverTime = 200.0f;
        panel->goals.bronzeTime = 300.0f;
        results = new cResultsWindow("level_complete", manager->GetCamera());
        results->SetEventHandler("on_close", StaticDelegate(&Closed));
        Frame();
        window_fixtures::cWindowTest::GiveClips(results, {{"start", 0.5f, false},
                                                          {"show_1", 0.5f, false},
                                                          {"show_2", 0.5f, false},
                                                          {"show_3", 0.5f, false},
                                                          {"show_4", 0.5f, false},
                                                          {"show_5", 0.5f, false},
                                                          {"show_all", 0.5f, false}});
        // The "levels_desc" and level document values of a location.
        const int money[5] = {0, 100, 150, 200, 300};
        // Entry 0 is not copied, as the loop starts at 1. Entry 1 is the prize without a medal and
        // entry 3 the one for silver, so silver pays 100 plus a bonus of 200 - 100 = 100.
        const int points[5] = {0, 1, 2, 3, 5};
        for (int i = 1; i <= 4; ++i) {
            results->levelDesc.medalMoney[i] = money[i];
            results->levelDesc.medalResearch[i] = points[i];
        }
    }
    void TearDown() override {
        input.reset();
        cGameTest::TearDown();
    }

    // The path goes through the window's line, so a figure still loose in the scene reads as
    // "(missing)", which can't be confused with a figure whose text is empty.
    std::string Text(const std::string& line) {
        cGameObject* object = results->node->FindChildByPath("window_results/" + line);
        return object ? object->properties.GetProperty("text") : "(missing)";
    }
    // Joins the names of the visible signs, so one comparison also catches an extra one: gold and
    // silver together would read "goldsilver".
    std::string VisibleMedals() {
        std::string shown;
        for (const char* medal : {"gold", "silver", "bronze", "done"})
            if (results->node->FindChildByPath(std::string("window_results/") + medal)->properties.visible)
                shown += medal;
        return shown;
    }
    // Fires the button's event directly, past the mouse and the window's input handling, so a test
    // can press OK at a stage of its choice.
    void Ok() { results->node->FindChildByPath("window_results/ok")->FireEvent("on_click"); }

    std::unique_ptr<test::cScriptedInput> input;
    cGameState* state = nullptr;
    cGamePanel* panel = nullptr;
    cResultsWindow* results = nullptr;
};

TEST_F(ResultsWindowTest, ASilverLevelShowsItsLinesAndRevealsThemInStages) {
    state->levelTime = 150.5f;
    results->Show();
    EXPECT_EQ(VisibleMedals(), "silver");
    EXPECT_EQ(Text("line_1/money"), "100");
    EXPECT_EQ(Text("line_2/bonus"), "+100");
    EXPECT_EQ(Text("line_3/rp"), "3");
    EXPECT_EQ(Text("line_4/time"), "02:30");
    EXPECT_EQ(Text("line_5/money_sum"), "200");
    EXPECT_EQ(Text("line_5/rp_sum"), "3");

    // Each stage waits for its clip; OK does nothing before the end.
    int lastStage = results->stage;
    std::vector<int> stages;
    // The cap of 40 frames ends a reveal that gets stuck; the stage list then comes out short and
    // the test fails instead of hanging.
    for (int frame = 0; frame < 40 && results->stage < 6; ++frame) {
        Frame();
        if (results->stage != lastStage)
            stages.push_back(lastStage = results->stage);
        if (results->stage < 6) {
            Ok();
            EXPECT_EQ(g_closes, 0) << "stage " << results->stage;
        }
    }
    // The list takes a stage when it changes, so a skipped or repeated one would show here.
    EXPECT_EQ(stages, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    Ok();
    EXPECT_EQ(g_closes, 1);
    EXPECT_EQ(results->GetState(), cGameWindow::kDisappearing);
}

TEST_F(ResultsWindowTest, NoMedalShowsTheDoneSignAndNoBonus) {
    state->levelTime = 301.0f;
    // These two prizes lie 4000000000 apart, more than a 32-bit int holds, so a bonus worked out
    // from them would overflow. Without a medal the sum must be 2000000000 + 0.
    results->levelDesc.medalMoney[1] = 2000000000;
    results->levelDesc.medalMoney[4] = -2000000000;
    results->Show();
    EXPECT_EQ(VisibleMedals(), "done");
    EXPECT_EQ(Text("line_2/bonus"), "+0");
    EXPECT_EQ(Text("line_3/rp"), "1");
    EXPECT_EQ(Text("line_5/money_sum"), "2000000000");
}

TEST_F(ResultsWindowTest, AClickSkipsTheRevealAndOnlyASecondOneCloses) {
    cInputProbe* probe = new cInputProbe("probe", results->node->FindChild("window_results"));
    state->levelTime = 10.0f;
    results->Show();
    EXPECT_EQ(VisibleMedals(), "gold");
    for (int frame = 0; frame < 8 && results->stage == 0; ++frame)
        Frame();
    ASSERT_EQ(results->stage, 1);
    EXPECT_FALSE(results->HandleInput()) << "without a click the buttons take the input";
    // The probe may have had input in earlier frames, so later checks compare with this count and
    // not with zero.
    const int before = probe->inputs;
    input->Button(0, true);
    manager->ProcessInput();
    EXPECT_EQ(results->stage, 6);
    EXPECT_EQ(probe->inputs, before) << "the skipping click reaches no button";
    // The button has to come up before the next press can count as a new click.
    input->Button(0, false);
    manager->ProcessInput();
    EXPECT_EQ(g_closes, 0);
    // The next click reaches the window's buttons.
    input->Button(0, true);
    manager->ProcessInput();
    EXPECT_GT(probe->inputs, before);
    Ok();
    EXPECT_EQ(g_closes, 1);
}

} // namespace
