// The main menu: its buttons found by their paths, the first show waiting for the logos and asking for a
// player when there is none, the greeting that follows the current player, the start animation before
// "on_game", the console and its debug word, the quit question, and the game's main-menu screen changing
// through the effect window.
#include "source/windows/main_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/window.h"
#include "source/config.h"
#include "source/scene/camera_object.h"
#include "source/scene/editbox_object.h"
#include "source/windows/options_menu.h"
#include "source/windows/profile_menu.h"
#include "tests/source/windows/menu_fixtures.h"

namespace {

using menu_fixtures::Heard;
using menu_fixtures::Strings;
using menu_fixtures::g_events;

// The handlers below take the address of these words as a template argument, so they need static
// storage and cannot be locals of a test. Each word opens the recorded line: "on_game" raised by
// the menu is kept as "game from Main Menu".
const char* const kGame = "game";
const char* const kOptions = "options";
const char* const kHighScore = "high score";
using menu_fixtures::kHelp;
const char* const kProfile = "profile";
const char* const kChangeProfile = "change profile";

// Bound to the script function "mark" in the last test. Its first argument goes into the same
// record as the window events, so mark('main') adds "main" and one list shows both kinds of calls
// in order.
void Mark(cScriptCallback& call) {
    std::string what;
    g_events.push_back(call.GetString(1, what));
}

// The greeting and the profile button sit in the innermost of two "text_parent" objects; the buttons on
// the menu's back panel.
const char* const kMenuScene = "<object name=\"text_parent\"><object name=\"text_parent\">"
                               "<object name=\"text_profile_welcome\"/><object name=\"text_profile_select\"/>"
                               "</object></object>"
                               "<object name=\"main_menu_back\"><object name=\"start\"/><object name=\"options\"/>"
                               "<object name=\"high_score\"/><object name=\"help\"/><object name=\"quit\"/>"
                               "</object>";

class MainMenuTest : public menu_fixtures::cMenuTest {
protected:
    void SetUp() override {
        cMenuTest::SetUp();
        // A fatal assertion in the base only leaves the base's SetUp, so without this return the
        // scenes would be declared on a half-built fixture.
        if (HasFatalFailure())
            return;
        content.DeclareScene("mainmenu", kMenuScene);
        content.DeclareScene("options", "<object name=\"window_options\"/>");
        // Left out, the menu comes up with a null profileWindow, which the derived fixture below
        // relies on. The virtual call reaches the override because gtest runs SetUp once the
        // fixture is fully constructed.
        if (WithProfileWindow())
            content.DeclareScene("profile_menu", "<object name=\"window_users\"/>");
    }
    virtual bool WithProfileWindow() const { return true; }
    // Makes either the plain menu or the game's own screen. The handlers are attached before the
    // first frame, so an event raised in that frame is recorded too; after it the menu hangs under
    // the camera. The tests keep the raw pointer and do not delete it.
    template <class Menu = cGameMainMenu> Menu* Make() {
        Menu* made = new Menu();
        made->SetEventHandler("on_game", StaticDelegate(&Heard<&kGame>));
        made->SetEventHandler("on_options", StaticDelegate(&Heard<&kOptions>));
        made->SetEventHandler("on_high_score", StaticDelegate(&Heard<&kHighScore>));
        made->SetEventHandler("on_help", StaticDelegate(&Heard<&kHelp>));
        made->SetEventHandler("on_profile", StaticDelegate(&Heard<&kProfile>));
        made->SetEventHandler("on_change_profile", StaticDelegate(&Heard<&kChangeProfile>));
        Frame();
        EXPECT_EQ(made->GetParent(), manager->GetCamera());
        return made;
    }
    // Shown, then frames until it works.
    void ShowAndWork(cGameMainMenu* menu) {
        menu->Show();
        // The limit of 40 frames turns a menu that never gets to work into a failed assertion
        // instead of an endless loop.
        for (int frame = 0; frame < 40 && menu->GetState() != cGameWindow::kWorking; ++frame)
            Frame();
        // A fatal assertion leaves only this helper; the calling test still runs on after the
        // failure.
        ASSERT_EQ(menu->GetState(), cGameWindow::kWorking);
    }
    // The key goes down in a frame of its own and comes up in the next.
    void Press(uint8_t key) {
        input->Key(key, true);
        Frame();
        input->Key(key, false);
        // The release gets its own frame, so two calls in a row are two separate presses, as the
        // console test needs to show and hide with F1.
        Frame();
    }
    static std::string Greeting(cGameMainMenu* menu) {
        return ChildText(menu, "text_parent/text_parent/text_profile_welcome");
    }
};

TEST_F(MainMenuTest, TheButtonsAreFoundOnTheBackPanelAndInTheInnermostTextParent) {
    // With a player present no name box comes up before the buttons are clicked.
    Player();
    cGameMainMenu* menu = Make();
    ShowAndWork(menu);
    ASSERT_NE(menu->optionsWindow, nullptr);
    ASSERT_NE(menu->profileWindow, nullptr);
    EXPECT_EQ(menu->welcomeText, menu->node->FindChildByPath("text_parent/text_parent/text_profile_welcome"));

    Click(menu, "main_menu_back/options");
    EXPECT_TRUE(menu->optionsWindow->IsUp());
    EXPECT_EQ(manager->GetCamera()->GetChildren().back(), menu->optionsWindow) << "moved over its siblings";
    // Their "Main menu" button, at the main menu, closes them.
    menu->optionsWindow->FireEvent("back_to_mmenu");
    EXPECT_FALSE(menu->optionsWindow->IsUp());
    Click(menu, "text_parent/text_parent/text_profile_select");
    EXPECT_TRUE(menu->profileWindow->IsUp());
    EXPECT_EQ(manager->GetCamera()->GetChildren().back(), menu->profileWindow);
    Click(menu, "main_menu_back/high_score");
    Click(menu, "main_menu_back/help");
    // The first entry comes from no click: the menu took up the current player before the first
    // button was pressed. The other four follow the order of the clicks.
    EXPECT_EQ(g_events, (Strings{"change profile from Main Menu", "options from Main Menu",
                                 "profile from Main Menu", "high score from Main Menu", "help from Main Menu"}));
}

TEST_F(MainMenuTest, TheFirstShowWaitsForTheLogosThenAsksForAPlayerAndGreetsHim) {
    cGameMainMenu* menu = Make();
    // Set by hand in place of the running logos, and before the show, because the first show is
    // the one that waits.
    menu->properties.SetProperty("logo_end", "false");
    ShowAndWork(menu);
    // The menu already works here and still stays disabled: its state and its enabled flag are
    // separate, and further frames alone do not end the wait.
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_FALSE(menu->properties.enabled) << "disabled until the logos have ended";
    EXPECT_EQ(Asked().box, "");

    menu->properties.SetProperty("logo_end", "true");
    Frame();
    EXPECT_TRUE(menu->properties.enabled);
    menu_fixtures::sAsked asked = Asked();
    EXPECT_EQ(asked.box, "edit");
    EXPECT_EQ(asked.title, "New player");
    EXPECT_EQ(asked.message, "Your name?");
    EXPECT_EQ(asked.text, "");

    AnswerName("ann");
    EXPECT_EQ(Names(), Strings{"ann"});
    EXPECT_EQ(CurrentName(), "ann");
    // The profile is current as soon as the name is answered; the greeting is looked at only after
    // another frame.
    Frame();
    EXPECT_EQ(Greeting(menu), "Hello, ann!");
    EXPECT_EQ(g_events, Strings{"change profile from Main Menu"});

    // Later shows ask nothing and leave the menu enabled.
    menu->Hide();
    Frame();
    Frame();
    ShowAndWork(menu);
    EXPECT_TRUE(menu->properties.enabled);
    EXPECT_EQ(Asked().box, "");
}

TEST_F(MainMenuTest, TheNameQuestionCannotBeLeftWithoutAPlayerButByQuitting) {
    cGameMainMenu* menu = Make();
    ShowAndWork(menu);
    Frame();
    ASSERT_EQ(Asked().box, "edit");
    // Cancelling swaps the name box for the quit question, and No brings the name box back, so the
    // two questions go round until one is answered with a name or with Yes.
    CancelName();
    menu_fixtures::sAsked asked = Asked();
    EXPECT_EQ(asked.box, "yes/no");
    EXPECT_EQ(asked.title, "Leave");
    EXPECT_EQ(asked.message, "Quit?");
    No();
    EXPECT_EQ(Asked().box, "edit");
    CancelName();
    // Two cancels and one No have gone by: none of them quits by itself.
    EXPECT_FALSE(Quitting());
    Yes();
    EXPECT_TRUE(Quitting());
}

TEST_F(MainMenuTest, ANameThatExistsBecomesTheCurrentPlayer) {
    Player(u"ann");
    Player(u"bob");
    // Both players stay in the list but neither is current, and that is enough for the menu to ask
    // for a name.
    cProfileManager::Instance()->SetCurrent(nullptr);
    cGameMainMenu* menu = Make();
    ShowAndWork(menu);
    Frame();
    AnswerName("ann");
    // Still two names: the answer selected the existing "ann" and added no second one.
    EXPECT_EQ(Names(), (Strings{"ann", "bob"}));
    EXPECT_EQ(CurrentName(), "ann");
}

TEST_F(MainMenuTest, ANameTheProfilesRefuseIsAskedForAgain) {
    cGameMainMenu* menu = Make();
    ShowAndWork(menu);
    Frame();
    // The capture spans just the refused answer, so the log searched below holds nothing from
    // making or showing the menu.
    testing::internal::CaptureStderr();
    // Longer than any file system takes as the player's file name.
    AnswerName(std::string(200, 'x'));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("could not be created"), std::string::npos) << log;
    // The refused name leaves no entry behind, and the same question stands again.
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(Asked().box, "edit");
}

