// The dialog window played step by step: spoken lines move on at a click once their character has come in
// or after ten seconds, commands run back to back, "wait" and "wait_click" hold for the awaited animation
// or sound (and a click), unknown commands are skipped, the last line starts the hiding, the on-close
// function runs once and only while its script exists, and under a modal box the dialog stands still
// until it is on its way out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/dsound/sound_manager.h"
#include "source/dsound/sound_player.h"
#include "source/windows/dialog_window.h"
#include "tests/source/windows/story_fixtures.h"
#include "tests/support/recording_visual.h"

namespace {

using namespace story_fixtures;

class DialogWindowTest : public cStoryTest {
protected:
    // Opens the dialog from the script and runs the frame in which it reaches the working state.
    cDialogWindow* Open(cScriptInterface* script, const std::string& dialog) {
        Run(script, "show_dialog('" + dialog + "', 'closed')");
        const std::vector<cGameWindow*>& open = cDialogManager::Instance()->GetOpenWindows();
        auto* window = open.empty() ? nullptr : dynamic_cast<cDialogWindow*>(open.back());
        EXPECT_NE(window, nullptr) << dialog;
        if (window) {
            Tick();
            EXPECT_EQ(window->GetState(), cGameWindow::kWorking);
        }
        return window;
    }
};

TEST_F(DialogWindowTest, ADialogPlaysStepByStepOnClicksAndAfterTenSeconds) {
    MakeSound("tune");
    content.DeclareScene("intro", Character("anna") + Character("ben"));
    cDialogManager* dialogs = MakeManager(
        Dialog("intro", Step("anna", "Hello") + Step("ben", "Hi") + Step("command", "@music@tune") +
                            Step("command", "@dance@now") + Step("nobody", "Where?") + Step("anna", "Bye")));
    cScriptInterface* script = Script();
    cDialogWindow* window = Open(script, "intro");
    ASSERT_NE(window, nullptr);
    cGameObject* anna = window->node->FindChild("anna");
    cGameObject* ben = window->node->FindChild("ben");

    Tick();
    EXPECT_EQ(Text(window, "anna/text"), "Hello");
    EXPECT_EQ(window->speaker, anna);
    EXPECT_TRUE(anna->motions->IsNamedMotionPlaying("show"));
    Click();
    EXPECT_EQ(Text(window, "ben/text"), "") << "a click while the character comes in is not taken";
    Ticks(4);
    ASSERT_FALSE(anna->motions->IsNamedMotionPlaying("show"));
    Click();
    EXPECT_EQ(Text(window, "ben/text"), "Hi");
    EXPECT_TRUE(anna->motions->IsNamedMotionPlaying("hide"));
    EXPECT_TRUE(ben->motions->IsNamedMotionPlaying("show"));

    // Nobody clicks: ten seconds later the line moves on, and the commands run in the same update.
    Ticks(38);
    EXPECT_EQ(window->nextStep, 2u);
    testing::internal::CaptureStderr();
    Tick(0.6f);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("unknown command \"dance\" skipped"), std::string::npos) << log;
    EXPECT_NE(log.find("has no character nobody"), std::string::npos) << log;
    EXPECT_EQ(window->nextStep, 5u);
    EXPECT_EQ(window->speaker, nullptr);
    EXPECT_TRUE(ben->motions->IsNamedMotionPlaying("hide"));
    ASSERT_TRUE(cSoundManager::Exists());
    EXPECT_EQ(cSoundManager::Instance()->GetMusicChannels().size(), 1u);

    // A line whose character is missing still waits; with no one coming in a click moves it on at once.
    // The last line starts the hiding in the update that shows it.
    EXPECT_EQ(window->GetState(), cGameWindow::kWorking);
    Click();
    EXPECT_EQ(Text(window, "anna/text"), "Bye");
    EXPECT_EQ(window->GetState(), cGameWindow::kDisappearing);
    EXPECT_FALSE(dialogs->IsBusy());
    EXPECT_FALSE(manager->IsTopModal(window));
    EXPECT_EQ(Global(script, "closed_count"), 1);
    window->Hide();
    Ticks(3);
    EXPECT_TRUE(Gone(window));
    EXPECT_EQ(Global(script, "closed_count"), 1) << "hiding again calls no second time";
    EXPECT_EQ(dialogs->GetOpenWindows().size(), 1u) << "a closed dialog stays until CloseAll";
    cScriptServer::ReleaseInterface(script);
}

