// labels: display
// The real program on an X display opens its window through the graphics device and shows a black
// 1024 x 768 client area; a screenshot proves it (left as a PNG picture in the test output folder). A window
// destroyed under it by another client ends the run the normal way; a failed request about another client's
// window that has gone leaves it running.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/other_client.h"
#include "tests/support/test_support.h"

namespace {

TEST(ZtWindow, ShowsABlack1024By768ClientArea) {
    const char* display = test::TestDisplay();
    const char* binaries = std::getenv("ZT_BINARY_DIR");
    if (!display || !*display || !binaries)
        GTEST_SKIP() << "no X display for this run";

    cTempFolder root;
    const std::string work = root / "work";
    test::cChildProcess zt;
    ASSERT_TRUE(test::PrepareWindowedGame(zt, root, work, display, "dummy"));
    ASSERT_EQ(mkdir((work + "/data").c_str(), 0700), 0);
    std::string error;
    unsigned long window =
        test::StartWithWindow(zt, std::string(binaries) + "/zt", work, display, "Loading...", error);
    ASSERT_NE(window, 0u) << error;

    // The window may show a frame or two before the first clear: wait until the whole area is black.
    sScreenshot shot;
    bool black = false;
    zt.WaitFor([&] {
        if (!GrabWindow(display, window, shot, error) || shot.width != 1024 || shot.height != 768)
            return false;
        black = true;
        for (uint32_t pixel : shot.rgb)
            black &= pixel == 0;
        return black;
    });
    EXPECT_EQ(shot.width, 1024) << error << "\n" << zt.Describe();
    EXPECT_EQ(shot.height, 768);
    EXPECT_TRUE(black) << "the client area is not all black";
    EXPECT_EQ(zt.Stop(), 0) << zt.Describe();
    SaveScreenshot(shot, CurrentTestName());
}

// A start with the windowed settings, up to the first logo drawn: the window, or 0 with the
// reason in `error`.
unsigned long StartToTheFirstLogo(test::cChildProcess& zt, const cTempFolder& root, const std::string& display,
                                  std::string& error) {
    const unsigned long window = test::StartBundledGame(zt, root, display, false, error);
    if (window != 0 &&
        !zt.WaitFor([&] { return zt.Output().find("screen: portal_logo working drawn") != std::string::npos; })) {
        error = "no logo drawn\n" + zt.Describe();
        return 0;
    }
    return window;
}

// Without a window manager nothing asks the program to close: another client may destroy its window outright.
// The window's loss ends the run as a quit does: exit code 0, the log's closing line, the settings written.
TEST(ZtWindow, AWindowDestroyedUnderTheGameEndsTheRunNormally) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;

    cTempFolder root;
    const std::string settings = root / "data_home/Kestrow/zt/zt.xml";
    test::cChildProcess zt;
    std::string error;
    const unsigned long window = StartToTheFirstLogo(zt, root, display, error);
    ASSERT_NE(window, 0u) << error;
    ASSERT_EQ(unlink(settings.c_str()), 0) << "the settings are written again on the way out";

    test::Shell("DISPLAY=" + display + " xdotool windowclose " + std::to_string(window));
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
    const std::string log = cTempFolder::ReadFile(root / "work/zt_0.txt");
    EXPECT_NE(log.find(" Log end: "), std::string::npos) << log;
    EXPECT_NE(cTempFolder::ReadFile(settings).find("video.window"), std::string::npos) << "no settings saved";
    EXPECT_EQ(zt.Output().find("X Error"), std::string::npos) << zt.Output();
}

// Xlib's own answer to a failed request ends the process on the spot; one about a window of another client
// that went away is no fault of the game's, which plays on and later ends the normal way.
TEST(ZtWindow, AFailedRequestAboutAnotherClientsGoneWindowLeavesTheGameRunning) {
    std::string unavailable;
    const std::string display = test::BundledGameDisplay(unavailable);
    if (display.empty())
        GTEST_SKIP() << unavailable;

    cTempFolder root;
    test::cChildProcess zt;
    std::string error;
    const unsigned long window = StartToTheFirstLogo(zt, root, display, error);
    ASSERT_NE(window, 0u) << error;

    ASSERT_TRUE(DragFromAGoneWindow(display, window, error)) << error;
    // Two moves of the pointer read after the drag's messages: the failures of the answers have come back by
    // the second.
    const std::string xdotool = "DISPLAY=" + display + " xdotool ";
    for (const char* place : {"100 100", "200 150"}) {
        const std::string seen = std::string("input: pointer at ") + place;
        test::Shell(xdotool + "mousemove --window " + std::to_string(window) + " " + place);
        ASSERT_TRUE(zt.WaitFor([&] { return zt.Output().find(seen) != std::string::npos || !zt.IsRunning(); }))
            << zt.Describe();
        ASSERT_TRUE(zt.IsRunning()) << zt.Describe();
    }
    EXPECT_NE(zt.Output().find("not ours and gone, failed"), std::string::npos) << zt.Output();

    test::Shell(xdotool + "windowclose " + std::to_string(window));
    EXPECT_EQ(zt.WaitExit(), 0) << zt.Describe();
    EXPECT_NE(cTempFolder::ReadFile(root / "work/zt_0.txt").find(" Log end: "), std::string::npos);
    EXPECT_EQ(zt.Output().find("X Error"), std::string::npos) << zt.Output();
}

} // namespace