TEST_F(MainMenuTest, WithAPlayerAtTheFirstShowNoNameIsAsked) {
    Player();
    cGameMainMenu* menu = Make();
    ShowAndWork(menu);
    Frame();
    EXPECT_EQ(Asked().box, "");
    EXPECT_TRUE(menu->properties.enabled);
}

// Only the tests declared on this class run without the profile window; those of the base fixture
// are not repeated for it.
class MainMenuWithoutProfilesTest : public MainMenuTest {
protected:
    bool WithProfileWindow() const override { return false; }
};

TEST_F(MainMenuWithoutProfilesTest, WithoutTheProfileWindowNoNameIsAskedAndTheButtonOpensNothing) {
    cGameMainMenu* menu = Make();
    EXPECT_EQ(menu->profileWindow, nullptr);
    ShowAndWork(menu);
    Frame();
    EXPECT_EQ(Asked().box, "");
    // There is no player here either, yet the menu does not stay disabled waiting for a name that
    // cannot be asked for.
    EXPECT_TRUE(menu->properties.enabled);
    Click(menu, "text_parent/text_parent/text_profile_select");
    // The button still raises its event with no window to open, and no "change profile" appears
    // since no player was ever current.
    EXPECT_EQ(g_events, Strings{"profile from Main Menu"});
}

