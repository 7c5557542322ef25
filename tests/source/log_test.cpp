/*
 * Exercises the log against real temporary folders: line formats, rotation of numbered files,
 * fallback when a folder takes no file, and the fatal exit. The fixture enters a private working
 * folder and stores the settings that the log uses when it opens. Messages go to standard error,
 * which the tests capture, and to the file, which they read back. Destroying the singletons writes
 * the closing banner, and after that the settings must be stored again before another log is
 * opened.
 */
#include "source/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <unistd.h>

#include "platform/files.h"
#include "source/config.h"
#include "tests/support/temp_folder.h"

namespace {

// Keeps the order that ListFolder delivers, while the callers compare with lists sorted by name.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<platform::sDirEntry> entries;
    platform::ListFolder(folder + "/*", entries);
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    return names;
}

// Each test works in its own working folder with fresh settings and log.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The current folder belongs to the whole process, so it is remembered here and restored
        // for the tests that follow.
        m_oldFolder = platform::GetCurrentFolder();
        ASSERT_TRUE(platform::CreateFolder(m_tmp / "work"));
        ASSERT_TRUE(platform::CreateFolder(m_tmp / "logs"));
        ASSERT_TRUE(platform::SetCurrentFolder(m_tmp / "work"));
        cConfig* config = cConfig::Create();
        // Both settings must be in place before a log is opened, because they decide the file's
        // name and the fallback folder.
        config->SetValue("short_name", "zt");
        config->SetValue("log_directory", m_tmp / "logs");
    }
    void TearDown() override {
        // The log goes first, while its working folder is still current. Leaving that folder then
        // happens before m_tmp is destroyed.
        SingletoneBase::DestroyAll();
        platform::SetCurrentFolder(m_oldFolder);
    }

    cLog* OpenLog() {
        cLog* log = cLog::Create();
        log->Open();
        return log;
    }
    std::string Work(const std::string& name) const { return m_tmp / ("work/" + name); }

    cTempFolder m_tmp;
    std::string m_oldFolder;
};

TEST_F(LogTest, LineFormsInFileAndDebuggerOutput) {
    cLog* log = OpenLog();
    EXPECT_EQ(log->GetFilePath(), "zt_0.txt");
    // The two outputs differ on purpose: in the file, warnings and errors end with an exclamation
    // mark that the debugger line lacks.
    struct Case {
        int level;
        const char* file;
        int line;
        std::string fileLine, debugLine;
    } cases[] = {
        {0, "unit_a", 12, "x=5\n", "x=5\n"},
        {1, "unit_a", 12, "Warning: x=5!\n", "Warning: x=5\n"},
        {2, "unit_a", 12, "unit_a(12): Error: x=5!\n", "unit_a(12): Error: x=5\n"},
    };
    std::string expectedFile;
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        // Level and location are stored first and used by the Print that follows.
        log->SetLocation(c.level, c.file, c.line);
        log->Print("x=%i", 5);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.debugLine);
        expectedFile += c.fileLine;
    }
    // The macro carries the caller's file and line.
    testing::internal::CaptureStderr();
    // Counts on ZT_LOG being on the very next line; nothing may be put between the two.
    int line = __LINE__ + 1;
    ZT_LOG(2, "missing %s", "thing");
    std::string err = testing::internal::GetCapturedStderr();
    std::string macroLine = std::string(__FILE__) + "(" + std::to_string(line) + "): Error: missing thing";
    EXPECT_EQ(err, macroLine + "\n");
    expectedFile += macroLine + "!\n";

    std::string text = cTempFolder::ReadFile(Work("zt_0.txt"));
    ASSERT_GT(text.size(), 0u);
    std::string banner = text.substr(0, text.find('\n') + 1);
    EXPECT_EQ(banner.substr(0, 16), "======== zt Log:");
    // The time differs from run to run, so only the length is compared with a sample banner. The
    // date text has a fixed width.
    EXPECT_EQ(banner.size(), std::string("======== zt Log: Sun Dec 13 18:45:07 2026 ========\n").size())
        << banner;
    // The opening banner is followed by one blank line, then by the messages.
    EXPECT_EQ(text.substr(banner.size()), "\n" + expectedFile);

    SingletoneBase::DestroyAll();
    text = cTempFolder::ReadFile(Work("zt_0.txt"));
    size_t end = text.rfind("\n======== zt Log end: ");
    ASSERT_NE(end, std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 10), " ========\n");
    // The end index points at the newline ahead of the closing banner. Skipping the blank line
    // costs one character at the start, hence the -1 in the length.
    EXPECT_EQ(text.substr(banner.size() + 1, end - banner.size() - 1), expectedFile);
}

