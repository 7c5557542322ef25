// The pause window of a level: restart at once, the map and the main menu only after a Yes (in their own
// order of raising and hiding), its own options window with the system-cursor box showing the setting.
#include "source/windows/in_game_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/config.h"
#include "source/scene/camera_object.h"
#include "source/windows/options_menu.h"
#include "tests/source/windows/menu_fixtures.h"

namespace {

using menu_fixtures::Heard;
using menu_fixtures::Strings;
using menu_fixtures::g_events;

// Drives a level's pause window through its buttons and checks what it tells the game and in which
// state it is left. Handlers bound to its events write a line into a shared list, naming the
// event, its sender and whether the window was still up or already going, so one string comparison
// covers the order of raising and hiding. Buttons that leave the level first put up a yes/no
// question, which the tests answer with No and then Yes. The options window is a separate window
// reached through the pause window, and its own main menu button ends in the same event.
const char* const kRestart = "restart";
const char* const kMap = "map";
const char* const kMainMenu = "main menu";
const char* const kCursorBox = "cursor box";

// Each test starts with the pause window fully open and the three events bound to recording
// handlers.
class InGameOptionsTest : public menu_fixtures::cMenuTest {
protected:
    void SetUp() override {
        cMenuTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so without this
        // check the window would be built on a half-made fixture.
        if (HasFatalFailure())
            return;
        // Both scenes are declared before the window is constructed, since it loads its own scene
        // and also brings the options window with it.
        content.DeclareScene("in_game_options",
                             "<object name=\"window_options\"><object name=\"restart\"/><object name=\"map\"/>"
                             "<object name=\"to_main_menu\"/><object name=\"options\"/><object name=\"close\"/>"
                             "</object>");
        content.DeclareScene("options", "<object name=\"window_options\"><object name=\"systemcursor\"/>"
                                        "<object name=\"to_main_menu\"/><object name=\"close\"/></object>");
        window = new cInGameOptions("in_game_options", nullptr);
        // The recorded lines tell how this window stood when a handler ran, so it is set before
        // any event can fire.
        menu_fixtures::g_watched = window;
        // The address of the name is the template argument, which gives each event its own plain
        // function and its own word in the recorded line.
        window->SetEventHandler("on_restart", StaticDelegate(&Heard<&kRestart>));
        window->SetEventHandler("on_map", StaticDelegate(&Heard<&kMap>));
        window->SetEventHandler("on_main_menu", StaticDelegate(&Heard<&kMainMenu>));
        Frame();
        window->Show();
        Frame();
        // Clicks and state checks in the tests count on an open window, so a failure here stops
        // the test before they run.
        ASSERT_EQ(window->GetState(), cGameWindow::kWorking);
    }
    cInGameOptions* window = nullptr;
};

TEST_F(InGameOptionsTest, ItHangsBelowTheCameraWithItsOwnOptionsWindow) {
    EXPECT_EQ(window->GetParent(), manager->GetCamera());
    ASSERT_NE(window->options, nullptr);
    // Both windows hang below the camera as siblings; the options are not a child of the pause
    // window.
    EXPECT_EQ(window->options->GetParent(), manager->GetCamera()) << "posted on its own";
    EXPECT_EQ(window->mapButton, window->node->FindChildByPath("window_options/map"));
    EXPECT_EQ(window->toMainMenuButton, window->node->FindChildByPath("window_options/to_main_menu"));

    Click(window, "window_options/options");
    EXPECT_TRUE(window->options->IsUp());
    EXPECT_TRUE(manager->IsTopModal(window->options));
    EXPECT_TRUE(window->IsUp()) << "stays shown below the options";
    Click(window, "window_options/close");
    EXPECT_EQ(window->GetState(), cGameWindow::kDisappearing);
    // Opening the options and closing the window are handled inside it and raise none of the bound
    // events.
    EXPECT_TRUE(g_events.empty());
}

TEST_F(InGameOptionsTest, RestartRaisesAtOnceWithTheButtonAndCloses) {
    Click(window, "window_options/restart");
    // The sender is the button itself, while the map and main menu events come from the window.
    // "Window up" shows the event is raised before the window starts to hide.
    EXPECT_EQ(g_events, Strings{"restart from restart, window up"});
    EXPECT_EQ(window->GetState(), cGameWindow::kDisappearing);
    // An empty box name means that no question was put up.
    EXPECT_EQ(Asked().box, "");
}

// Each button is tried with No first, which must leave everything as it was, and then with Yes on
// the same window. The two events differ in order: the map is raised before the window hides, the
// main menu after hiding has begun.
TEST_F(InGameOptionsTest, MapAndMainMenuAskFirstAndNoLeavesTheWindowOpen) {
    struct sCase {
        const char* button;
        Strings heard;
    } cases[] = {
        // The map is told while the window is up; the main menu once it goes.
        {"window_options/map", {"map from in_game_options, window up"}},
        {"window_options/to_main_menu", {"main menu from in_game_options, window going"}},
    };
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.button);
        // The list still holds the event of the previous case, which would spoil the exact
        // comparison below.
        g_events.clear();
        Click(window, c.button);
        menu_fixtures::sAsked asked = Asked();
        EXPECT_EQ(asked.box, "yes/no");
        EXPECT_EQ(asked.title, "Sure?");
        EXPECT_EQ(asked.message, "All is lost");
        No();
        EXPECT_TRUE(g_events.empty());
        EXPECT_EQ(window->GetState(), cGameWindow::kWorking);

