// The game's windows on the bundled content: the message boxes, the credits, the help page and the logo
// screens built from the content's scene descriptions go through their states as the content's clips drive
// them (in, working, out, closed), the boxes show their texts, answer from their buttons and check the typed
// name, and nothing is logged as an error on the way.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/game_level.h"
#include "platform/headless_audio.h"
#include "source/scene/camera_object.h"
#include "source/scene/scene_resource.h"
#include "source/windows/credits_window.h"
#include "source/windows/help_window.h"
#include "source/windows/game_panel.h"
#include "source/windows/global_panel.h"
#include "source/windows/level_map.h"
#include "source/windows/message_box.h"
#include "source/windows/research_lab.h"
#include "source/windows/results_window.h"
#include "tests/content/content_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Frames of a thirtieth of a second; a window that needs more than a minute of game time is stuck.
using content_test::kFrame;
constexpr int kMaxFrames = 30 * 60;

Strings g_heard;

void HeardFirst(cGameObject*) {
    g_heard.push_back("first");
}
void HeardSecond(cGameObject*) {
    g_heard.push_back("second");
}
void HeardEdit(cGameObject*) {
    g_heard.push_back("edit");
}

class ContentWindows : public cContentTest {
protected:
    void SetUp() override {
        platform::headless::ResetAudio();
        cContentTest::SetUp();
        if (HasFatalFailure())
            return;
        g_heard.clear();
        testing::internal::CaptureStderr();
        Mount(ContentFolder());
    }
    void TearDown() override {
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("): Error: "), std::string::npos) << log;
        cContentTest::TearDown();
        platform::headless::ResetAudio();
    }

    // Runs frames until the window is in the state; the game time it took, or a failure when it never got
    // there.
    float RunUntil(cGameWindow* window, int32_t state) {
        for (int frame = 0; frame < kMaxFrames; ++frame) {
            if (window->GetState() == state)
                return float(frame) * kFrame;
            manager->Update(kFrame);
        }
        ADD_FAILURE() << window->name << " never reached state " << state << ", stuck in "
                      << window->GetState();
        return -1.0f;
    }
    // Runs frames until the window has gone out of sight: closed, or hidden already.
    float RunUntilGone(cGameWindow* window) {
        for (int frame = 0; frame < kMaxFrames; ++frame) {
            if (window->GetState() == cGameWindow::kClosed || window->GetState() == cGameWindow::kHidden) {
                EXPECT_FALSE(window->properties.visible) << window->name;
                return float(frame) * kFrame;
            }
            manager->Update(kFrame);
        }
        ADD_FAILURE() << window->name << " never went, stuck in " << window->GetState();
        return -1.0f;
    }
    // Runs a second of frames and tells whether the window stayed in the state throughout.
    bool Stays(cGameWindow* window, int32_t state) {
        for (int frame = 0; frame < 30; ++frame) {
            manager->Update(kFrame);
            if (window->GetState() != state)
                return false;
        }
        return true;
    }
    // A shown window comes in within a second, waits for the player, and once hidden goes within a second;
    // how long it took to come in and to go.
    struct sPassage {
        float in, out;
    };
    sPassage ComesInWaitsAndGoes(cGameWindow* window) {
        sPassage passage;
        passage.in = RunUntil(window, cGameWindow::kWorking);
        EXPECT_LT(passage.in, 1.0f);
        EXPECT_TRUE(Stays(window, cGameWindow::kWorking)) << window->name << " went away by itself";
        window->Hide();
        passage.out = RunUntilGone(window);
        EXPECT_LT(passage.out, 1.0f);
        return passage;
    }
    static std::string Text(cGameObject* window, const std::string& path) {
        cGameObject* child = window->node->FindChildByPath(path);
        return child ? child->properties.GetProperty("text") : "<missing " + path + ">";
    }
    static void Fire(cGameObject* window, const std::string& path, const char* event) {
        cGameObject* child = window->node->FindChildByPath(path);
        ASSERT_NE(child, nullptr) << path;
        child->FireEvent(event);
    }
};

