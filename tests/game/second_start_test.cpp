// A second start while a first copy holds the data folder brings the first forward and leaves before it
// writes anything: the settings file keeps its bytes, the data folder and the working folder keep their files
// (no new log), and no window is made. Whatever the second copy's runtime folder is, and also on a read-only
// data folder. A first copy that does not answer is told in a message box. A first copy on its way out is
// waited for, which a notice on the screen tells.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "game/run_game.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/single_instance.h"
#include "source/singleton.h"
#include "sources/win32/application.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace {

// Every file below the folder with its size and its last change, by path.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat info {};
        if (lstat(entry.path().c_str(), &info) != 0)
            continue;
        files[entry.path().string()] = std::to_string(info.st_size) + " bytes, changed " +
                                       std::to_string(info.st_mtim.tv_sec) + "." +
                                       std::to_string(info.st_mtim.tv_nsec);
    }
    return files;
}

// Sets an environment variable (nullptr: unsets it) for one scope.
class cEnvironment {
public:
    cEnvironment(const char* name, const char* value) : m_name(name) {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        m_old = old ? old : "";
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~cEnvironment() {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name, m_old;
    bool m_had = false;
};

// A first copy: a process that holds the data folder with the runtime folder, then runs `then` and exits with
// its result. Returns once the folder is held; -1 when it was not.
pid_t StartFirstCopy(const std::string& folder, const std::string& runtime, const std::function<int()>& then) {
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t first = fork();
    if (first == 0) {
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        std::string note;
        if (platform::AcquireSingleInstance(folder, "zt", note) != platform::eInstance::First)
            _exit(2);
        (void)!write(ready[1], "x", 1);
        _exit(then());
    }
    close(ready[1]);
    char byte = 0;
    const bool held = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    return held ? first : -1;
}

TEST(SecondStart, LeavesEveryFileAsItWasAndBringsTheFirstForward) {
    cTempFolder root;
    const std::string runtime = root / "runtime", otherRuntime = root / "other_runtime", work = root / "work";
    const std::string folder = root / "data_home/Kestrow/zt";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "' '" + work + "/data'").c_str()), 0);
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(otherRuntime.c_str(), 0700), 0);
    const std::string settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n\t<config>\n"
                                 "\t\t<item id=\"music_volume\" value=\"0.25\"/>\n\t</config>\n</config>";
    ASSERT_TRUE(cTempFolder::WriteFile(folder + "/zt.xml", settings));
    ASSERT_TRUE(cTempFolder::WriteFile(folder + "/profiles.data", std::string("\x08\0\0\0", 4)));
    cEnvironment dataHome("XDG_DATA_HOME", (root / "data_home").c_str());
    platform::SetBackendForTests(platform::eBackend::Headless);
    const std::string before = std::filesystem::current_path().string();
    std::filesystem::current_path(work);

    const std::string other = otherRuntime;
    const struct {
        const char* name;
        const char* runtimeFolder; // nullptr: unset
    } cases[] = {{"the same runtime folder", runtime.c_str()},
                 {"another runtime folder", other.c_str()},
                 {"no runtime folder", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::headless::Reset();
        // The first copy: a process holding the data folder that answers one request to come forward.
        const pid_t first = StartFirstCopy(folder, runtime, [] {
            return test::WaitUntil([] { return platform::TakeRaiseRequest(); }, test::kSlowDeadline,
                                   std::chrono::milliseconds(1))
                       ? 0
                       : 3;
        });
        ASSERT_GT(first, 0);
        const auto filesBefore = FilesBelow(root.Path());

        cEnvironment runtimeFolder("XDG_RUNTIME_DIR", c.runtimeFolder);
        sStartupInfo info;
        info.singleInstance = true;
        testing::internal::CaptureStdout();
        EXPECT_EQ(RunGame(info), 0);
        const std::string said = testing::internal::GetCapturedStdout();

        EXPECT_EQ(said, "zt already runs on " + folder + ": its window was brought forward\n");
        EXPECT_EQ(platform::headless::GetRecord().windowsCreated, 0);
        EXPECT_EQ(FilesBelow(root.Path()), filesBefore);
        EXPECT_EQ(cTempFolder::ReadFile(folder + "/zt.xml"), settings);
        int status = 0;
        ASSERT_EQ(waitpid(first, &status, 0), first);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the first copy was asked to come forward";
        EXPECT_TRUE(SingletoneBase::GetCreationOrder().empty()) << "the second copy leaves nothing behind";
    }
    std::filesystem::current_path(before);
}