TEST_F(DialogWindowTest, WaitsHoldForTheAwaitedAnimationSoundAndClick) {
    struct sCase {
        const char* name;
        std::string steps;
        bool soundPlays;     // the scene's sound object plays "bell" meanwhile
        bool animationHolds; // the line waits for "door" to end
        bool clickHolds;     // ... and then for a click
        // The line runs in the update of the commands; a wait with nothing awaited costs one update.
        bool sameUpdate = false;
    };
    const sCase cases[] = {
        {"animation_wait", Step("command", "@animation@door") + Step("command", "@wait"), false, true, false},
        {"animation_alone", Step("command", "@animation@door"), false, false, false, true},
        {"animation_click", Step("command", "@animation@door") + Step("command", "@wait_click"), false, true,
         true},
        {"sound_wait", Step("command", "@sound@bell") + Step("command", "@wait"), true, false, false},
        {"sound_silent", Step("command", "@sound@bell") + Step("command", "@wait"), false, false, false},
        {"wait_alone", Step("command", "@wait"), false, false, false},
        {"click_alone", Step("command", "@wait_click"), false, false, true},
    };
    MakeSound("bell");
    cResourceRef<cSoundResource> bell("bell");
    cSoundPlayer* player = cSoundPlayer::Instance();
    std::string dialogList;
    for (const sCase& c : cases) {
        content.DeclareScene(c.name, Character("anna"));
        dialogList += Dialog(c.name, c.steps + Step("anna", "line") + Step("anna", "more"));
    }
    cDialogManager* dialogs = MakeManager(dialogList);
    cScriptInterface* script = Script();
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        cDialogWindow* window = Open(script, c.name);
        ASSERT_NE(window, nullptr);
        // The stage's visual answers for "door" until the test ends it.
        cGameObject* stage = MakeDrawn("stage", window, nullptr);
        auto* door = static_cast<cRecordingVisual*>(stage->visual);
        if (c.soundPlays)
            player->Play(bell.Get(), true);
        Tick();
        EXPECT_EQ(Text(window, "anna/text") == "line", c.sameUpdate);
        if (!c.sameUpdate && !c.animationHolds && !c.soundPlays && !c.clickHolds)
            Tick();
        if (c.animationHolds) {
            EXPECT_EQ(door->current, "door");
            Ticks(3);
            EXPECT_EQ(Text(window, "anna/text"), "");
            door->playing = false;
            Tick();
        }
        if (c.soundPlays) {
            Ticks(3);
            EXPECT_EQ(Text(window, "anna/text"), "");
            player->Stop(bell.Get());
            player->Update();
            Tick();
        }
        if (c.clickHolds) {
            Ticks(3);
            EXPECT_EQ(Text(window, "anna/text"), "");
            Click();
        }
        EXPECT_EQ(Text(window, "anna/text"), "line");
        EXPECT_EQ(window->GetState(), cGameWindow::kWorking);
        EXPECT_FALSE(player->IsPlaying(bell.Get())) << "the sound command itself plays nothing";
        dialogs->CloseAll();
        Tick();
    }
    cScriptServer::ReleaseInterface(script);
}

TEST_F(DialogWindowTest, UnderAModalBoxTheDialogStandsStillButFinishesDisappearing) {
    content.DeclareScene("intro", Character("anna") + Character("ben"));
    cDialogManager* dialogs = MakeManager(Dialog("intro", Step("anna", "Hello") + Step("ben", "Bye")));
    cScriptInterface* script = Script();
    cDialogWindow* window = Open(script, "intro");
    ASSERT_NE(window, nullptr);
    cGameObject* anna = window->node->FindChild("anna");
    Tick();
    ASSERT_EQ(window->speaker, anna);
    const float timer = window->timer;

    cModalWindow* box = new cModalWindow("box", nullptr, true);
    box->Show();
    Ticks(60);
    Click();
    EXPECT_EQ(window->timer, timer) << "the line's time stands still";
    EXPECT_TRUE(anna->motions->IsNamedMotionPlaying("show")) << "and so does the character's motion";
    EXPECT_EQ(window->nextStep, 1u);

    box->Hide();
    Ticks(5);
    EXPECT_LT(window->timer, timer);
    EXPECT_FALSE(anna->motions->IsNamedMotionPlaying("show"));

    // On its way out the dialog is no longer below the box: it disappears whatever is above it.
    GiveClips(window, {{"disappear", 1.0f, false}});
    Click();
    ASSERT_EQ(window->GetState(), cGameWindow::kDisappearing);
    EXPECT_TRUE(window->motions->IsNamedMotionPlaying("disappear"));
    box->Show();
    Ticks(8);
    EXPECT_TRUE(Gone(window));
    EXPECT_TRUE(manager->IsTopModal(box));
    EXPECT_FALSE(dialogs->IsBusy());
    EXPECT_EQ(Global(script, "closed_count"), 1);
    cScriptServer::ReleaseInterface(script);
}

TEST_F(DialogWindowTest, TheOnCloseFunctionIsNotCalledOnceItsScriptIsReleased) {
    content.DeclareScene("intro", Character("anna"));
    cDialogManager* dialogs = MakeManager(Dialog("intro", Step("anna", "Hello") + Step("anna", "Bye")));
    cScriptInterface* opener = Script();
    cDialogWindow* window = Open(opener, "intro");
    ASSERT_NE(window, nullptr);
    Tick();
    cScriptServer::ReleaseInterface(opener);
    // New scripts with the same function, one of them likely where the opener was.
    std::vector<cScriptInterface*> later;
    for (int i = 0; i < 8; ++i)
        later.push_back(Script());

    testing::internal::CaptureStderr();
    Ticks(42);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(window->IsUp());
    EXPECT_NE(log.find("closed is not called"), std::string::npos) << log;
    for (cScriptInterface* script : later) {
        EXPECT_EQ(Global(script, "closed_count"), 0);
        cScriptServer::ReleaseInterface(script);
    }
    EXPECT_FALSE(dialogs->IsBusy());
}

} // namespace
