// labels: display
// Real key and mouse events, sent to the running program through the X server, arrive in the input slots
// (seen through the program's input trace).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_support.h"

namespace {

using test::Shell;

TEST(InputDisplay, RealKeysAndClicksReachTheInputSlots) {
    const char* display = test::TestDisplay();
    if (!display || !*display)
        GTEST_SKIP() << "no test display";
    if (Shell("command -v xdotool").empty())
        GTEST_SKIP() << "xdotool is not installed";
    setenv("DISPLAY", display, 1);

    cTempFolder folder;
    {
        test::cChildProcess program;
        std::string error;
        const std::string window = test::StartTracedGame(program, folder, display, error);
        ASSERT_FALSE(window.empty()) << error;

        // Keys go to the focused window; without a window manager we give it the focus ourselves. The
        // focus change reaches the program some time after xdotool returns, and input read before it is
        // refused, so the first click is repeated until one is seen.
        bool clicked = false;
        for (int attempt = 0; attempt < 10 && !clicked; ++attempt) {
            Shell("xdotool windowraise " + window);
            Shell("xdotool windowfocus --sync " + window);
            Shell("xdotool mousemove --window " + window + " 100 120");
            Shell("xdotool click 1");
            clicked = program.WaitForLine("input: button 0 down at 100 120", std::chrono::seconds(10));
        }
        ASSERT_TRUE(clicked) << program.Describe();
        Shell("xdotool click 3");
        ASSERT_TRUE(program.WaitForLine("input: button 1 down at 100 120")) << program.Describe();

        // The keyboard reports what is down and latches nothing, so each key stays down until the program
        // has seen it: a loaded machine may take longer for one frame than a quick press lasts.
        Shell("xdotool keydown a");
        ASSERT_TRUE(program.WaitForLine("input: key 0x1e down")) << program.Describe();
        ASSERT_TRUE(program.WaitForLine("input: text a")) << program.Describe();
        Shell("xdotool keyup a");
        ASSERT_TRUE(program.WaitForLine("input: key 0x1e up")) << program.Describe();
        Shell("xdotool keydown shift");
        ASSERT_TRUE(program.WaitForLine("input: key 0x2a down")) << program.Describe();
        Shell("xdotool keydown b");
        ASSERT_TRUE(program.WaitForLine("input: text B")) << program.Describe();
        Shell("xdotool keyup b keyup shift");
        Shell("xdotool keydown KP_Enter");
        ASSERT_TRUE(program.WaitForLine("input: key 0x9c down")) << program.Describe();
        Shell("xdotool keyup KP_Enter");
        Shell("xdotool click 5");
        EXPECT_TRUE(program.WaitForLine("input: wheel -120")) << program.Describe();

        EXPECT_EQ(program.Stop(), 0) << "ends cleanly when asked\n" << program.Describe();
    }
}

} // namespace