TEST_F(MainMenuTest, TheGreetingFollowsTheCurrentPlayerByName) {
    Player(u"ann");
    cGameMainMenu* menu = Make();
    ShowAndWork(menu);
    EXPECT_EQ(Greeting(menu), "Hello, ann!");
    Player(u"bob");
    Frame();
    EXPECT_EQ(Greeting(menu), "Hello, bob!");
    // The same name again raises nothing; no player shows the bare greeting.
    cProfileManager::Instance()->SelectProfile(u"bob");
    // Gives a repeated selection of "bob" a frame to show up as an event before the player is
    // taken away.
    Frame();
    cProfileManager::Instance()->SetCurrent(nullptr);
    Frame();
    EXPECT_EQ(Greeting(menu), "Hello, !");
    // One entry for "ann" and one for "bob": losing the player changes the greeting but raises
    // nothing.
    EXPECT_EQ(g_events, (Strings{"change profile from Main Menu", "change profile from Main Menu"}));
}

TEST_F(MainMenuTest, StartPlaysGameStartOnceAndRaisesOnGameWhenItHasEnded) {
    Player();
    cGameMainMenu* menu = Make();
    GiveClips(menu, {{"game_start", 1.0f, false}});
    ShowAndWork(menu);
    // Drops the "change profile" entry recorded while the menu came up, so that only the start
    // button's events count.
    g_events.clear();
    Click(menu, "main_menu_back/start");
    // The menu is disabled while the clip plays and enabled again once "on_game" has been raised.
    EXPECT_FALSE(menu->properties.enabled);
    EXPECT_TRUE(menu->motions->IsNamedMotionPlaying("game_start"));
    Frame(0.5f);
    Click(menu, "main_menu_back/start");
    Frame(0.25f);
    EXPECT_TRUE(g_events.empty()) << "the second click did not start the clip again";
    Frame(0.5f);
    Frame(0.1f);
    // The frames since the first click add up to 1.35 s, past the 1 s clip. Had the second click
    // at 0.5 s started the clip again, only 0.85 s of it would have played and nothing would be
    // recorded yet.
    EXPECT_EQ(g_events, Strings{"game from Main Menu"});
    EXPECT_TRUE(menu->properties.enabled);
    Frame();
    EXPECT_EQ(g_events.size(), 1u);
}