// Each box: how to ask it, the panel its texts and buttons sit on, the button that gives the first answer
// and the one that gives the second.
struct sBoxCase {
    const char* name;
    std::function<cDialogBox*()> ask;
    const char* panel;
    const char* first;
    const char* second;
};

TEST_F(ContentWindows, MessageBoxesComeInShowTheirTextsWorkUntilAnsweredAndGo) {
    CreateMessageBoxes();
    manager->Update(kFrame);
    const std::vector<sBoxCase> cases = {
        {"ok",
         [] {
             ShowMessageBoxOk(u"Title", u"Message", StaticDelegate(&HeardFirst));
             return GetMessageBoxOk();
         },
         "window_profile_small", "ok", nullptr},
        {"yes/no",
         [] {
             ShowMessageBoxYesNo(u"Title", u"Message", StaticDelegate(&HeardFirst),
                                 StaticDelegate(&HeardSecond));
             return GetMessageBoxYesNo();
         },
         "window_profile_small", "yes", "no"},
        {"edit",
         [] {
             ShowEditBox(u"Title", u"Message", "Ann", StaticDelegate(&HeardFirst),
                         StaticDelegate(&HeardSecond), StaticDelegate(&HeardEdit));
             return GetEditBoxDialog();
         },
         "window_profile_small_q", "ok", "cancel"},
    };
    for (const sBoxCase& box : cases) {
        for (const char* answer : {box.first, box.second}) {
            if (!answer)
                continue;
            SCOPED_TRACE(std::string(box.name) + " answered by " + answer);
            g_heard.clear();
            cDialogBox* window = box.ask();
            ASSERT_NE(window, nullptr);
            ASSERT_EQ(window->GetParent(), manager->GetCamera());
            EXPECT_EQ(window->GetState(), cGameWindow::kAppearing);
            EXPECT_EQ(Text(window, std::string(box.panel) + "/text_title"), "Title");
            EXPECT_EQ(Text(window, std::string(box.panel) + "/text_window"), "Message");
            EXPECT_TRUE(manager->IsTopModal(window));
            // The content's clips bring the box in within a second; it then waits for its answer.
            float in = RunUntil(window, cGameWindow::kWorking);
            EXPECT_GT(in, 0.0f) << "the box has no appear clip";
            EXPECT_LT(in, 1.0f);
            EXPECT_TRUE(Stays(window, cGameWindow::kWorking)) << "the box went away unanswered";
            Fire(window, std::string(box.panel) + "/" + answer, "on_click");
            EXPECT_EQ(g_heard, Strings{answer == box.first ? "first" : "second"});
            EXPECT_EQ(window->GetState(), cGameWindow::kDisappearing);
            float out = RunUntilGone(window);
            EXPECT_GT(out, 0.0f) << "the box has no disappear clip";
            EXPECT_LT(out, 1.0f);
            EXPECT_FALSE(manager->IsTopModal(window));
        }
    }
}

TEST_F(ContentWindows, TheEditBoxTakesANameFromItsField) {
    CreateMessageBoxes();
    manager->Update(kFrame);
    ShowEditBox(u"Name", u"Your name?", "", StaticDelegate(&HeardFirst), StaticDelegate(&HeardSecond),
                StaticDelegate(&HeardEdit));
    cEditBoxDialog* box = GetEditBoxDialog();
    ASSERT_NE(box, nullptr);
    RunUntil(box, cGameWindow::kWorking);
    cGameObject* field = box->node->FindChildByPath("window_profile_small_q/edit_box");
    cGameObject* ok = box->node->FindChildByPath("window_profile_small_q/ok");
    ASSERT_TRUE(field && ok);
    EXPECT_FALSE(ok->properties.enabled) << "ok without a name";
    // The field is an edit box: setting its text is a change it reports itself.
    field->properties.SetProperty("text", "  Ann  ");
    EXPECT_TRUE(ok->properties.enabled);
    ok->FireEvent("on_click");
    EXPECT_EQ(g_heard, (Strings{"edit", "first"}));
    std::string name;
    box->GetText(name);
    EXPECT_EQ(name, "Ann");
}

