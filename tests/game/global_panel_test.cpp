// The global panel over the between-level screens: the income paid every 30 seconds while a profile is
// current, the counters and the time left to the wealth target, the income gain, the characters in their
// slots and the speech forms that wait for the panel.
#include "source/windows/global_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "source/text_manager.h"
#include "tests/game/game_fixtures.h"

namespace {

int g_increases = 0;
void Increased(cGameObject*) {
    ++g_increases;
}

class GlobalPanelTest : public game_fixtures::cGameTest {
protected:
    void SetUp() override {
        cGameTest::SetUp();
        if (HasFatalFailure())
            return;
        g_increases = 0;
        content.DeclareScene(
            "global_panel",
            "<object name=\"line\"><text name=\"income\"/><object name=\"money_icon\"><text name=\"money\"/>"
            "</object><text name=\"time\"/><text name=\"research_points\"/>"
            "<object name=\"dollar\"><text name=\"money\"/></object><object name=\"panel\">"
            "<object name=\"character_1\"><object name=\"dialog_helper\"/></object>"
            "<object name=\"character_2\"><object name=\"dialog_helper\"/></object>"
            "<object name=\"character_3\"><object name=\"dialog_helper\"/></object></object></object>");
        content.DeclareScene("characters", "<object name=\"mayor\"/><object name=\"diver\"/>"
                                           "<object name=\"pilot\"/><object name=\"cook\"/>");
        panel = new cGlobalPanel("global_panel", manager->GetCamera());
        panel->SetEventHandler("on_increase_income", StaticDelegate(&Increased));
        Frame();
    }
    std::string Text(const std::string& path) {
        return panel->node->FindChildByPath(path)->properties.GetProperty("text");
    }