TEST_F(MainMenuTest, F1TogglesTheConsoleAndTheDebugWordSwitchesTheCheatsOn) {
    Player();
    cConfig::Instance()->SetValue(cGameMainMenu::kDebugWordKey, "");
    cGameMainMenu* menu = Make();
    EXPECT_EQ(menu->debugWord, u"pumbleko") << "the default word";
    ShowAndWork(menu);
    cGameObject* console = menu->console;
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->GetParent(), menu);
    EXPECT_FALSE(console->properties.visible);

    // The typed text has to end with the word: "xpumbleko" passes, while "pumble" is cut short and
    // "pumblekoo" has a letter too many at its end.
    struct sCase {
        const char* typed;
        bool cheats;
    } cases[] = {{"pumble", false}, {"pumblekoo", false}, {"", false}, {"xpumbleko", true}, {"pumbleko", true}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // Mode, title and text are put back for each case; the last two cases both switch the
        // cheats on, and without this the second would pass on what the first left.
        cProfileManager::Instance()->SetDebugMode(false);
        cWin32Application::Instance()->SetTitle("zt");
        console->properties.SetProperty("text", "left over");
        Press(cGameMainMenu::kConsoleKey);
        EXPECT_TRUE(console->properties.visible);
        EXPECT_EQ(console->properties.GetProperty("text"), "");
        // Set only after F1, because opening the console empties its text.
        console->properties.SetProperty("text", c.typed);
        testing::internal::CaptureStderr();
        console->FireEvent("on_enter");
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(console->properties.visible);
        EXPECT_EQ(cProfileManager::Instance()->GetDebugMode(), c.cheats);
        EXPECT_EQ(platform::GetWindowTitle(cWin32Application::Instance()->GetWindow()),
                  c.cheats ? "Cheat mode" : "zt");
        // An empty string is found at position 0 of any log, so the search would fail for the case
        // that types nothing.
        if (*c.typed) {
            EXPECT_EQ(log.find(c.typed), std::string::npos) << "the typed word is not logged";
        }
    }
    // F1 twice: shown and hidden again.
    Press(cGameMainMenu::kConsoleKey);
    Press(cGameMainMenu::kConsoleKey);
    EXPECT_FALSE(console->properties.visible);
}

