// labels: display
// Starts the real game executable twice on an X display: the second copy must bring the first forward and
// leave without a window of its own; the first ends cleanly when asked to close.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_support.h"

namespace {

std::unique_ptr<test::cChildProcess> Launch(const std::string& executable, const std::string& workFolder,
                                            const std::string& runtime, const std::string& display) {
    auto child = std::make_unique<test::cChildProcess>();
    child->SetEnv("DISPLAY", display.c_str());
    child->SetEnv("XDG_RUNTIME_DIR", runtime.c_str());
    child->SetEnv("XDG_DATA_HOME", (runtime + "/data_home").c_str());
    child->SetEnv("ZT_PLATFORM", nullptr);
    child->SetEnv("SDL_AUDIODRIVER", "dummy");
    child->AddLogFile(workFolder + "/zt_0.txt");
    child->Start(executable, {}, workFolder);
    return child;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

TEST(ZtProcess, SecondCopyLeavesTheFirstRunning) {
    const char* display = test::TestDisplay();
    const char* binaries = std::getenv("ZT_BINARY_DIR");
    if (!display || !*display || !binaries)
        GTEST_SKIP() << "no X display for this run";

    cTempFolder root;
    const std::string work = root / "work";
    ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((work + "/data").c_str(), 0700), 0);
    const std::string executable = std::string(binaries) + "/zt";

    auto first = Launch(executable, work, root.Path(), display);
    // The first copy holds the lock once its socket exists.
    const std::string socketPath = root / "ztmy_project.sock";
    ASSERT_TRUE(first->WaitFor([&] { return Exists(socketPath); }))
        << "first copy never took the instance lock\n" << first->Describe();

    auto second = Launch(executable, work, root.Path(), display);
    EXPECT_EQ(second->WaitExit(), 0) << second->Describe();
    EXPECT_TRUE(first->IsRunning()) << "the first copy must still run\n" << first->Describe();

    // A termination request ends the game through its normal way out, without asking.
    EXPECT_EQ(first->Stop(), 0) << first->Describe();
    // Settings saved on the way out; the log written in the working folder.
    EXPECT_TRUE(Exists(root / "data_home/Kestrow/zt/zt.xml"));
    EXPECT_TRUE(Exists(work + "/zt_0.txt"));
}

} // namespace