// The cases a player meets, each in a process of its own with a mount namespace of its own (the tests run as
// root, which a folder's permission bits do not hold back: the read-only data folder is a read-only bind
// mount): a first copy that is stopped; a first copy on a read-only data folder, which cannot name its socket
// there, started with another runtime folder than the second; a first copy that says it is leaving but never
// lets the folder go. The second start leaves, writes nothing, makes no window and tells the player in a
// message box that the copy does not answer, or, where it could not reach it, that another copy runs on the
// data, or that the copy is still closing. While it waits for the copy that is leaving, a notice on the screen
// says so, and goes when the wait ends.
TEST(SecondStart, ACopyThatNeitherComesForwardNorGoesIsToldOnTheScreenAndNothingIsWritten) {
    const char* sources = std::getenv("ZT_SOURCE_DIR");
    ASSERT_NE(sources, nullptr);
    constexpr uint32_t kLeavingWaitMs = 2000;
    // Only a copy that was reached and said nothing is called one that does not answer: the copy on a
    // read-only folder, out of this start's reach, runs well, and ending it would lose its play.
    const auto notAnswering = [](const std::string& folder) {
        return "it did not answer\nwindows 0\nbox: The game is already running: Another copy of the game runs on "
               "this player data but does not answer: it may be stopped or hung.\nEnd that copy, then start the "
               "game again.\nData folder: " +
               folder + "\n";
    };
    const auto outOfReach = [](const std::string& folder) {
        return "it could not be reached\nwindows 0\nbox: The game is already running: Another copy of the game "
               "runs on this player data.\nPlay on in that copy, or close it and start the game again.\nData "
               "folder: " +
               folder + "\n";
    };
    const auto stillClosing = [](const std::string& folder) {
        return "it is leaving but has not let the folder go\nwindows 0\nnotice through the wait: The game is "
               "starting: Another copy of the game is closing and saving this player data.\nThe game starts as "
               "soon as that copy has closed.\nData folder: " +
               folder +
               "\nbox: The other copy has not closed: Another copy of the game began closing on this player data a "
               "while ago but still has not finished: it may be saving to a slow disk, or it may be stuck.\nWait "
               "until it has closed, or end it, then start the game again.\nData folder: " +
               folder + "\n";
    };
    enum class eFirst { Stopped, Runs, Leaving };
    const struct {
        const char* name;
        bool readOnly;
        eFirst first;
        std::function<std::string(const std::string&)> told;
    } cases[] = {{"a stopped first copy", false, eFirst::Stopped, notAnswering},
                 {"a read-only data folder and another runtime folder", true, eFirst::Runs, outOfReach},
                 {"a first copy leaving that never goes", false, eFirst::Leaving, stillClosing}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cTempFolder root;
        const std::string runtime = root / "runtime", otherRuntime = root / "other_runtime";
        const std::string work = root / "work";
        const std::string folder = root / "data_home/Kestrow/zt";
        ASSERT_EQ(std::system(("mkdir -p '" + folder + "' '" + work + "'").c_str()), 0);
        for (const char* group : {"data", "localization"})
            ASSERT_EQ(symlink((std::string(sources) + "/content/" + group).c_str(), (work + "/" + group).c_str()),
                      0)
                << group;
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(otherRuntime.c_str(), 0700), 0);
        ASSERT_TRUE(cTempFolder::WriteFile(folder + "/zt.xml", "<config><config/></config>"));
        cEnvironment dataHome("XDG_DATA_HOME", (root / "data_home").c_str());
        platform::SetBackendForTests(platform::eBackend::Headless);
        platform::headless::Reset();
        const std::string before = std::filesystem::current_path().string();
        std::filesystem::current_path(work);

        // What the second start did, as lines the test process compares.
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(report[0]);
            const auto say = [&](const std::string& text) {
                (void)!write(report[1], text.data(), text.size());
                _exit(0);
            };
            if (c.readOnly &&
                (unshare(CLONE_NEWNS) != 0 ||
                 mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                 mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0))
                say(std::string("skip: no read-only mount: ") + std::strerror(errno));
            // The first copy holds the data folder until it is killed; one leaving says so to every request.
            const bool leaving = c.first == eFirst::Leaving;
            const pid_t first = StartFirstCopy(folder, runtime, [leaving, reportEnd = report[1]] {
                // The test reads the report to its end, which this copy must not hold back.
                close(reportEnd);
                if (leaving)
                    platform::AnswerLeaving();
                pause();
                return 0;
            });
            if (first <= 0)
                say("the first copy did not take the data folder");
            if (c.first == eFirst::Stopped)
                kill(first, SIGSTOP);
            const auto filesBefore = FilesBelow(root.Path());
            setenv("XDG_RUNTIME_DIR", c.readOnly ? otherRuntime.c_str() : runtime.c_str(), 1);
            cInstanceClaim::SetLeavingWaitForTests(kLeavingWaitMs);
            sStartupInfo info;
            info.singleInstance = true;
            testing::internal::CaptureStdout();
            const int code = RunGame(info);
            std::string text = "exit " + std::to_string(code) + "\n" + testing::internal::GetCapturedStdout();
            const platform::headless::sRecord& record = platform::headless::GetRecord();
            text += "windows " + std::to_string(record.windowsCreated) + "\n";
            // A notice gone before the wait was over would have left the player waiting untold.
            for (const auto& notice : record.systemNotices)
                text += std::string(notice.secondsShown >= kLeavingWaitMs / 1000.0 ? "notice through the wait: "
                                    : notice.secondsShown < 0                     ? "notice left standing: "
                                                                                  : "notice cut short: ") +
                        notice.title + ": " + notice.text + "\n";
            for (const auto& box : record.systemMessageBoxes)
                text += "box: " + box.first + ": " + box.second + "\n";
            text += FilesBelow(root.Path()) == filesBefore ? "nothing written\n" : "files changed\n";
            kill(first, SIGKILL);
            waitpid(first, nullptr, 0);
            say(text);
        }
        close(report[1]);
        std::string said;
        char buffer[4096];
        for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<size_t>(got));
        close(report[0]);
        ASSERT_EQ(waitpid(child, nullptr, 0), child);
        std::filesystem::current_path(before);
        if (said.compare(0, 5, "skip:") == 0)
            GTEST_SKIP() << said;
        EXPECT_EQ(said, "exit 0\nzt already runs on " + folder + ": " + c.told(folder) + "nothing written\n");
    }
}