TEST_F(MainMenuTest, TheDebugWordComesFromTheSettings) {
    // Written before the menu is made, which has its word by the time Make returns.
    cConfig::Instance()->SetValue(cGameMainMenu::kDebugWordKey, "letmein");
    cGameMainMenu* menu = Make();
    EXPECT_EQ(menu->debugWord, u"letmein");
    menu->console->properties.SetProperty("text", "pumbleko");
    menu->console->FireEvent("on_enter");
    // A word from the settings replaces the default one instead of being accepted beside it. It is
    // tried first, while the debug mode is still off.
    EXPECT_FALSE(cProfileManager::Instance()->GetDebugMode());
    menu->console->properties.SetProperty("text", "letmein");
    menu->console->FireEvent("on_enter");
    EXPECT_TRUE(cProfileManager::Instance()->GetDebugMode());
}

TEST_F(MainMenuTest, QuitAsksFirstAndYesQuits) {
    Player();
    cGameMainMenu* menu = Make();
    ShowAndWork(menu);
    Click(menu, "main_menu_back/quit");
    EXPECT_EQ(Asked().box, "yes/no");
    No();
    EXPECT_FALSE(Quitting());
    // After No the menu still takes clicks and asks again.
    Click(menu, "main_menu_back/quit");
    Yes();
    EXPECT_TRUE(Quitting());
}

TEST_F(MainMenuTest, TheScreenLeavesThroughTheEffectWindowAndRunsTheMainScript) {
    Player();
    Write("main.lua", "function main() mark('main') end");
    Mount();
    // The name has to be known to the script server before main() runs and calls it.
    cScriptServer::Instance()->RegisterFunction("mark", MakeStaticScriptDelegate(&Mark));
    std::unique_ptr<cGame> game(new cGame());
    game->mainScript.SetByName("main");
    cGameWindow* effect = game->effectWindow;
    // The effect needs 1 s to appear, which gives the frames below a stretch in which the menu
    // must wait.
    GiveClips(effect, {{"appear", 1.0f, false}});
    cMainMenuScreen* menu = Make<cMainMenuScreen>();
    ShowAndWork(menu);
    g_events.clear();

    menu->Hide();
    EXPECT_EQ(effect->GetState(), cGameWindow::kAppearing) << "disappearing shows the effect window";
    Frame(0.5f);
    EXPECT_EQ(menu->GetState(), cGameWindow::kDisappearing) << "waits while the effect appears";
    EXPECT_TRUE(g_events.empty());
    // The effect window is walked before the menu: it works by the time the menu looks at it.
    Frame(0.75f);
    // At 0.5 + 0.75 = 1.25 s the effect's clip is over. In this one frame the menu closes, the
    // effect starts to leave and the main script runs.
    EXPECT_EQ(menu->GetState(), cGameWindow::kClosed);
    EXPECT_EQ(effect->GetState(), cGameWindow::kDisappearing);
    EXPECT_EQ(g_events, Strings{"main"});
    for (int frame = 0; frame < 4; ++frame)
        Frame();

    // Back to the menu: transparent while the effect appears, then opaque with the effect gone.
    game->backToMenu = true;
    effect->Show();
    menu->Show();
    Frame(0.25f);
    EXPECT_EQ(menu->GetState(), cGameWindow::kAppearing);
    // Fully transparent and not partly faded, although the effect is a quarter through its clip.
    EXPECT_EQ(menu->transform.colour.a, 0.0f);
    // Brings the effect to 1.25 s, again past its 1 s clip.
    Frame(1.0f);
    EXPECT_EQ(menu->GetState(), cGameWindow::kWorking);
    EXPECT_EQ(menu->transform.colour.a, 1.0f);
    EXPECT_EQ(effect->GetState(), cGameWindow::kDisappearing);
    game.reset();
}

} // namespace
