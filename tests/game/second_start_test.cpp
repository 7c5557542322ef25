// A second start while a first copy holds the data folder brings the first forward and leaves before it
// writes anything: the settings file keeps its bytes, the data folder and the working folder keep their files
// (no new log), and no window is made. Whatever the second copy's runtime folder is.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t first = fork();
        if (first == 0) {
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            std::string note;
            if (platform::AcquireSingleInstance(folder, "zt", note) != platform::eInstance::First)
                _exit(2);
            (void)!write(ready[1], "x", 1);
            _exit(test::WaitUntil([] { return platform::TakeRaiseRequest(); }, test::kSlowDeadline,
                                  std::chrono::milliseconds(1))
                      ? 0
                      : 3);
        }
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        close(ready[1]);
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

} // namespace