TEST_F(ContentWindows, CreditsComeInAndGoAtAClick) {
    ShowCredits(nullptr);
    cCreditsWindow* credits = GetCreditsWindow();
    ASSERT_NE(credits, nullptr);
    EXPECT_FALSE(credits->GetChildren().empty()) << "the credits scene built nothing";
    sPassage passage = ComesInWaitsAndGoes(credits);
    EXPECT_GT(passage.in, 0.0f) << "no appear clip";
    EXPECT_GT(passage.out, 0.0f) << "no disappear clip";
}

// The help page comes in and goes like the credits. (Its texts, and that each fits its box, are read in a
// level: play_panel.)
TEST_F(ContentWindows, HelpComesInAndGoesAtAClick) {
    ShowHelp(nullptr);
    cCreditsWindow* help = GetHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->GetChildren().empty()) << "the help scene built nothing";
    sPassage passage = ComesInWaitsAndGoes(help);
    EXPECT_GT(passage.in, 0.0f) << "no appear clip";
    EXPECT_GT(passage.out, 0.0f) << "no disappear clip";
}

// The logo screens of the start play in, show for a while and go by themselves; the chain waits on that.
TEST_F(ContentWindows, LogoScreensEndByThemselves) {
    for (const char* logo : {"kestrow_logo", "miravel_logo", "miravel_logo_splash", "portal_logo"}) {
        SCOPED_TRACE(logo);
        cGameWindow* window = new cGameWindow(logo, nullptr, true);
        cResourceRef<cSceneResource> scene(logo);
        ASSERT_TRUE(scene);
        ASSERT_TRUE(window->CreateChildren(scene->GetRoot()));
        window->Show();
        float in = RunUntil(window, cGameWindow::kWorking);
        EXPECT_GT(in, 0.0f);
        float shown = RunUntil(window, cGameWindow::kDisappearing);
        EXPECT_GT(shown, 0.5f) << "the logo is gone before anyone can see it";
        EXPECT_LT(in + shown, 5.0f) << "the logo holds the start up";
        EXPECT_GT(RunUntilGone(window), 0.0f);
        delete window;
    }
}

// The screens between and in levels, each built by its own class from the content: everything of its scene
// is built, it comes in within a second, waits for the player, and goes again.
TEST_F(ContentWindows, ScreensBetweenAndInLevelsComeInWaitAndGo) {
    struct sScreen {
        const char* scene;
        std::function<cGameWindow*()> make;
    };
    const std::vector<sScreen> screens = {
        {"global_panel",
         [this] {
             return new cGlobalPanel("global_panel", manager->GetCamera());
         }},
        {"map",
         [this] {
             return new cLevelMap("map", manager->GetCamera());
         }},
        {"research_lab",
         [this] {
             return new cResearchLab("research_lab", manager->GetCamera());
         }},
        {"level_done",
         [this] {
             return new cResultsWindow("level_complete", manager->GetCamera());
         }},
        {"interface",
         [] {
             return new cGamePanel();
         }},
        {"location1",
         [this] {
             // A level hangs below the camera only once the game posts it there.
             cGameLevel* level = new cGameLevel("location1", sLevelDesc());
             manager->PostAttach(level, manager->GetCamera(), tObjectHandler());
             return level;
         }},
    };
    for (const sScreen& screen : screens) {
        SCOPED_TRACE(screen.scene);
        cResourceRef<cSceneResource> scene(screen.scene);
        ASSERT_TRUE(scene);
        cGameWindow* window = screen.make();
        manager->Update(kFrame);
        // Every object of the scene's root is built; a window may move some further down (the results
        // window puts its figures on their lines) and add its own (the game panel's pause and goals windows,
        // a level its arrival point, helicopter and rescue display).
        for (const sObjectDesc& child : scene->GetRoot()->children) {
            std::function<bool(cGameObject*)> has = [&](cGameObject* object) {
                for (cGameObject* below : object->GetChildren())
                    if (below->name == child.name || has(below))
                        return true;
                return false;
            };
            EXPECT_TRUE(has(window)) << child.name;
        }
        window->Show();
        ComesInWaitsAndGoes(window);
        delete window;
    }
}

} // namespace
