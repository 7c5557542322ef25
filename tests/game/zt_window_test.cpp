// labels: display
// The real program on an X display opens its window through the graphics device and shows a black
// 1024 x 768 client area; a screenshot proves it (left as a PNG picture in the test output folder).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "tests/support/child_process.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"

namespace {

TEST(ZtWindow, ShowsABlack1024By768ClientArea) {
    const char* display = std::getenv("ZT_TEST_DISPLAY");
    const char* binaries = std::getenv("ZT_BINARY_DIR");
    if (!display || !*display || !binaries)
        GTEST_SKIP() << "no X display for this run";

    cTempFolder root;
    const std::string work = root / "work";
    const std::string settings = root / "data_home/Kestrow/zt";
    ASSERT_EQ(std::system(("mkdir -p '" + work + "/data' '" + settings + "'").c_str()), 0);
    ASSERT_TRUE(cTempFolder::WriteFile(settings + "/zt.xml",
                                       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config>\n\t<config>\n"
                                       "\t\t<item id=\"video.window\" value=\"1\"/>\n"
                                       "\t\t<item id=\"video.width\" value=\"1024\"/>\n"
                                       "\t\t<item id=\"video.height\" value=\"768\"/>\n"
                                       "\t</config>\n</config>\n"));

    // On the CI machine a windowed start has, now and then, shown no window with this process and name
    // for minutes while the program ran on and ended cleanly when asked. Until that is understood, a start
    // that shows no window is reported here with the windows on the display and the program's threads,
    // and the program is started once more; a second start without a window fails the test.
    sScreenshot shot;
    std::string error;
    bool black = false;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        auto zt = std::make_unique<test::cChildProcess>();
        zt->SetEnv("DISPLAY", display);
        zt->SetEnv("XDG_RUNTIME_DIR", root.Path().c_str());
        zt->SetEnv("XDG_DATA_HOME", (root / "data_home").c_str());
        zt->SetEnv("ZT_PLATFORM", nullptr);
        zt->SetEnv("SDL_AUDIODRIVER", "dummy");
        zt->AddLogFile(work + "/zt_0.txt");
        ASSERT_TRUE(zt->Start(std::string(binaries) + "/zt", {}, work)) << zt->Describe();

        // The window may show a frame or two before the first clear: wait until the whole area is black.
        shot = sScreenshot();
        error.clear();
        black = false;
        bool found = false;
        zt->WaitFor([&] {
            unsigned long window = FindWindowOf(display, zt->GetPid(), "Loading...", error);
            found = found || window != 0;
            if (!window || !GrabWindow(display, window, shot, error) || shot.width != 1024 || shot.height != 768)
                return false;
            black = true;
            for (uint32_t pixel : shot.rgb)
                black &= pixel == 0;
            return black;
        }, attempt == 1 ? std::chrono::milliseconds(std::chrono::seconds(90)) : test::kChildDeadline);
        if (!found && attempt == 1 && zt->IsRunning()) {
            std::printf("start %d showed no window: %s\n%s%s\n", attempt, error.c_str(),
                        DescribeWindows(display).c_str(), zt->Describe().c_str());
            zt->Stop();
            continue;
        }
        EXPECT_EQ(shot.width, 1024) << error << "\n" << DescribeWindows(display) << zt->Describe();
        EXPECT_EQ(shot.height, 768);
        EXPECT_TRUE(black) << "the client area is not all black";
        EXPECT_EQ(zt->Stop(), 0) << zt->Describe();
        break;
    }
    SaveScreenshot(shot, CurrentTestName());
}

} // namespace
