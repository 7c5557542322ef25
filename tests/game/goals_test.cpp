// The level's goals on the game panel: the medal by whole seconds of play time, the task rows of the panel
// and of the goals window as tasks are set and advanced, the counters' two forms, the rewards of the goals
// window and its close notice.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "source/windows/game_panel.h"
#include "tests/game/game_fixtures.h"

namespace {

// A task row: the back, the done marks, both counter forms, three stars and two icons.
const char kRow[] =
    "<button name=\"goal_back\"/><object name=\"goal_done_back\"/><object name=\"goal_done_check\"/>"
    "<text name=\"cur\"/><text name=\"need\"/><object name=\"slash\"/>"
    "<text name=\"long_cur\"/><text name=\"long_need\"/><object name=\"long_slash\"/>"
    "<object name=\"star_1\"/><object name=\"star_2\"/><object name=\"star_3\"/>"
    "<object name=\"hotel\"/><object name=\"money\"/>";

// Builds one task row of the goals window. The pieces of kRow sit under "goal_icon" and the
// description beside it, which is the layout that WindowRow and the "task_2/goal" lookup rely on.
std::string WindowTask(int i) {
    const std::string n = std::to_string(i);
    return "<object name=\"task_" + n + "\"><object name=\"goal_icon\">" + kRow +
           "</object><text name=\"goal\"/></object>";
}

class GoalsTest : public game_fixtures::cGameTest {
protected:
    void SetUp() override {
        cGameTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so the derived one has to
        // check for it before using what the base prepares.
        if (HasFatalFailure())
            return;
        MakeSound("goal_complete");
        // The three holders are empty here. PanelRow looks for the row's pieces under
        // "goal_N/goals/", so they come from the separate "goals" scene declared next.
        content.DeclareScene("interface", "<object name=\"goal_1\"/><object name=\"goal_2\"/>"
                                          "<object name=\"goal_3\"/><button name=\"goals\"/>");
        content.DeclareScene("goals", kRow);
        std::string window = "<object name=\"window_goal\"><button name=\"ok\"/><object name=\"blank\"/>";
        // Three rows, the same number as the panel's holders. The test with a fourth task depends
        // on there being no row left for it.
        for (int i = 1; i <= 3; ++i)
            window += WindowTask(i);
        for (const char* medal : {"gold", "silver", "bronze"})
            window += std::string("<text name=\"") + medal + "_time\"/>";
        // "common" has a reward but no time text, as it is the reward without a time limit.
        for (const char* medal : {"gold", "silver", "bronze", "common"})
            window += std::string("<text name=\"") + medal + "_money\"/><text name=\"" + medal + "_rp\"/>";
        content.DeclareScene("window_goals", window + "</object>");
        // The scenes are declared and the profile made before the panel, which is built from them.
        state = Player();
        panel = new cGamePanel();
        Frame();
        panel->Show();
        Frame();
    }

public:
    // The row helpers are public because a test takes their addresses as &GoalsTest::PanelRow.
    // Each TEST_F body belongs to a derived class, which may not form such a pointer to a
    // protected member.
    cGameObject* PanelRow(int i, const std::string& child) {
        return panel->node->FindChildByPath("goal_" + std::to_string(i) + "/goals/" + child);
    }
    cGameObject* WindowRow(int i, const std::string& child) {
        return panel->goals.window->node->FindChildByPath("window_goal/task_" + std::to_string(i) +
                                                          "/goal_icon/" + child);
    }
    // A missing object counts as not visible, so a false result means either hidden or absent.
    static bool Visible(cGameObject* object) { return object && object->properties.visible; }
    static std::string Text(cGameObject* object) {
        // The marker keeps a missing object apart from one whose text is empty.
        return object ? object->properties.GetProperty("text") : "(missing)";
    }

