// labels: display
// Starts the real game executable twice on an X display: the second copy must bring the first forward and
// leave without a window of its own; the first ends cleanly when asked to close.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/clock.h"

namespace {

pid_t Launch(const std::string& executable, const std::string& workFolder, const std::string& runtime,
             const std::string& display) {
    pid_t child = fork();
    if (child == 0) {
        if (chdir(workFolder.c_str()) != 0)
            _exit(90);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("XDG_DATA_HOME", (runtime + "/data_home").c_str(), 1);
        unsetenv("ZT_PLATFORM");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
        _exit(91);
    }
    return child;
}

// Waits up to the time for the child to end; -1 when it still runs.
int WaitExit(pid_t child, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 10) {
        int status = 0;
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        platform::SleepMs(10);
    }
    return -1;
}

TEST(ZtProcess, SecondCopyLeavesTheFirstRunning) {
    const char* display = std::getenv("ZT_TEST_DISPLAY");
    const char* binaries = std::getenv("ZT_BINARY_DIR");
    if (!display || !*display || !binaries)
        GTEST_SKIP() << "no X display for this run";

    char pattern[] = "/tmp/zt_process_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string root = pattern;
    std::string work = root + "/work";
    ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((work + "/data").c_str(), 0700), 0);
    std::string executable = std::string(binaries) + "/zt";

    pid_t first = Launch(executable, work, root, display);
    // The first copy holds the lock once its socket exists.
    std::string socketPath = root + "/ztmy_project.sock";
    struct stat info {};
    for (int i = 0; i < 3000 && stat(socketPath.c_str(), &info) != 0; ++i)
        platform::SleepMs(10);
    ASSERT_EQ(stat(socketPath.c_str(), &info), 0) << "first copy never took the instance lock";

    pid_t second = Launch(executable, work, root, display);
    EXPECT_EQ(WaitExit(second, 20000), 0);
    EXPECT_EQ(WaitExit(first, 200), -1) << "the first copy must still run";

    // A termination request reaches the game like the window manager's close button.
    kill(first, SIGTERM);
    EXPECT_EQ(WaitExit(first, 20000), 0);
    if (WaitExit(first, 0) == -1)
        kill(first, SIGKILL);
    // Settings saved on the way out; the log written in the working folder.
    EXPECT_EQ(stat((root + "/data_home/Kestrow/zt/zt.xml").c_str(), &info), 0);
    EXPECT_EQ(stat((work + "/zt_0.txt").c_str(), &info), 0);
    std::string command = "rm -rf '" + root + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace
