// labels: display
// Starts the real game executable twice on an X display: the second copy must bring the first forward and
// leave without a window of its own and without writing anything (whatever its runtime folder); the first
// ends cleanly when asked to close.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_support.h"

namespace {

// runtime: the runtime folder, or "" for none. traced: the program prints its frame loop's lines.
std::unique_ptr<test::cChildProcess> Launch(const std::string& executable, const std::string& workFolder,
                                            const std::string& root, const std::string& runtime,
                                            const std::string& display, bool traced = false) {
    auto child = std::make_unique<test::cChildProcess>();
    child->SetEnv("ZT_INPUT_TRACE", traced ? "1" : nullptr);
    child->SetEnv("DISPLAY", display.c_str());
    child->SetEnv("XDG_RUNTIME_DIR", runtime.empty() ? nullptr : runtime.c_str());
    child->SetEnv("XDG_DATA_HOME", (root + "/data_home").c_str());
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

// Every file below the folder, with its size and its last change when `changes` is set (the running copy's
// log grows meanwhile).
std::string FilesBelow(const std::string& folder, bool changes) {
    return test::Shell("find '" + folder + "' -printf '" + (changes ? "%P %s %T@\\n" : "%P\\n") + "' | sort");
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

    const std::string settings = root / "data_home/Kestrow/zt";
    ASSERT_EQ(std::system(("mkdir -p '" + settings + "'").c_str()), 0);
    const std::string settingsText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n\t<config>\n"
                                     "\t\t<item id=\"video.window\" value=\"1\"/>\n\t</config>\n</config>";
    ASSERT_TRUE(cTempFolder::WriteFile(settings + "/zt.xml", settingsText));
    const std::string runtime = root / "runtime", otherRuntime = root / "other_runtime";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(otherRuntime.c_str(), 0700), 0);

    auto first = Launch(executable, work, root.Path(), runtime, display, true);
    // The first copy holds the data folder once its lock file names its socket.
    ASSERT_TRUE(first->WaitFor([&] { return !cTempFolder::ReadFile(settings + "/zt.lock").empty(); }))
        << "first copy never took the instance lock\n"
        << first->Describe();
    // It answers a second copy from its frame loop: a copy started while the first still loads (a few seconds
    // under the sanitizers on a loaded machine) is told that it did not answer, which is right but not this
    // test's case.
    ASSERT_TRUE(first->WaitForLine("input: ready"))
        << "first copy never reached its frame loop\n"
        << first->Describe();
    const std::string data = FilesBelow(root / "data_home", true), working = FilesBelow(work, false);

    for (const std::string& secondRuntime : {runtime, otherRuntime, std::string()}) {
        SCOPED_TRACE(secondRuntime.empty() ? "no runtime folder" : secondRuntime);
        auto second = Launch(executable, work, root.Path(), secondRuntime, display);
        EXPECT_EQ(second->WaitExit(), 0) << second->Describe();
        EXPECT_NE(
            second->Output().find("zt already runs on " + settings + ": its window was brought forward"),
            std::string::npos)
            << second->Describe();
        EXPECT_TRUE(first->IsRunning()) << "the first copy must still run\n" << first->Describe();
        EXPECT_EQ(cTempFolder::ReadFile(settings + "/zt.xml"), settingsText);
        EXPECT_EQ(FilesBelow(root / "data_home", true), data);
        EXPECT_EQ(FilesBelow(work, false), working) << "no new log";
    }

    // A termination request ends the game through its normal way out, without asking.
    EXPECT_EQ(first->Stop(), 0) << first->Describe();
    // Settings saved on the way out; the log written in the working folder.
    EXPECT_NE(cTempFolder::ReadFile(settings + "/zt.xml"), settingsText);
    EXPECT_TRUE(Exists(work + "/zt_0.txt"));
}

// A closed terminal (SIGHUP) and an interrupt (SIGINT) end the game as a termination request does: the normal
// way out, the settings saved and the log ended, status 0. A hang-up used to end it on the spot with status
// 129, nothing saved.
TEST(ZtProcess, AHangUpOrAnInterruptEndsTheGameAsATerminationDoes) {
    const char* display = test::TestDisplay();
    const char* binaries = std::getenv("ZT_BINARY_DIR");
    if (!display || !*display || !binaries)
        GTEST_SKIP() << "no X display for this run";
    const struct {
        const char* name;
        int signal;
    } cases[] = {{"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cTempFolder root;
        const std::string work = root / "work", settings = root / "data_home/Kestrow/zt";
        ASSERT_EQ(std::system(("mkdir -p '" + work + "/data' '" + settings + "'").c_str()), 0);
        const std::string settingsText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n\t<config>\n"
                                         "\t\t<item id=\"video.window\" value=\"1\"/>\n\t</config>\n</config>";
        ASSERT_TRUE(cTempFolder::WriteFile(settings + "/zt.xml", settingsText));
        auto game = Launch(std::string(binaries) + "/zt", work, root.Path(), root.Path(), display, true);
        ASSERT_TRUE(game->WaitForLine("input: ready")) << game->Describe();
        ASSERT_EQ(kill(game->GetPid(), c.signal), 0);
        EXPECT_EQ(game->WaitExit(), 0) << game->Describe();
        EXPECT_NE(cTempFolder::ReadFile(settings + "/zt.xml"), settingsText) << "the settings saved on the way out";
        EXPECT_NE(cTempFolder::ReadFile(work + "/zt_0.txt").find(" Log end: "), std::string::npos)
            << game->Describe();
    }
}

} // namespace
