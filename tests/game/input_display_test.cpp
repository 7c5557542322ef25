// labels: display
// Real key and mouse events, sent to the running program through the X server, arrive in the input slots
// (seen through the program's input trace).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_folder.h"

namespace {

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

TEST(InputDisplay, RealKeysAndClicksReachTheInputSlots) {
    const char* display = std::getenv("ZT_TEST_DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no test display";
    if (Shell("command -v xdotool").empty())
        GTEST_SKIP() << "xdotool is not installed";
    setenv("DISPLAY", display, 1);
    const char* binaryDir = std::getenv("ZT_BINARY_DIR");
    ASSERT_NE(binaryDir, nullptr);

    cTempFolder folder;
    {
        test::cChildProcess program;
        program.SetEnv("ZT_PLATFORM", nullptr);
        program.SetEnv("ZT_INPUT_TRACE", "1");
        program.SetEnv("XDG_RUNTIME_DIR", folder.Path().c_str()); // its own single-instance lock
        program.SetEnv("XDG_DATA_HOME", (folder / "data_home").c_str());
        program.AddLogFile(folder / "zt_0.txt");
        ASSERT_TRUE(program.Start(std::string(binaryDir) + "/zt", {}, folder.Path())) << program.Describe();
        unsigned long id = 0;
        std::string error;
        program.WaitFor([&] { return (id = FindWindowOf(display, program.GetPid(), "Loading...", error)) != 0; });
        ASSERT_NE(id, 0u) << error << "\n" << program.Describe();
        const std::string window = std::to_string(id);
        ASSERT_TRUE(program.WaitForLine("input: ready")) << program.Describe();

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
