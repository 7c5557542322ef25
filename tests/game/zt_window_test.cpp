// labels: display
// The real program on an X display opens its window through the graphics device and shows a black
// 1024 x 768 client area; a screenshot proves it (left as a PNG picture in the test output folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "tests/support/child_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_support.h"

namespace {

TEST(ZtWindow, ShowsABlack1024By768ClientArea) {
    const char* display = std::getenv("ZT_TEST_DISPLAY");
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

} // namespace