TEST_F(LogTest, LongMessagesAreCut) {
    cLog* log = OpenLog();
    std::string big(5000, 'm');
    testing::internal::CaptureStderr();
    log->SetLocation(0, "", 0);
    log->Print("%s", big.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(999, 'm') + "\n");
    SingletoneBase::DestroyAll();
    // The newlines on both sides pin the length to exactly 999, as a longer run of letters would
    // not match. The second one at the end belongs to the closing banner.
    EXPECT_NE(cTempFolder::ReadFile(Work("zt_0.txt")).find("\n" + std::string(999, 'm') + "\n\n"),
              std::string::npos);
}

TEST_F(LogTest, NothingReachesTheFileBeforeOpen) {
    cLog* log = cLog::Create();
    testing::internal::CaptureStderr();
    // Reported on standard error only; the line is not kept and written later when the file opens.
    ZT_LOG(0, "early line");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "early line\n");
    log->Open();
    ZT_LOG(0, "late line");
    SingletoneBase::DestroyAll();
    std::string text = cTempFolder::ReadFile(Work("zt_0.txt"));
    EXPECT_EQ(text.find("early line"), std::string::npos);
    EXPECT_NE(text.find("late line"), std::string::npos);
}

TEST_F(LogTest, Rotation) {
    using Files = std::vector<std::pair<std::string, std::string>>; // name, where its bytes came from
    // Every old file holds its own name as content, so after a rotation the content tells which
    // file was moved to which number.
    struct Case {
        const char* what;
        std::vector<std::string> before;
        Files after; // sorted by name, including the new file
    } cases[] = {
        {"none", {}, {{"zt_0.txt", "new"}}},
        {"four",
         {"zt_0.txt", "zt_1.txt", "zt_2.txt", "zt_3.txt"},
         {{"zt_0.txt", "zt_0.txt"},
          {"zt_1.txt", "zt_1.txt"},
          {"zt_2.txt", "zt_2.txt"},
          {"zt_3.txt", "zt_3.txt"},
          {"zt_4.txt", "new"}}},
        {"five",
         {"zt_0.txt", "zt_1.txt", "zt_2.txt", "zt_3.txt", "zt_4.txt"},
         {{"zt_0.txt", "zt_1.txt"},
          {"zt_1.txt", "zt_2.txt"},
          {"zt_2.txt", "zt_3.txt"},
          {"zt_3.txt", "zt_4.txt"},
          {"zt_4.txt", "new"}}},
        {"six",
         {"zt_0.txt", "zt_1.txt", "zt_2.txt", "zt_3.txt", "zt_4.txt", "zt_5.txt"},
         {{"zt_0.txt", "zt_2.txt"},
          {"zt_1.txt", "zt_3.txt"},
          {"zt_2.txt", "zt_4.txt"},
          {"zt_3.txt", "zt_5.txt"},
          {"zt_4.txt", "new"}}},
        {"gaps sorted by number",
         {"zt_10.txt", "zt_2.txt", "zt_7.txt"},
         {{"zt_0.txt", "zt_2.txt"},
          {"zt_1.txt", "zt_7.txt"},
          {"zt_2.txt", "zt_10.txt"},
          {"zt_3.txt", "new"}}},
        {"foreign files stay",
         {"zt_backup.txt", "zt_1.txt.bak", "zt_.txt", "zt_3.txt", "xzt_1.txt", "zt_1x.txt"},
         {{"xzt_1.txt", "xzt_1.txt"},
          {"zt_.txt", "zt_.txt"},
          {"zt_0.txt", "zt_3.txt"},
          {"zt_1.txt", "new"},
          {"zt_1.txt.bak", "zt_1.txt.bak"},
          {"zt_1x.txt", "zt_1x.txt"},
          {"zt_backup.txt", "zt_backup.txt"}}},
    };
    // At most five files remain, counting the new one. With six old files, 0 and 1 are dropped, 2
    // to 5 become 0 to 3 and the new one is 4. Order goes by number, so 10 comes after 7, and
    // names with anything but digits in the number's place are left alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cTempFolder folder;
        for (const std::string& name : c.before)
            ASSERT_TRUE(cTempFolder::WriteFile(folder / name, name));
        // Returns only the name for the new file, without the folder, and does not create it.
        std::string name = cLog::RotateLogFiles(folder.Path(), "zt");
        ASSERT_TRUE(cTempFolder::WriteFile(folder / name, "new"));
        Files after;
        for (const std::string& n : Names(folder.Path()))
            after.emplace_back(n, cTempFolder::ReadFile(folder / n));
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(LogTest, OpenRotatesAndNeverTruncates) {
    for (int i = 0; i < 6; ++i) {
        // The previous pass destroyed the settings together with the log, so they have to be
        // stored again.
        cConfig::Instance()->SetValue("short_name", "zt");
        cConfig::Instance()->SetValue("log_directory", m_tmp / "logs");
        cLog* log = OpenLog();
        ZT_LOG(0, "run %i", i);
        (void)log;
        SingletoneBase::DestroyAll();
    }
    EXPECT_EQ(Names(m_tmp / "work"),
              (std::vector<std::string>{"zt_0.txt", "zt_1.txt", "zt_2.txt", "zt_3.txt", "zt_4.txt"}));
    // Six runs leave five files: run 0 has been dropped, run 1 has moved down to number 0 and run
    // 5 holds number 4.
    EXPECT_NE(cTempFolder::ReadFile(Work("zt_0.txt")).find("run 1\n"), std::string::npos);
    EXPECT_NE(cTempFolder::ReadFile(Work("zt_4.txt")).find("run 5\n"), std::string::npos);
}

TEST_F(LogTest, UnwritableWorkingFolderFallsBackToTheLogFolder) {
    // A working folder that no longer exists cannot take new files, even for root.
    ASSERT_TRUE(platform::CreateFolder(m_tmp / "gone"));
    ASSERT_TRUE(platform::SetCurrentFolder(m_tmp / "gone"));
    ASSERT_EQ(::rmdir((m_tmp / "gone").c_str()), 0);
    // An older log in the fallback folder shows that numbering is worked out there as well: the
    // new file becomes zt_1.txt and the old one is kept.
    ASSERT_TRUE(cTempFolder::WriteFile(m_tmp / "logs/zt_0.txt", "older run"));
    testing::internal::CaptureStderr();
    cLog* log = OpenLog();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Could not open file: zt_0.txt"), std::string::npos) << err;
    EXPECT_EQ(log->GetFilePath(), m_tmp / "logs/zt_1.txt");
    ZT_LOG(1, "fallback");
    SingletoneBase::DestroyAll();
    EXPECT_NE(cTempFolder::ReadFile(m_tmp / "logs/zt_1.txt").find("Warning: fallback!\n"), std::string::npos);
    EXPECT_EQ(cTempFolder::ReadFile(m_tmp / "logs/zt_0.txt"), "older run");
}

TEST_F(LogTest, NoWritableFolderAtAllLeavesOnlyTheDebuggerOutput) {
    ASSERT_TRUE(platform::CreateFolder(m_tmp / "gone"));
    ASSERT_TRUE(platform::SetCurrentFolder(m_tmp / "gone"));
    ASSERT_EQ(::rmdir((m_tmp / "gone").c_str()), 0);
    // The parent of this folder does not exist either, so the fallback fails too.
    cConfig::Instance()->SetValue("log_directory", m_tmp / "missing/folder");
    testing::internal::CaptureStderr();
    cLog* log = OpenLog();
    ZT_LOG(0, "still reported");
    ZT_LOG(2, "and again");
    std::string err = testing::internal::GetCapturedStderr();
    // Opened means that Open has run, not that there is a file; the empty path tells the
    // difference.
    EXPECT_TRUE(log->IsOpened());
    EXPECT_EQ(log->GetFilePath(), "");
    EXPECT_NE(err.find("still reported\n"), std::string::npos);
    EXPECT_NE(err.find("Error: and again\n"), std::string::npos);
}

TEST_F(LogTest, ReportsAfterTheLogIsGoneReachStandardError) {
    OpenLog();
    SingletoneBase::DestroyAll();
    testing::internal::CaptureStderr();
    // The macro must work without a log and, as the check below shows, must not bring a new one to
    // life.
    ZT_LOG(1, "late");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: late\n");
    EXPECT_FALSE(cLog::IsAlive());
}

TEST_F(LogTest, GetLogDirectoryReadsTheSetting) {
    EXPECT_EQ(cLog::Instance()->GetLogDirectory(), m_tmp / "logs");
}

TEST_F(LogTest, FatalLineEndsTheProcessWithTheClosingBanner) {
    cLog* log = OpenLog();
    ZT_LOG(0, "before");
    // The statement runs in a child process, so the fatal exit does not end the test. The parent
    // then reads the file that the child wrote to.
    EXPECT_EXIT(
        {
            // Another thread keeps running: the process must end anyway, without the destructors.
            std::atomic<bool> spin{true};
            std::thread busy([&spin] {
                // The flag is never cleared, so this thread never finishes by itself and an exit
                // that waited for it would hang.
                while (spin.load())
                    std::this_thread::yield();
            });
            busy.detach();
            log->SetLocation(3, "unit_b", 7);
            log->Print("cannot go on: %d", 42);
            std::fprintf(stderr, "returned\n");
        },
        ::testing::ExitedWithCode(cLog::kFatalExitCode),
        "unit_b\\(7\\): PROGRAM ABORTING! cannot go on: 42\n");
    std::string text = cTempFolder::ReadFile(Work("zt_0.txt"));
    // The fatal line follows the parent's earlier line directly, and the closing banner is there
    // although no destructor ran.
    size_t fatal =
        text.find("before\nunit_b(7): PROGRAM ABORTING! cannot go on: 42\n\n======== zt Log end: ");
    EXPECT_NE(fatal, std::string::npos) << text;
    EXPECT_EQ(text.find("returned"), std::string::npos);
}

} // namespace
