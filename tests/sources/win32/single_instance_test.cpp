#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/single_instance.h"
#include "sources/win32/application.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace {

// Each test has a data folder and two runtime folders of its own: a copy started with another runtime
// folder, or with none, must still find the copy that holds the data folder.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = root / "data";
        runtime = root / "runtime";
        otherRuntime = root / "other_runtime";
        for (const std::string& folder : {data, runtime, otherRuntime})
            ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override {
        platform::ReleaseSingleInstance();
        SingletoneBase::DestroyAll();
    }

    // A child that holds the lock of the data folder and answers one raise request, then exits 0.
    pid_t StartHolder(const std::string& folder) {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        pid_t child = fork();
        if (child == 0) {
            std::string note;
            if (platform::AcquireSingleInstance(folder, "zt", note) != platform::eInstance::First)
                _exit(2);
            char byte = 'x';
            (void)!write(ready[1], &byte, 1);
            _exit(test::WaitUntil([] { return platform::TakeRaiseRequest(); }, test::kSlowDeadline,
                                  std::chrono::milliseconds(1))
                      ? 0
                      : 3);
        }
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        close(ready[1]);
        return child;
    }
    static int ExitOf(pid_t child) {
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    cTempFolder root;
    std::string data, runtime, otherRuntime;
};

TEST_F(SingleInstanceTest, ASecondCopyOnTheDataFolderIsRefusedAndRaisesTheFirstWhateverItsRuntimeFolder) {
    struct sCase {
        const char* name;
        const char* runtimeFolder; // nullptr: unset
    };
    const std::string other = otherRuntime;
    const sCase cases[] = {{"the same runtime folder", runtime.c_str()},
                           {"another runtime folder", other.c_str()},
                           {"no runtime folder", nullptr}};
    for (const sCase& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        const pid_t holder = StartHolder(data);
        if (c.runtimeFolder)
            setenv("XDG_RUNTIME_DIR", c.runtimeFolder, 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        std::string note;
        EXPECT_EQ(platform::AcquireSingleInstance(data, "zt", note), platform::eInstance::AlreadyRunning);
        EXPECT_TRUE(platform::ActivateRunningInstance(data, "zt"));
        EXPECT_EQ(ExitOf(holder), 0) << "the first copy was asked to come forward";
        // The holder is gone: the lock is free again.
        EXPECT_EQ(platform::AcquireSingleInstance(data, "zt", note), platform::eInstance::First) << note;
        EXPECT_EQ(note, "");
        platform::ReleaseSingleInstance();
    }
}

TEST_F(SingleInstanceTest, CopiesOnDifferentDataFoldersRunSideBySide) {
    const std::string second = root / "second_data";
    ASSERT_EQ(mkdir(second.c_str(), 0700), 0);
    const pid_t holder = StartHolder(data);
    std::string note;
    EXPECT_EQ(platform::AcquireSingleInstance(second, "zt", note), platform::eInstance::First) << note;
    platform::ReleaseSingleInstance();
    EXPECT_TRUE(platform::ActivateRunningInstance(data, "zt"));
    EXPECT_EQ(ExitOf(holder), 0);
}

TEST_F(SingleInstanceTest, NoRunningCopyAnswersNothing) {
    EXPECT_FALSE(platform::ActivateRunningInstance(data, "zt"));
    // Not even one that left its lock file behind, naming a socket that has gone with it.
    ASSERT_TRUE(cTempFolder::WriteFile(data + "/zt.lock", runtime + "/gone.sock\n"));
    EXPECT_FALSE(platform::ActivateRunningInstance(data, "zt"));
}

// A data folder that cannot be written still gets one copy at a time: the lock is the folder itself. The
// lock file there cannot name the socket, which the note tells. (The superuser writes into such a folder:
// game/second_start takes a read-only mount for that.)
TEST_F(SingleInstanceTest, AReadOnlyDataFolderStillKeepsASecondCopyOut) {
    if (geteuid() == 0)
        GTEST_SKIP() << "a folder's permissions do not hold the superuser back";
    for (const bool leftLockFile : {true, false}) {
        SCOPED_TRACE(leftLockFile ? "with an earlier run's lock file" : "without a lock file");
        const std::string folder = root / (leftLockFile ? "read_only_with_lock" : "read_only");
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        if (leftLockFile) {
            ASSERT_TRUE(cTempFolder::WriteFile(folder + "/zt.lock", ""));
        }
        ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
        const pid_t holder = StartHolder(folder);
        std::string note;
        EXPECT_EQ(platform::AcquireSingleInstance(folder, "zt", note), platform::eInstance::AlreadyRunning);
        EXPECT_TRUE(platform::ActivateRunningInstance(folder, "zt")) << "through this runtime folder";
        EXPECT_EQ(ExitOf(holder), 0);
        EXPECT_EQ(platform::AcquireSingleInstance(folder, "zt", note), platform::eInstance::First);
        const std::string cannotName =
            "The single-instance lock file " + folder + "/zt.lock cannot name its socket";
        EXPECT_EQ(note.find(cannotName), 0u) << note;
        platform::ReleaseSingleInstance();
        ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    }
}

TEST_F(SingleInstanceTest, TheClaimOfASecondCopyAsksTheFirstToComeForward) {
    const pid_t holder = StartHolder(data);
    {
        cInstanceClaim claim;
        EXPECT_FALSE(claim.Claim(data, "zt"));
        EXPECT_TRUE(claim.Answered());
    }
    EXPECT_EQ(ExitOf(holder), 0);
    cInstanceClaim claim;
    EXPECT_TRUE(claim.Claim(data, "zt"));
    EXPECT_EQ(claim.GetReport(), "");
}

TEST_F(SingleInstanceTest, TheWindowIsMadeWhateverLockAnotherProcessHolds) {
    // The claim is the run function's, made before the settings are read; the window only follows it.
    platform::SetBackendForTests(platform::eBackend::Headless);
    platform::headless::Reset();
    const pid_t holder = StartHolder(data);
    sStartupInfo info;
    info.singleInstance = true;
    EXPECT_TRUE(cWin32Application::Instance()->CreateAppWindow(info, "zt", "Loading..."));
    EXPECT_EQ(platform::headless::GetRecord().windowsCreated, 1);
    EXPECT_TRUE(platform::ActivateRunningInstance(data, "zt"));
    EXPECT_EQ(ExitOf(holder), 0);
}

} // namespace