// A start while the first copy's last saves are held up (its window gone, a slow disk): the first copy says
// it is leaving, and the start, telling the player on the screen that it waits, runs once the first copy has
// let the folder go, rather than taking it for a copy that plays on.
TEST(SecondStart, AStartDuringTheFirstCopysSlowLastSaveWaitsForItAndRuns) {
    const char* sources = std::getenv("ZT_SOURCE_DIR");
    ASSERT_NE(sources, nullptr);
    cTempFolder root;
    const std::string runtime = root / "runtime", work = root / "work";
    const std::string folder = root / "data_home/Kestrow/zt";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "' '" + work + "'").c_str()), 0);
    for (const char* group : {"data", "localization"})
        ASSERT_EQ(symlink((std::string(sources) + "/content/" + group).c_str(), (work + "/" + group).c_str()), 0)
            << group;
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    cEnvironment dataHome("XDG_DATA_HOME", (root / "data_home").c_str());
    cEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime.c_str());
    const std::string before = std::filesystem::current_path().string();
    std::filesystem::current_path(work);

    // The first copy: the game, whose loop ends at once (its script runs out), and each sync of its last
    // saves held up for longer than a start waits for a copy it cannot reach.
    const std::string said = root / "first_copy.txt";
    const pid_t first = fork();
    if (first == 0) {
        const int out = open(said.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0 || dup2(out, 1) != 1)
            _exit(2);
        setenv("ZT_TEST_SLOW_FINAL_SAVE_MS", "5000", 1);
        platform::SetBackendForTests(platform::eBackend::Headless);
        platform::headless::Reset();
        sStartupInfo info;
        info.singleInstance = true;
        const int code = RunGame(info);
        std::fflush(stdout);
        _exit(code);
    }
    ASSERT_GT(first, 0);
    ASSERT_TRUE(test::WaitUntil([&] {
        return cTempFolder::ReadFile(said).find("final save: held") != std::string::npos;
    })) << cTempFolder::ReadFile(said);

    platform::SetBackendForTests(platform::eBackend::Headless);
    platform::headless::Reset();
    sStartupInfo info;
    info.singleInstance = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunGame(info), 0);
    const std::string told = testing::internal::GetCapturedStdout();
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    std::filesystem::current_path(before);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first copy ends as it should";
    EXPECT_EQ(told.find("already runs"), std::string::npos) << told;
    const platform::headless::sRecord& record = platform::headless::GetRecord();
    EXPECT_EQ(record.windowsCreated, 1) << "the start runs";
    EXPECT_TRUE(record.systemMessageBoxes.empty());
    ASSERT_EQ(record.systemNotices.size(), 1u) << "the wait is told";
    EXPECT_EQ(record.systemNotices[0].title, "The game is starting");
    EXPECT_EQ(record.systemNotices[0].text, "Another copy of the game is closing and saving this player data.\n"
                                            "The game starts as soon as that copy has closed.\nData folder: " +
                                                folder);
    EXPECT_GE(record.systemNotices[0].secondsShown, 0.0) << "and the notice goes once the start runs";
    EXPECT_TRUE(SingletoneBase::GetCreationOrder().empty());
}

} // namespace