    cGameState* state = nullptr;
    cGamePanel* panel = nullptr;
};

TEST_F(GoalsTest, TheMedalComparesWholeSecondsOfPlayTime) {
    cGoals& goals = panel->goals;
    goals.goldTime = 120.0f;
    goals.silverTime = 180.0f;
    goals.bronzeTime = 240.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    const struct {
        float played;
        float gold;
        int rank;
    } cases[] = {
        {0.0f, 120.0f, 1},
        {120.9f, 120.0f, 1},
        {121.0f, 120.0f, 2},
        {180.5f, 120.0f, 2},
        {181.0f, 120.0f, 3},
        {240.9f, 120.0f, 3},
        {241.0f, 120.0f, 0},
        {1e9f, 120.0f, 0},
        // Damaged limits: nothing meets an undefined one, anything meets a huge one.
        {10.0f, nan, 2},
        {1e20f, huge, 1},
        {nan, 120.0f, 0},
    };
    // Only the gold limit changes between cases; silver stays at 180 and bronze at 240. Rank 1 is
    // gold, 2 silver, 3 bronze and 0 no medal. Fractions are dropped before comparing: 120.9 s
    // counts as 120 and still earns gold, while 121 s falls to silver.
    for (const auto& c : cases) {
        goals.goldTime = c.gold;
        state->levelTime = c.played;
        EXPECT_EQ(goals.GetMedalRank(), c.rank) << c.played << " s against gold " << c.gold;
    }
}

TEST_F(GoalsTest, RowsShowTheTasksInTheOrderTheyWereFirstTouched) {
    cGoals& goals = panel->goals;
    goals.SetMedalLimits();
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(Visible(panel->node->FindChild("goal_" + std::to_string(i)))) << i;

    // The arguments are the task's key, its icon, the amount needed, the number of stars and the
    // text id of its description. "coins" is touched first and so takes row 1.
    goals.SetTask("coins", "money", 150, 3, "task_coins");
    goals.ModifyTask("coins", 40);
    goals.SetTask("build", "hotel", 3, 1, "task_build");
    EXPECT_TRUE(Visible(panel->node->FindChild("goal_1")));
    EXPECT_TRUE(Visible(panel->node->FindChild("goal_2")));
    EXPECT_FALSE(Visible(panel->node->FindChild("goal_3")));

    // Need above 99: the long counters.
    EXPECT_TRUE(Visible(PanelRow(1, "money")));
    EXPECT_FALSE(Visible(PanelRow(1, "hotel")));
    EXPECT_TRUE(Visible(PanelRow(1, "long_cur")));
    EXPECT_EQ(Text(PanelRow(1, "long_cur")), "40");
    EXPECT_EQ(Text(PanelRow(1, "long_need")), "150");
    EXPECT_FALSE(Visible(PanelRow(1, "cur")));
    EXPECT_FALSE(Visible(PanelRow(1, "slash")));
    // The star objects are alternatives, one for each star count: a task with three stars shows
    // star_3 and not star_1 as well.
    EXPECT_TRUE(Visible(PanelRow(1, "star_3")));
    EXPECT_FALSE(Visible(PanelRow(1, "star_1")));
    // The short ones, in the window's row as well, with its description.
    for (cGameObject* cur : {PanelRow(2, "cur"), WindowRow(2, "cur")}) {
        EXPECT_TRUE(Visible(cur));
        EXPECT_EQ(Text(cur), "0");
    }
    EXPECT_FALSE(Visible(WindowRow(2, "long_cur")));
    EXPECT_EQ(panel->goals.window->node->FindChildByPath("window_goal/task_2/goal")
                  ->properties.GetProperty("text_id"),
              "task_build");

    // 3 of 3 completes the task, so its row changes from the plain back to the done marks.
    goals.ModifyTask("build", 3);
    // Pointers to the two row helpers let the same checks run on the panel's row and on the
    // window's.
    for (auto row : {&GoalsTest::PanelRow, &GoalsTest::WindowRow}) {
        EXPECT_FALSE(Visible((this->*row)(2, "goal_back")));
        EXPECT_TRUE(Visible((this->*row)(2, "goal_done_back")));
        EXPECT_TRUE(Visible((this->*row)(2, "goal_done_check")));
        EXPECT_FALSE(Visible((this->*row)(2, "cur"))) << "a done task shows no counter";
    }

    // A task without a counter, then a fourth task: it counts, but there is no row to fill.
    goals.SetTask("visit", "hotel", 0, 2, "task_visit");
    EXPECT_FALSE(Visible(PanelRow(3, "cur")));
    EXPECT_FALSE(Visible(PanelRow(3, "slash")));
    goals.SetTask("fourth", "hotel", 5, 1, "task_fourth");
    goals.ModifyTask("fourth", 2);
    // The order list takes every task, not only those with a row, so it holds four names over
    // three rows.
    EXPECT_EQ(goals.displayedTasks.size(), 4u);
    // Progress is kept in the player's state, so it advances even for a task that no row displays.
    EXPECT_EQ(state->tasks.at("fourth").current, 2);
    EXPECT_FALSE(goals.AllDone());
    // An amount of -1 finishes the task whatever its progress: "fourth" stood at 2 of 5. With
    // "build" already done, these three calls close the remaining tasks, including "visit", which
    // needs 0.
    goals.ModifyTask("fourth", -1);
    goals.ModifyTask("coins", 150);
    goals.ModifyTask("visit", 0);
    EXPECT_TRUE(goals.AllDone());

    // A new level hides the rows and starts the order afresh.
    goals.SetMedalLimits();
    EXPECT_FALSE(Visible(panel->node->FindChild("goal_1")));
    EXPECT_TRUE(goals.displayedTasks.empty());
}

TEST_F(GoalsTest, TheWindowShowsTheRewardsAndTellsOnceWhenItCloses) {
    cGoals& goals = panel->goals;
    goals.goldTime = 75.9f;
    goals.silverTime = 600.0f;
    goals.bronzeTime = 3600.0f;
    // The reward index runs from 1 for common through bronze and silver to 4 for gold, the reverse
    // of the medal rank, where 1 is gold. The loop below leaves index 0 alone.
    const int money[5] = {0, 100, 150, 200, 300};
    const int points[5] = {0, 1, 2, 3, 5};
    for (int i = 1; i <= 4; ++i) {
        panel->levelDesc.medalMoney[i] = money[i];
        panel->levelDesc.medalResearch[i] = points[i];
    }
    // Limits and rewards must be in place before this call, since the time and money texts are
    // expected straight after it, with the window not yet shown.
    goals.SetMedalLimits();
    cGameObject* window = goals.window;
    auto text = [&](const std::string& name) {
        return Text(window->node->FindChildByPath("window_goal/" + name));
    };
    // 75.9 s is cut to 75 whole seconds, giving 01:15 and not 01:16.
    EXPECT_EQ(text("gold_time"), "01:15");
    EXPECT_EQ(text("silver_time"), "10:00");
    EXPECT_FALSE(Visible(window->node->FindChildByPath("window_goal/bronze_time")))
        << "an hour hides the time";
    EXPECT_EQ(text("common_money"), "100");
    EXPECT_EQ(text("bronze_money"), "150");
    EXPECT_EQ(text("silver_money"), "200");
    EXPECT_EQ(text("gold_money"), "300");

    int closed = 0;
    // The delegate binds an object and a method, so the count goes through a small struct. It
    // stays in scope until the test ends, past the last frame that could call it.
    struct sCounter {
        int* count;
        void Closed(cGameObject*) { ++*count; }
    } counter{&closed};
    goals.ShowWindow(MemberDelegate(&counter, &sCounter::Closed));
    EXPECT_EQ(text("common_rp"), "1");
    EXPECT_EQ(text("gold_rp"), "5");
    EXPECT_TRUE(window->properties.visible);
    for (int i = 0; i < 6; ++i)
        Frame();
    // Being open for several frames must not count as closing.
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(goals.windowOpen);

    // The player's OK: the window goes, and the level is told once.
    window->node->FindChildByPath("window_goal/ok")->FireEvent("on_click");
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_FALSE(window->properties.visible);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(goals.windowOpen);

    // Opened again from the panel: no notice this time.
    panel->node->FindChild("goals")->FireEvent("on_click");
    EXPECT_TRUE(window->properties.visible);
    // Closing from code takes the place of the OK button here. The count stays at 1 because the
    // delegate given to ShowWindow served that one opening only.
    goals.CloseWindow();
    for (int i = 0; i < 8; ++i)
        Frame();
    EXPECT_EQ(closed, 1);
}

TEST(TimeText, MinutesAndSecondsTwoDigitsEach) {
    cGameObject object("time", nullptr);
    const struct {
        float seconds;
        const char* text;
    } cases[] = {{59.0f, "00:59"}, {600.0f, "10:00"}, {3599.9f, "59:59"},
                 {75.9f, "01:15"}, {-15.0f, "00:00"}, {std::numeric_limits<float>::quiet_NaN(), "00:00"}};
    // One object serves all the cases, so each pass also checks that it is still visible. Negative
    // and undefined times read 00:00 and do not hide it.
    for (const auto& c : cases) {
        SetTimeText(&object, c.seconds);
        EXPECT_EQ(object.properties.GetProperty("text"), c.text) << c.seconds;
        EXPECT_TRUE(object.properties.visible);
    }
    // 3600 s is the first whole second past 59:59, where the text is hidden instead of showing a
    // minute count of 60.
    SetTimeText(&object, 3600.0f);
    EXPECT_FALSE(object.properties.visible);
}

} // namespace
