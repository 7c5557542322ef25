// The message bubble: its answer buttons and message found in the scene, the text set by id with the
// calling script noted, a click closing a bubble without answers (never the click of the frame it shows
// in, never one taken by a modal window above, once however often the player clicks on the way out), the
// answer of each button calling its callback, the quest system keeping the bubble up, and callbacks only
// while the script lives.
#include <gtest/gtest.h>

#include <string>

#include "game/quest_manager.h"
#include "source/dsound/sound_player.h"
#include "source/scene/camera_object.h"
#include "source/windows/message_bubble.h"
#include "tests/source/windows/story_fixtures.h"

namespace {

using namespace story_fixtures;

const char* const kAnswers = "<object name=\"back\"><object name=\"message\"/><object name=\"b_1\"/>"
                             "<object name=\"b_2\"/><object name=\"b_4\"/></object>";
const char* const kPlain = "<object name=\"back\"><object name=\"message\"/></object>";

// Counts the calls of its callbacks "first" and "second".
const char* const kQuest = "function first() first_count = (first_count or 0) + 1 end\n"
                           "function second() second_count = (second_count or 0) + 1 end\n";

class MessageBubbleTest : public cStoryTest {
protected:
    cMessageBubble* Bubble(const char* scene, cScriptInterface* script) {
        content.DeclareScene("bubble", scene);
        cMessageBubble* bubble = new cMessageBubble("bubble");
        bubble->SetTextId("quest_hello", script->GetState());
        bubble->callbacks = {"first", "second"};
        GiveClips(bubble, {{"disappear", 1.0f, false}});
        return bubble;
    }
};

TEST_F(MessageBubbleTest, TheSceneGivesAnswersAndMessageAndTheTextIsSetById) {
    cScriptInterface* script = Script(kQuest);
    cMessageBubble* bubble = Bubble(kAnswers, script);
    EXPECT_EQ(bubble->GetParent(), manager->GetCamera());
    ASSERT_EQ(bubble->answerButtons.size(), 2u) << "numbered from 1 up to the first gap";
    EXPECT_EQ(bubble->answerButtons[1]->name, "b_2");
    ASSERT_NE(bubble->message, nullptr);
    EXPECT_EQ(bubble->message->properties.GetProperty("text_id"), "quest_hello");
    EXPECT_EQ(bubble->scriptId, script->GetId());
    bubble->SetTextId("quest_bye", nullptr);
    EXPECT_TRUE(bubble->callbacks.empty());
    EXPECT_EQ(bubble->message->properties.GetProperty("text_id"), "quest_bye");
    EXPECT_EQ(bubble->scriptId, 0u);
    cScriptServer::ReleaseInterface(script);
}

TEST_F(MessageBubbleTest, AClickClosesABubbleWithoutAnswersOnce) {
    MakeSound("show_bubble");
    cScriptInterface* script = Script(kQuest);
    cMessageBubble* bubble = Bubble(kPlain, script);
    bubble->Show();
    EXPECT_TRUE(cSoundPlayer::Instance()->IsPlaying(bubble->showSound.Get()));
    // The click of the frame that shows the bubble does not close it.
    Click();
    EXPECT_TRUE(bubble->IsUp());
    Ticks(2);
    input->Button(0, true);
    Tick();
    input->Button(0, false);
    EXPECT_TRUE(bubble->IsUp()) << "a held button is no click";
    Click();
    EXPECT_EQ(bubble->GetState(), cGameWindow::kDisappearing);
    EXPECT_EQ(Global(script, "first_count"), 1);
    Click();
    Click();
    EXPECT_EQ(Global(script, "first_count"), 1) << "clicks on the way out call nothing more";
    EXPECT_EQ(Global(script, "second_count"), 0);
    cScriptServer::ReleaseInterface(script);
}

TEST_F(MessageBubbleTest, AClickTakenByAModalWindowAboveLeavesTheBubble) {
    cScriptInterface* script = Script(kQuest);
    cMessageBubble* bubble = Bubble(kPlain, script);
    bubble->Show();
    Ticks(2);
    cModalWindow* box = new cModalWindow("box", nullptr, true);
    box->Show();
    Ticks(2);
    Click();
    EXPECT_TRUE(bubble->IsUp());
    EXPECT_EQ(Global(script, "first_count"), 0);
    box->Hide();
    Click();
    EXPECT_FALSE(bubble->IsUp());
    EXPECT_EQ(Global(script, "first_count"), 1);
    cScriptServer::ReleaseInterface(script);
}

TEST_F(MessageBubbleTest, AnswersCallTheirCallbacksAndClicksElsewhereNothing) {
    cScriptInterface* script = Script(kQuest);
    cMessageBubble* bubble = Bubble(kAnswers, script);
    bubble->Show();
    Ticks(2);
    Click();
    EXPECT_TRUE(bubble->IsUp()) << "a bubble with answers waits for one";
    bubble->answerButtons[1]->FireEvent("on_click");
    EXPECT_EQ(bubble->GetState(), cGameWindow::kDisappearing);
    EXPECT_EQ(Global(script, "second_count"), 1);
    bubble->answerButtons[0]->FireEvent("on_click");
    EXPECT_EQ(Global(script, "first_count"), 0) << "no answer on the way out";

    // An answer without a callback only hides.
    Ticks(8);
    bubble->callbacks = {"first"};
    bubble->Show();
    Ticks(2);
    bubble->answerButtons[1]->FireEvent("on_click");
    EXPECT_FALSE(bubble->IsUp());
    EXPECT_EQ(Global(script, "first_count"), 0);
    cScriptServer::ReleaseInterface(script);
}

TEST_F(MessageBubbleTest, KeptFormsStayUpAndGoneScriptsAreNotCalled) {
    cScriptInterface* script = Script(kQuest);
    cMessageBubble* bubble = Bubble(kAnswers, script);
    bubble->Show();
    Ticks(2);
    cQuestManager::Instance()->manualStop = true;
    bubble->answerButtons[0]->FireEvent("on_click");
    bubble->answerButtons[0]->FireEvent("on_click");
    EXPECT_TRUE(bubble->IsUp());
    EXPECT_EQ(Global(script, "first_count"), 2);
    cQuestManager::Instance()->manualStop = false;

    cScriptServer::ReleaseInterface(script);
    cScriptInterface* later = Script(kQuest);
    testing::internal::CaptureStderr();
    bubble->answerButtons[1]->FireEvent("on_click");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(bubble->IsUp());
    EXPECT_NE(log.find("second is not called"), std::string::npos) << log;
    EXPECT_EQ(Global(later, "second_count"), 0);
    cScriptServer::ReleaseInterface(later);
}

} // namespace