    cGlobalPanel* panel = nullptr;
};

TEST_F(GlobalPanelTest, TheIncomeIsPaidOnceEachPeriodWhileAProfileIsCurrent) {
    // No profile: nothing moves, not even the timer.
    panel->Tick(31.0f);
    EXPECT_EQ(g_increases, 0);

    cGameState* state = Player();
    state->wealth = 1000;
    // Until the map has summed the player's income it is not known: the payment falling due waits for it.
    for (int i = 0; i < 400; ++i)
        panel->Tick(0.1f);
    EXPECT_EQ(g_increases, 0);
    EXPECT_EQ(state->incomeTimer, cGlobalPanel::kIncomePeriod);
    state->income = 250;
    state->incomeReckoned = true;
    panel->Tick(0.1f);
    EXPECT_EQ(state->wealth, 1250) << "paid as soon as the income is known";
    EXPECT_NEAR(state->incomeTimer, 0.1f, 0.01f);
    EXPECT_EQ(g_increases, 1);
    for (int i = 0; i < 300; ++i)
        panel->Tick(0.1f);
    EXPECT_EQ(state->wealth, 1500);
    EXPECT_NEAR(state->incomeTimer, 0.1f, 0.01f);
    EXPECT_EQ(g_increases, 2);
    panel->Tick(0.0f);
    EXPECT_EQ(Text("line/money_icon/money"), "1500");
    EXPECT_EQ(Text("line/income"), "250");

    // Held to the int range.
    state->wealth = std::numeric_limits<int32_t>::max() - 10;
    panel->Tick(30.0f);
    EXPECT_EQ(state->wealth, std::numeric_limits<int32_t>::max());
}

TEST_F(GlobalPanelTest, TheTimeLeftCountsToTheTarget) {
    cGameState* state = Player();
    state->income = 1000;
    state->wealth = 9970000;
    panel->Tick(0.0f);
    EXPECT_EQ(Text("line/time"), "0:15:00");
    state->income = 0;
    state->wealth = 0;
    panel->Tick(1.0f);
    EXPECT_EQ(Text("line/time"), "0:15:00") << "no income keeps the last text";
    // Past the target the time left is negative.
    state->income = 100;
    state->wealth = 10000500;
    panel->Tick(1.0f);
    EXPECT_EQ(Text("line/time"), "0:00:00");

    // Another player, new and without income: not the last player's time, but that none can be told yet.
    content.AddXml("panel_texts", "<group><item name=\"texts\"><group name=\"default\"><group name=\"default\">"
                                  "<phrase name=\"panel_time_none\" text=\"no income yet\"/>"
                                  "</group></group></item></group>");
    cTextManager::Instance()->LoadTexts(cResourceRef<cXmlResource>("panel_texts"));
    cGameState* newcomer = Player(u"bea");
    ASSERT_NE(newcomer, state);
    ASSERT_EQ(newcomer->income, 0);
    panel->Tick(1.0f);
    EXPECT_EQ(Text("line/time"), "no income yet");
    // Their own first income starts their own clock.
    newcomer->income = 1000;
    newcomer->wealth = 9970000;
    newcomer->incomeTimer = 0.0f;
    panel->Tick(0.0f);
    EXPECT_EQ(Text("line/time"), "0:15:00");

    const struct {
        float seconds;
        const char* text;
    } cases[] = {{3909.0f, "1:05:09"},
                 {59.5f, "0:00:59"},
                 {36000.0f, "10:00:00"},
                 {9.99f, "0:00:09"},
                 {-15.0f, "0:00:00"},
                 {std::numeric_limits<float>::quiet_NaN(), "0:00:00"},
                 {std::numeric_limits<float>::infinity(), "2147483647:59:59"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatTimeLeft(c.seconds), c.text) << c.seconds;
}

TEST_F(GlobalPanelTest, AnIncomeGainShowsOnlyWithinOneProfile) {
    cGameState* state = Player();
    state->income = 100;
    panel->Show();
    for (int i = 0; i < 4; ++i)
        Frame();
    ASSERT_EQ(panel->GetState(), cGameWindow::kWorking);
    Frame();
    EXPECT_EQ(Text("line/dollar/money"), "") << "the first state seen shows no gain";
    state->income = 175;
    panel->Tick(0.0f);
    Frame();
    EXPECT_EQ(Text("line/dollar/money"), "75");

    // Another profile with another income: no gain.
    cGameState* other = Player(u"bert");
    other->income = 900;
    panel->Tick(0.0f);
    Frame();
    EXPECT_EQ(Text("line/dollar/money"), "75");
}

TEST_F(GlobalPanelTest, CharactersTakeTheirSlotsAndFormsWaitForThePanel) {
    cGameState* state = Player();
    state->enabledCharacters = {"pilot", "mayor", "nobody", "cook"};
    panel->Show();
    auto character = [&](const char* name) {
        return panel->node->FindChildByPath(std::string("line/chars/") + name);
    };
    EXPECT_TRUE(character("pilot")->properties.visible);
    EXPECT_TRUE(character("mayor")->properties.visible);
    EXPECT_FALSE(character("diver")->properties.visible) << "not enabled";
    EXPECT_FALSE(character("cook")->properties.visible) << "fourth, with three slots";
    EXPECT_EQ(panel->GetCharacterSide("pilot"), "_r");
    EXPECT_EQ(panel->GetCharacterSide("cook"), "");
    EXPECT_EQ(panel->GetCharacterSide("diver"), "");

    // A form asked for while the panel appears shows once it works.
    cGameWindow* form = new cGameWindow("form", manager->GetCamera(), false);
    panel->ShowDialogHelper("mayor", form);
    EXPECT_FALSE(form->IsUp());
    for (int i = 0; i < 4 && panel->GetState() != cGameWindow::kWorking; ++i)
        Frame();
    ASSERT_EQ(panel->GetState(), cGameWindow::kWorking);
    EXPECT_TRUE(form->IsUp());
    EXPECT_FLOAT_EQ(form->transform.world.GetTranslation().z, -50.0f);
    EXPECT_TRUE(panel->pendingForms.empty());
}

} // namespace
