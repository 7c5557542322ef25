// labels: display
// The real program on an X display opens its window through the graphics device and shows a black
// 1024 x 768 client area; a screenshot proves it (left as zt_window.ppm in the test folder).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/clock.h"
#include "tests/support/screenshot.h"

namespace {

int WaitExit(pid_t child, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 10) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        platform::SleepMs(10);
    }
    return -1;
}

TEST(ZtWindow, ShowsABlack1024By768ClientArea) {
    const char* display = std::getenv("ZT_TEST_DISPLAY");
    const char* binaries = std::getenv("ZT_BINARY_DIR");
    if (!display || !*display || !binaries)
        GTEST_SKIP() << "no X display for this run";

    char pattern[] = "/tmp/zt_window_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string root = pattern;
    std::string work = root + "/work";
    std::string settings = root + "/data_home/Kestrow/zt";
    ASSERT_EQ(std::system(("mkdir -p '" + work + "/data' '" + settings + "'").c_str()), 0);
    {
        std::ofstream file(settings + "/zt.xml");
        file << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config>\n\t<config>\n"
                "\t\t<item id=\"video.window\" value=\"1\"/>\n"
                "\t\t<item id=\"video.width\" value=\"1024\"/>\n"
                "\t\t<item id=\"video.height\" value=\"768\"/>\n"
                "\t</config>\n</config>\n";
    }

    std::string executable = std::string(binaries) + "/zt";
    pid_t child = fork();
    if (child == 0) {
        if (chdir(work.c_str()) != 0)
            _exit(90);
        setenv("DISPLAY", display, 1);
        setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data_home").c_str(), 1);
        unsetenv("ZT_PLATFORM");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
        _exit(91);
    }

    // The window may show a frame or two before the first clear: wait until the whole area is black.
    sScreenshot shot;
    std::string error;
    bool black = false;
    for (int attempt = 0; attempt < 300 && !black; ++attempt) {
        platform::SleepMs(100);
        if (WaitExit(child, 0) != -1)
            break;
        if (!GrabWindow(display, "Loading...", shot, error) || shot.width != 1024 || shot.height != 768)
            continue;
        black = true;
        for (uint32_t pixel : shot.rgb)
            black &= pixel == 0;
    }
    SavePpm(shot, "zt_window.ppm");
    EXPECT_EQ(shot.width, 1024) << error;
    EXPECT_EQ(shot.height, 768);
    EXPECT_TRUE(black) << "the client area is not all black";

    kill(child, SIGTERM);
    EXPECT_EQ(WaitExit(child, 20000), 0);
    if (WaitExit(child, 0) == -1)
        kill(child, SIGKILL);
    EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

} // namespace
