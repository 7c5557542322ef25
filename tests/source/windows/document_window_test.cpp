// The document window: a click outside the page or on its ok button hides it and calls the on-close
// function once, however often the player clicks on the way out; a click on the page is left to the page;
// a scene without the page object opens all the same and any click closes it.
#include <gtest/gtest.h>

#include <string>

#include "source/scene/camera_object.h"
#include "source/windows/document_window.h"
#include "tests/source/windows/story_fixtures.h"
#include "tests/support/recording_visual.h"

namespace {

using namespace story_fixtures;

// The window takes the object named "back" as its page, and the ok button is looked up under it as
// "back/ok".
const char* const kLetter = "<object name=\"back\"><object name=\"ok\"/></object>";

class DocumentWindowTest : public cStoryTest {
protected:
    // Returns null when nothing opened or the newest window is of another type, so each caller
    // asserts the result before using it. The two ticks take a window without an appear clip into
    // its working state.
    cDocumentWindow* Open(cScriptInterface* script, const std::string& name) {
        Run(script, "show_document('" + name + "', 'read')");
        const std::vector<cGameWindow*>& open = cDialogManager::Instance()->GetOpenWindows();
        auto* window = open.empty() ? nullptr : dynamic_cast<cDocumentWindow*>(open.back());
        if (window)
            Ticks(2);
        return window;
    }
};

TEST_F(DocumentWindowTest, AMissOrOkHidesItAndCallsOnCloseOnce) {
    content.DeclareScene("letter", kLetter);
    cDialogManager* dialogs = MakeManager("");
    cScriptInterface* script = Script();
    // Both passes share one script, so its counter carries over: `before` is 0 in the first pass
    // and 1 in the second.
    for (bool byOk : {false, true}) {
        SCOPED_TRACE(byOk ? "ok" : "miss");
        cDocumentWindow* window = Open(script, "letter");
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(window->GetState(), cGameWindow::kWorking);
        const int before = Global(script, "read_count");
        // The 1 s clip keeps the window in its disappearing state long enough for the extra clicks
        // below to meet it there.
        GiveClips(window, {{"disappear", 1.0f, false}});
        // A probe below the document: the click that hides it reaches nothing else.
        auto* below = new window_fixtures::cInputProbe("below", manager->GetCamera());
        below->MoveInSiblings(false);
        // The button's event is fired directly, while Click() goes through the input; the page has
        // no visual here, so that click counts as a miss.
        if (byOk)
            window->node->FindChildByPath("back/ok")->FireEvent("on_click");
        else
            Click();
        EXPECT_EQ(window->GetState(), cGameWindow::kDisappearing);
        EXPECT_FALSE(dialogs->IsBusy());
        // The call comes with the start of the hiding, not at the end of the clip.
        EXPECT_EQ(Global(script, "read_count"), before + 1);
        EXPECT_EQ(below->inputs, 0);

        // More clicks on the way out, on the page's button and outside it.
        Click();
        window->node->FindChildByPath("back/ok")->FireEvent("on_click");
        Click();
        EXPECT_EQ(Global(script, "read_count"), before + 1);
        // Six ticks of about 0.25 s outlast the 1 s clip, so the count is checked once more after
        // the window has closed.
        Ticks(6);
        EXPECT_TRUE(Gone(window));
        EXPECT_EQ(Global(script, "read_count"), before + 1);
        delete below;
    }
    cScriptServer::ReleaseInterface(script);
}

TEST_F(DocumentWindowTest, AClickOnThePageIsLeftToThePage) {
    content.DeclareScene("letter", kLetter);
    MakeManager("");
    cScriptInterface* script = Script();
    cDocumentWindow* window = Open(script, "letter");
    ASSERT_NE(window, nullptr);
    // The page needs a visual to be hit at all; this one answers the hit test with whatever the
    // test sets in `hit`.
    window->page->SetVisual(new cRecordingVisual(window->page, nullptr));
    auto* visual = static_cast<cRecordingVisual*>(window->page->visual);
    visual->hit = true;
    Click();
    EXPECT_EQ(window->GetState(), cGameWindow::kWorking);
    EXPECT_EQ(Global(script, "read_count"), 0);
    // Same window, same click: the changed hit answer alone now makes it close.
    visual->hit = false;
    Click();
    EXPECT_EQ(window->GetState(), cGameWindow::kDisappearing);
    EXPECT_EQ(Global(script, "read_count"), 1);
    cScriptServer::ReleaseInterface(script);
}

TEST_F(DocumentWindowTest, AFiniteWorkingClipDoesNotEndIt) {
    content.DeclareScene("letter", kLetter);
    cDialogManager* dialogs = MakeManager("");
    // The script opens the document itself instead of through Open(), which would tick; the clip
    // must be there before the working state begins.
    cScriptInterface* script = Script("show_document('letter', 'read')");
    ASSERT_EQ(dialogs->GetOpenWindows().size(), 1u);
    cGameWindow* window = dialogs->GetOpenWindows()[0];
    GiveClips(window, {{"working", 1.0f, false}});
    // About 3 s pass, well beyond the 1 s clip that would end the working state of a plain window.
    Ticks(12);
    EXPECT_EQ(window->GetState(), cGameWindow::kWorking) << "only the player ends a document";
    EXPECT_TRUE(dialogs->IsBusy());
    Click();
    EXPECT_FALSE(window->IsUp());
    EXPECT_EQ(Global(script, "read_count"), 1);
    cScriptServer::ReleaseInterface(script);
}

TEST_F(DocumentWindowTest, ADocumentWithoutItsPageOpensAndAnyClickClosesItWithTheOnCloseCall) {
    // Here the ok button hangs under "front", so neither the page nor "back/ok" can be found.
    content.DeclareScene("blank", "<object name=\"front\"><object name=\"ok\"/></object>");
    cDialogManager* dialogs = MakeManager("");
    cScriptInterface* script = Script();
    int read = 0;
    // The second name is not declared as a scene at all, and the window must still open.
    for (const char* name : {"blank", "no_such_scene"}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        cDocumentWindow* window = Open(script, name);
        // The capture is ended before the assertion, which could otherwise leave the test with
        // stderr still redirected.
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_NE(window, nullptr);
        EXPECT_NE(log.find("has no page object \"back\""), std::string::npos) << log;
        EXPECT_EQ(window->page, nullptr);
        EXPECT_EQ(window->GetState(), cGameWindow::kWorking);
        EXPECT_TRUE(dialogs->IsBusy());
        EXPECT_EQ(Global(script, "read_count"), read);
        Click();
        EXPECT_FALSE(window->IsUp());
        EXPECT_FALSE(dialogs->IsBusy());
        // `read` is the running total over both names: 1 after "blank", 2 after "no_such_scene".
        EXPECT_EQ(Global(script, "read_count"), ++read) << "the waiting script goes on";
        Ticks(6);
    }
    cScriptServer::ReleaseInterface(script);
}

} // namespace
