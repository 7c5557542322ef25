// labels: display
// A second start's request reaching a copy that has a real window on the X display: the copy comes forward
// while it plays, says it is leaving once it is asked to end, goes on saying so after its loop while nothing
// polls (its last saves may take long), and is out of reach once it has let the data folder go.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>

#include "platform/platform.h"
#include "platform/single_instance.h"
#include "platform/window.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_support.h"
#include "tests/support/wait.h"

namespace {

using namespace platform;

// What the copy holding `data` answers a request to come forward, asked from another thread while this one
// polls the window's messages as the main loop does (a waiting Quit left in the queue); with `polled` false,
// while nothing polls.
eRaise AnswerTo(const std::string& data, bool polled) {
    std::future<eRaise> answer =
        std::async(std::launch::async, [data] { return ActivateRunningInstance(data, "zt"); });
    while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        sMessage message;
        if (polled && PeekMessage(message) && message.message != eMsg::Quit && GetMessage(message))
            DispatchMessage(message);
    }
    return answer.get();
}

TEST(RaiseRequestDisplay, AWindowOnTheScreenComesForwardThenSaysItIsLeavingUntilItLetsTheFolderGo) {
    const char* display = test::TestDisplay();
    if (!display || !*display)
        GTEST_SKIP() << "no X display for this run";
    setenv("DISPLAY", display, 1);
    SetBackendForTests(eBackend::Sdl);
    cTempFolder root;
    const std::string data = root / "data", runtime = root / "runtime";
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string note;
    ASSERT_EQ(AcquireSingleInstance(data, "zt", note), eInstance::First) << note;
    ASSERT_TRUE(RegisterWindowClass("zt_raise", &DefWindowProc));
    WindowHandle window = CreateAppWindow("zt_raise", "zt raise test", nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, true);

    EXPECT_EQ(AnswerTo(data, true), eRaise::Answered) << "a copy that plays comes forward";
    // Asked to end, as a closed window or a signal asks: a Quit waits in the queue.
    PostQuitMessage(0);
    EXPECT_EQ(AnswerTo(data, true), eRaise::Leaving) << "a copy asked to end says it is leaving";
    // The loop takes what came before the Quit, and ends there.
    for (sMessage message; GetMessage(message);)
        DispatchMessage(message);
    // The loop is over; the last saves run and nothing polls.
    AnswerLeaving();
    EXPECT_EQ(AnswerTo(data, false), eRaise::Leaving) << "through the last saves";
    EXPECT_EQ(AnswerTo(data, false), eRaise::Leaving) << "to every start that asks";
    ReleaseSingleInstance();
    EXPECT_EQ(AnswerTo(data, false), eRaise::Unreached) << "gone with the folder";
    EXPECT_EQ(AcquireSingleInstance(data, "zt", note), eInstance::First) << "the folder is free";
    ReleaseSingleInstance();
    DestroyWindow(window);
}

} // namespace