        Click(window, c.button);
        Yes();
        EXPECT_EQ(g_events, c.heard);
        EXPECT_EQ(window->GetState(), cGameWindow::kDisappearing);
        // Three frames let the window finish disappearing; then it is shown again, so the next
        // case also finds it in kWorking.
        for (int frame = 0; frame < 3; ++frame)
            Frame();
        window->Show();
        Frame();
    }
}

// The options opened from the pause window have a "Main menu" button of their own: it leaves the level as
// the pause window's does, after the same question, and the options go with the pause window.
TEST_F(InGameOptionsTest, TheOptionsMainMenuLeavesTheLevelAfterTheSameQuestion) {
    Click(window, "window_options/options");
    ASSERT_TRUE(window->options->IsUp());
    Click(window->options, "window_options/to_main_menu");
    EXPECT_EQ(Asked().box, "yes/no") << "the button is not dead";
    EXPECT_EQ(Asked().message, "All is lost");
    No();
    EXPECT_TRUE(g_events.empty());
    EXPECT_TRUE(window->options->IsUp()) << "a No leaves the player in the options";

    Click(window->options, "window_options/to_main_menu");
    Yes();
    // Although the click was in the options, the sender is the pause window, so the game hears the
    // same event whichever button was used.
    EXPECT_EQ(g_events, Strings{"main menu from in_game_options, window going"});
    EXPECT_FALSE(window->options->IsUp());
    EXPECT_FALSE(window->IsUp());
}

TEST_F(InGameOptionsTest, TheSystemCursorBoxShowsTheSettingAndTakesTheBoundHandler) {
    cGameObject* box = window->options->node->FindChildByPath("window_options/systemcursor");
    ASSERT_NE(box, nullptr);
    // Bound through the pause window, although the box belongs to the options window.
    window->BindSystemCursorHandler(StaticDelegate(&Heard<&kCursorBox>));
    box->FireEvent("on_click");
    EXPECT_EQ(g_events, Strings{"cursor box from systemcursor, window up"});

    // Both values are tried, so a box that merely keeps its initial state cannot pass.
    for (const char* setting : {"true", "false"}) {
        cConfig::Instance()->SetValue("system_cursor", setting);
        // The box is compared right after a new Show, with no frame between, so showing the pause
        // window must itself carry the setting over to the box.
        window->Hide();
        Frame();
        Frame();
        window->Show();
        EXPECT_EQ(box->properties.GetProperty("checked"), setting);
    }
}

} // namespace
