// labels: threads
// Windows built on a loading thread while the main thread runs the scene: the message boxes are built
// detached, posted and published only once complete; a window asked to hang below the camera from there
// stays detached until it is posted.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "source/scene/camera_object.h"
#include "source/windows/message_box.h"
#include "tests/source/windows/window_fixtures.h"
#include "tests/support/wait.h"

namespace {

using namespace window_fixtures;

int g_answers = 0;
void Answered(cGameObject* sender) {
    EXPECT_EQ(sender, nullptr);
    ++g_answers;
}

class WindowThreadsTest : public cWindowTest {
protected:
    // Runs scene frames on this thread until done() holds.
    template <class F> bool FramesUntil(const F& done) {
        return test::WaitUntil([&] {
            Frame();
            return done();
        });
    }
};

TEST_F(WindowThreadsTest, BoxesBuiltOnTheLoadingThreadReachTheSceneThroughThePostedAttachment) {
    content.DeclareScene("mb_ok", "<object name=\"window_profile_small\"><object name=\"text_title\"/>"
                                  "<object name=\"text_window\"/><object name=\"ok\"/></object>");
    content.DeclareScene("mb_yn", "<object name=\"window_profile_small\"><object name=\"yes\"/></object>");
    content.DeclareScene("edit_box",
                         "<object name=\"window_profile_small_q\"><object name=\"edit_box\"/></object>");
    g_answers = 0;
    std::thread loading([] { CreateMessageBoxes(); });
    cCameraObject* camera = manager->GetCamera();
    const bool attached = FramesUntil([&] {
        cEditBoxDialog* last = GetEditBoxDialog();
        return last && last->GetParent() == camera;
    });
    loading.join();
    ASSERT_TRUE(attached);
    ASSERT_NE(GetMessageBoxOk(), nullptr);
    EXPECT_EQ(GetMessageBoxOk()->GetParent(), camera);
    ShowMessageBoxOk(u"t", u"m", StaticDelegate(&Answered));
    Frame();
    GetMessageBoxOk()->node->FindChildByPath("window_profile_small/ok")->FireEvent("on_click");
    EXPECT_EQ(g_answers, 1);
}

TEST_F(WindowThreadsTest, AWindowAskedToHangBelowTheCameraFromAnotherThreadIsPostedWhenComplete) {
    cGameWindow* window = nullptr;
    std::string log;
    std::thread loading([&] {
        testing::internal::CaptureStderr();
        window = new cGameWindow("screen", nullptr, true);
        log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(window->GetParent(), nullptr);
        new cGameObject("content", window);
        window->PostAttachToCamera();
    });
    loading.join();
    EXPECT_NE(log.find("Window screen built off the scene thread"), std::string::npos) << log;
    EXPECT_TRUE(FramesUntil([&] { return window->GetParent() == manager->GetCamera(); }));
}

} // namespace
