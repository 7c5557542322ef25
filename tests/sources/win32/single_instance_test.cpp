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
#include "tests/support/wait.h"

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zt_instance_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    void TearDown() override {
        platform::ReleaseSingleInstance();
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // A child that holds the instance lock of that name and answers one raise request, then exits 0.
    pid_t StartHolder(const std::string& name, int ready[2]) {
        EXPECT_EQ(pipe(ready), 0);
        pid_t child = fork();
        if (child == 0) {
            if (platform::AcquireSingleInstance(name) != platform::eInstance::First)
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
        return child;
    }

    std::string folder;
};

TEST_F(SingleInstanceTest, SecondCopyIsRefusedAndRaisesTheFirst) {
    int ready[2];
    pid_t holder = StartHolder("demo", ready);
    EXPECT_EQ(platform::AcquireSingleInstance("demo"), platform::eInstance::AlreadyRunning);
    EXPECT_TRUE(platform::ActivateRunningInstance("demo"));
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The holder is gone: the lock is free again.
    EXPECT_EQ(platform::AcquireSingleInstance("demo"), platform::eInstance::First);
}

TEST_F(SingleInstanceTest, NoRunningCopyAnswersNothing) {
    EXPECT_FALSE(platform::ActivateRunningInstance("nobody"));
}

TEST_F(SingleInstanceTest, ApplicationCreatesNoWindowWhenAnotherCopyRuns) {
    platform::SetBackendForTests(platform::eBackend::Headless);
    platform::headless::Reset();
    int ready[2];
    pid_t holder = StartHolder("ztmy_project", ready);
    sStartupInfo info;
    info.singleInstance = true;
    EXPECT_FALSE(cWin32Application::Instance()->CreateAppWindow(info, "zt", "Loading..."));
    EXPECT_EQ(platform::headless::GetRecord().windowsCreated, 0);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_EQ(WEXITSTATUS(status), 0); // it was asked to come forward
    SingletoneBase::DestroyAll();
}

TEST_F(SingleInstanceTest, WithoutTheFlagNoLockIsTaken) {
    platform::SetBackendForTests(platform::eBackend::Headless);
    platform::headless::Reset();
    sStartupInfo info;
    info.singleInstance = false;
    EXPECT_TRUE(cWin32Application::Instance()->CreateAppWindow(info, "zt", "Loading..."));
    struct stat unused {};
    EXPECT_NE(stat((folder + "/ztmy_project.lock").c_str(), &unused), 0);
    SingletoneBase::DestroyAll();
}

} // namespace
