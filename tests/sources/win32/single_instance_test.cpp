#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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
        EXPECT_EQ(platform::ActivateRunningInstance(data, "zt"), platform::eRaise::Answered);
        EXPECT_EQ(ExitOf(holder), 0) << "the first copy was asked to come forward";
        // The holder is gone: the lock is free again.
        EXPECT_EQ(platform::AcquireSingleInstance(data, "zt", note), platform::eInstance::First) << note;
        EXPECT_EQ(note, "");
        platform::ReleaseSingleInstance();
    }
}

// The build before the folder lock, as it took its lock: zt.lock in the data folder opened for reading and
// writing (made when missing), an exclusive flock without waiting, and, once held, its socket's path written
// over the file's bytes. Returns the open file (-1 when it could not be opened), with `held` telling whether
// the lock was taken.
int EarlierBuildLock(const std::string& folder, const std::string& socketPath, bool& held) {
    const int fd = open((folder + "/zt.lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (held) {
        const std::string line = socketPath + "\n";
        if (ftruncate(fd, 0) != 0 || pwrite(fd, line.data(), line.size(), 0) != ssize_t(line.size()))
            held = false;
    }
    return fd;
}

// The modification time and the bytes of a file, to tell that nobody wrote it.
std::string Stamp(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return "missing";
    return std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " " +
           cTempFolder::ReadFile(path);
}

// A player updates while the earlier build runs and starts this one on the same folder: this one does not
// run, writes nothing (the lock file keeps the earlier copy's socket), and asks the earlier copy to come
// forward through the socket its lock file names, whatever this copy's runtime folder.
TEST_F(SingleInstanceTest, AnEarlierBuildHoldingTheLockFileKeepsThisBuildOut) {
    const std::string socketPath = root / "earlier.sock";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t earlier = fork();
    if (earlier == 0) {
        bool held = false;
        EarlierBuildLock(data, socketPath, held);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
        const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (!held || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 4) != 0)
            _exit(2);
        (void)!write(ready[1], "x", 1);
        // Answers one request to come forward, as that build did (and gives up when none comes).
        pollfd waiting{listener, POLLIN, 0};
        if (poll(&waiting, 1, 60000) != 1)
            _exit(4);
        const int client = accept(listener, nullptr, nullptr);
        char request = 0;
        _exit(client >= 0 && recv(client, &request, 1, 0) == 1 && request == 'r' &&
                      send(client, "k", 1, MSG_NOSIGNAL) == 1
                  ? 0
                  : 3);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the earlier build took its lock";
    close(ready[0]);
    const std::string lockFile = data + "/zt.lock";
    const std::string before = Stamp(lockFile);
    ASSERT_EQ(cTempFolder::ReadFile(lockFile), socketPath + "\n");

    setenv("XDG_RUNTIME_DIR", otherRuntime.c_str(), 1);
    {
        cInstanceClaim claim;
        EXPECT_FALSE(claim.Claim(data, "zt")) << "this build must not run beside the earlier one";
        EXPECT_TRUE(claim.Answered());
    }
    EXPECT_EQ(Stamp(lockFile), before) << "the lock file keeps its bytes";
    EXPECT_EQ(ExitOf(earlier), 0) << "the earlier copy was asked to come forward";
    // The earlier copy gone, this build takes the folder and its lock file.
    cInstanceClaim claim;
    EXPECT_TRUE(claim.Claim(data, "zt"));
}

// The other order: this build runs and the earlier one is started on the same folder. The earlier build
// finds its lock file held and leaves; the file names this copy's socket, which is how it asks for the
// window.
TEST_F(SingleInstanceTest, ThisBuildRunningKeepsAnEarlierBuildOut) {
    std::string note;
    ASSERT_EQ(platform::AcquireSingleInstance(data, "zt", note), platform::eInstance::First) << note;
    const std::string named = cTempFolder::ReadFile(data + "/zt.lock");
    EXPECT_EQ(named.compare(0, runtime.size() + 1, runtime + "/"), 0) << named;
    const pid_t earlier = fork();
    if (earlier == 0) {
        bool held = false;
        const int fd = EarlierBuildLock(data, root / "earlier.sock", held);
        _exit(fd < 0 ? 2 : held ? 1 : 0);
    }
    EXPECT_EQ(ExitOf(earlier), 0) << "the earlier build must find the lock file held";
    EXPECT_EQ(cTempFolder::ReadFile(data + "/zt.lock"), named);
}

// A start at the moment the first copy leaves: the leaving copy says so instead of coming forward, and the
// start waits for it to go and takes the folder, after the leaving copy's last save, rather than leaving too.
TEST_F(SingleInstanceTest, AStartWaitsForACopyOnItsWayOutAndTakesTheFolderAfterItsLastSave) {
    const std::string lastSave = root / "last_save";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t first = fork();
    if (first == 0) {
        std::string note;
        if (platform::AcquireSingleInstance(data, "zt", note) != platform::eInstance::First)
            _exit(2);
        (void)!write(ready[1], "x", 1);
        if (!test::WaitUntil([] { return platform::TakeRaiseRequest(true); }, test::kSlowDeadline,
                             std::chrono::milliseconds(1)))
            _exit(3);
        // Its last save, then the folder goes with the process.
        _exit(cTempFolder::WriteFile(lastSave, "saved") ? 0 : 4);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    cInstanceClaim claim;
    EXPECT_TRUE(claim.Claim(data, "zt")) << "the start runs once the leaving copy has gone";
    EXPECT_EQ(claim.GetAnswer(), platform::eRaise::Leaving);
    EXPECT_EQ(cTempFolder::ReadFile(lastSave), "saved") << "the folder is taken after the last save";
    EXPECT_EQ(ExitOf(first), 0);
}

// The game's loop asked to end (a Quit waiting, as a closed window or SIGTERM leaves one) answers a request
// that came meanwhile as a copy on its way out, and does not come forward.
TEST_F(SingleInstanceTest, ALoopAskedToEndAnswersThatItIsLeaving) {
    platform::SetBackendForTests(platform::eBackend::Headless);
    platform::headless::Reset();
    int ready[2], go[2], raised[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(raised), 0);
    const pid_t first = fork();
    if (first == 0) {
        std::string note;
        sStartupInfo info;
        if (platform::AcquireSingleInstance(data, "zt", note) != platform::eInstance::First ||
            !cWin32Application::Instance()->CreateAppWindow(info, "zt", "Loading..."))
            _exit(2);
        (void)!write(ready[1], "x", 1);
        char byte = 0;
        if (read(go[0], &byte, 1) != 1)
            _exit(3);
        struct cIdle : cFrameListener {
            bool IsDeviceReady() override { return true; }
            bool Update(float) override { return true; }
            void UpdateInactive() override {}
            void Render() override {}
        } idle;
        platform::PostQuitMessage(0);
        cWin32Application::Instance()->Run(&idle);
        const char count = static_cast<char>('0' + platform::headless::GetRecord().raises);
        (void)!write(raised[1], &count, 1);
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // The request waits on the first copy's socket, named in its lock file, when the Quit comes.
    std::string socketPath = cTempFolder::ReadFile(data + "/zt.lock");
    ASSERT_FALSE(socketPath.empty());
    socketPath.pop_back();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << socketPath;
    ASSERT_EQ(send(client, "r", 1, MSG_NOSIGNAL), 1);
    ASSERT_EQ(write(go[1], "x", 1), 1);
    pollfd wait{client, POLLIN, 0};
    char reply = 0;
    EXPECT_EQ(poll(&wait, 1, 60000), 1);
    EXPECT_EQ(recv(client, &reply, 1, 0), 1);
    EXPECT_EQ(reply, 'q') << "a copy on its way out says so";
    close(client);
    char raises = 0;
    EXPECT_EQ(read(raised[0], &raises, 1), 1);
    EXPECT_EQ(raises, '0') << "its window does not come forward";
    EXPECT_EQ(ExitOf(first), 0);
    for (int* pair : {ready, go, raised}) {
        close(pair[0]);
        close(pair[1]);
    }
}

TEST_F(SingleInstanceTest, CopiesOnDifferentDataFoldersRunSideBySide) {
    const std::string second = root / "second_data";
    ASSERT_EQ(mkdir(second.c_str(), 0700), 0);
    const pid_t holder = StartHolder(data);
    std::string note;
    EXPECT_EQ(platform::AcquireSingleInstance(second, "zt", note), platform::eInstance::First) << note;
    platform::ReleaseSingleInstance();
    EXPECT_EQ(platform::ActivateRunningInstance(data, "zt"), platform::eRaise::Answered);
    EXPECT_EQ(ExitOf(holder), 0);
}

TEST_F(SingleInstanceTest, NoRunningCopyAnswersNothing) {
    EXPECT_EQ(platform::ActivateRunningInstance(data, "zt"), platform::eRaise::Unreached);
    // Not even one that left its lock file behind, naming a socket that has gone with it.
    ASSERT_TRUE(cTempFolder::WriteFile(data + "/zt.lock", runtime + "/gone.sock\n"));
    EXPECT_EQ(platform::ActivateRunningInstance(data, "zt"), platform::eRaise::Unreached);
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
        EXPECT_EQ(platform::ActivateRunningInstance(folder, "zt"), platform::eRaise::Answered)
            << "through this runtime folder";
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
    EXPECT_EQ(platform::ActivateRunningInstance(data, "zt"), platform::eRaise::Answered);
    EXPECT_EQ(ExitOf(holder), 0);
}

} // namespace
