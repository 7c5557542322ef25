/*
 * Checks the platform layer's file and folder calls against the real file system, with most work
 * done inside a cTempFolder that the test makes for itself. The File tests take one object through
 * open, read, write, seek and resize, and compare its answers with the bytes found on disk. The
 * folder tests call free functions for matching, listing, creating, renaming, dating and locating.
 * The current folder and the environment belong to the whole process, so tests that change them
 * put the old values back for the tests that follow.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace {

using platform::File;

// Crosses the open modes with a file that is present or missing. The loop builds the starting
// state afresh for each row, so rows may be added or reordered freely.
TEST(PlatformFile, OpenDispositions) {
    cTempFolder tmp;
    const std::string path = tmp / "f.bin";
    struct Case {
        const char* what;
        bool exists;
        int mode;
        bool opens;
        // Bytes expected on disk after the close. A row that neither opens nor starts with a file
        // ignores this; there the path must not exist at all.
        std::string contentAfter;
    } cases[] = {
        {"create always, missing", false, platform::kCreateAlways, true, ""},
        {"create always truncates", true, platform::kCreateAlways, true, ""},
        {"create new, missing", false, platform::kCreateNew, true, ""},
        {"create new fails on existing", true, platform::kCreateNew, false, "old"},
        {"open always creates", false, platform::kOpenAlways, true, ""},
        {"open always keeps bytes", true, platform::kOpenAlways, true, "old"},
        {"open existing, missing", false, platform::kOpenExisting, false, ""},
        {"open existing keeps bytes", true, platform::kOpenExisting, true, "old"},
        {"unknown mode is open existing", true, 7, true, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(path.c_str());
        // The unlink above matters as much as this write: "create new fails on existing" leaves
        // "old" behind, and the next row, which expects an empty new file, would otherwise find
        // it.
        if (c.exists) {
            ASSERT_TRUE(cTempFolder::WriteFile(path, "old"));
        }
        File f;
        EXPECT_EQ(f.Open(path, c.mode, platform::kAccessRead | platform::kAccessWrite), c.opens);
        EXPECT_EQ(f.IsOpen(), c.opens);
        if (!c.opens) {
            // Asked straight after the failed open, before the close and the disk checks make
            // further system calls.
            EXPECT_NE(platform::LastError(), 0);
        }
        // Runs for refused opens too, so Close has to accept a File that never opened.
        f.Close();
        // A refused open must not harm what was there: create-new on an existing file fails, yet
        // "old" is still expected.
        if (c.opens || c.exists) {
            EXPECT_EQ(cTempFolder::ReadFile(path), c.contentAfter);
        } else {
            EXPECT_FALSE(platform::PathExists(path));
        }
    }
}

// The steps share one file position and depend on their order: 10 after the write, 7 after the
// seek, 10 again after the read, and 4 after the cut.
TEST(PlatformFile, ReadWriteSeekTruncate) {
    cTempFolder tmp;
    File f;
    ASSERT_TRUE(f.Open(tmp / "rw", platform::kCreateAlways, platform::kAccessRead | platform::kAccessWrite));
    size_t n = 0;
    ASSERT_TRUE(f.Write("0123456789", 10, n));
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(f.Size(), 10);
    EXPECT_EQ(f.Seek(-3, platform::kSeekEnd), 7);
    char buf[16] = {};
    // Sixteen bytes are asked for and three are left. A short read is a success, and n tells how
    // much came.
    ASSERT_TRUE(f.Read(buf, sizeof buf, n));
    EXPECT_EQ(std::string(buf, n), "789");
    // At the end of the file a read still succeeds; only the count of 0 tells the end.
    ASSERT_TRUE(f.Read(buf, 4, n));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(f.Seek(-20, platform::kSeekCurrent), -1); // before the start is refused
    // The refused seek would have led to 10 - 20 = -10. Moving by 0 reads the position and shows
    // it stayed at 10.
    EXPECT_EQ(f.Seek(0, platform::kSeekCurrent), 10);

    // Positional reads leave the file position alone.
    ASSERT_TRUE(f.ReadAt(2, buf, 3, n));
    EXPECT_EQ(std::string(buf, n), "234");
    ASSERT_TRUE(f.ReadAt(8, buf, 5, n));
    EXPECT_EQ(std::string(buf, n), "89");
    EXPECT_EQ(f.Seek(0, platform::kSeekCurrent), 10);

    ASSERT_TRUE(f.SetSize(4));
    EXPECT_EQ(f.Size(), 4);
    // The position stood at 10, past the new end, and has to come back to 4. A bare ftruncate
    // would leave it at 10.
    EXPECT_EQ(f.Seek(0, platform::kSeekCurrent), 4);
    ASSERT_TRUE(f.SetSize(6)); // extends with zeros
    f.Close();
    // The length 6 is given because the literal holds zero bytes; built from the pointer alone the
    // string would end after "0123".
    EXPECT_EQ(cTempFolder::ReadFile(tmp / "rw"), std::string("0123\0\0", 6));
}

TEST(PlatformFile, ClosedFileFailsEverything) {
    File f;
    // Starts at 99 so that the check for 0 proves the failed read wrote the count.
    size_t n = 99;
    char buf[4];
    EXPECT_FALSE(f.Read(buf, 4, n));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(f.Write(buf, 4, n));
    EXPECT_EQ(f.Size(), -1);
    EXPECT_EQ(f.Seek(0, platform::kSeekBegin), -1);
    EXPECT_FALSE(f.SetSize(0));
    EXPECT_FALSE(f.Open("/nonexistent-folder-zt/x", platform::kOpenExisting, platform::kAccessRead));
    EXPECT_EQ(platform::LastError(), ENOENT);
}

// On Linux a plain read-only open of a folder succeeds, so File has to refuse it by a check of its
// own.
TEST(PlatformFile, FolderIsNotAFile) {
    cTempFolder tmp;
    File f;
    EXPECT_FALSE(f.Open(tmp.Path(), platform::kOpenExisting, platform::kAccessRead));
}

// The whole name has to match, letter case aside. A star may stand for nothing, a question mark
// stands for exactly one character, and "*.*" also takes names without a dot.
TEST(PlatformFolders, PatternMatching) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "anything", true},
        {"zt_*.txt", "zt_0.txt", true},
        {"zt_*.txt", "ZT_12.TXT", true},
        {"zt_*.txt", "zt_.txt", true},
        {"zt_*.txt", "zt_1.txt.bak", false},
        {"zt_?.txt", "zt_10.txt", false},
        {"zt_?.txt", "zt_7.txt", true},
        {"*.*", "noext", true},
        {"*.*", "a.b", true},
        {"data", "DATA", true},
        {"data", "data2", false},
        {"*.profile", "x.profile", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::MatchPattern(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
}

TEST(PlatformFolders, ListingIsFilteredAndSorted) {
    cTempFolder tmp;
    // Written out of order, with one capital Z to try the filter's case rule and one name the
    // pattern must drop.
    for (const char* name : {"zt_3.txt", "zt_10.txt", "Zt_1.txt", "zt_backup.txt", "other.txt"})
        ASSERT_TRUE(cTempFolder::WriteFile(tmp / name, "x"));
    ASSERT_TRUE(platform::CreateFolder(tmp / "zt_dir.txt"));

    std::vector<platform::sDirEntry> entries;
    ASSERT_TRUE(platform::ListFolder(tmp / "zt_*.txt", entries));
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name + (e.isFolder ? "/" : ""));
    // Names sort as text, not as numbers: zt_10 comes before zt_3 because '1' is less than '3'.
    EXPECT_EQ(names, (std::vector<std::string>{"Zt_1.txt", "zt_10.txt", "zt_3.txt", "zt_backup.txt",
                                               "zt_dir.txt/"}));

    // Without a folder part the current folder is listed; results are appended.
    std::string old = platform::GetCurrentFolder();
    ASSERT_TRUE(platform::SetCurrentFolder(tmp.Path()));
    ASSERT_TRUE(platform::ListFolder("other.*", entries));
    // Set back before the results are checked, so a wrong count cannot leave later tests in this
    // folder.
    ASSERT_TRUE(platform::SetCurrentFolder(old));
    // Five entries from the first listing plus one. "other.txt" would sort before the zt names, so
    // finding it last shows that earlier entries are not sorted again.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries.back().name, "other.txt");

    std::vector<platform::sDirEntry> none;
    EXPECT_FALSE(platform::ListFolder(tmp / "missing/*", none));
    EXPECT_TRUE(none.empty());
}

TEST(PlatformFolders, CreateDeleteRename) {
    cTempFolder tmp;
    EXPECT_TRUE(platform::CreateFolder(tmp / "sub"));
    EXPECT_FALSE(platform::CreateFolder(tmp / "sub"));
    EXPECT_TRUE(platform::IsFolder(tmp / "sub"));
    EXPECT_FALSE(platform::IsFolder(tmp / "none"));
    // IsFolder follows a link to its target, while IsLink looks at the name itself, so both are
    // true for "link".
    ASSERT_EQ(symlink((tmp / "sub").c_str(), (tmp / "link").c_str()), 0);
    EXPECT_TRUE(platform::IsFolder(tmp / "link"));
    EXPECT_TRUE(platform::IsLink(tmp / "link"));
    EXPECT_FALSE(platform::IsLink(tmp / "sub"));
    EXPECT_FALSE(platform::IsLink(tmp / "none"));

    ASSERT_TRUE(cTempFolder::WriteFile(tmp / "a", "A"));
    ASSERT_TRUE(cTempFolder::WriteFile(tmp / "b", "B"));
    EXPECT_TRUE(platform::RenameFile(tmp / "a", tmp / "b")); // replaces
    EXPECT_EQ(cTempFolder::ReadFile(tmp / "b"), "A");
    EXPECT_FALSE(platform::PathExists(tmp / "a"));
    EXPECT_TRUE(platform::DeleteFile(tmp / "b"));
    EXPECT_FALSE(platform::DeleteFile(tmp / "b"));
    EXPECT_FALSE(platform::RenameFile(tmp / "b", tmp / "c"));
}

TEST(PlatformFolders, ModifiedTimeIsTheContentsDate) {
    cTempFolder tmp;
    ASSERT_TRUE(cTempFolder::WriteFile(tmp / "older", "A"));
    ASSERT_TRUE(cTempFolder::WriteFile(tmp / "newer", "B"));
    // Dated by hand: two files written at once may share a tick of the file system's clock.
    struct timespec times[2] = {{1000, 0}, {1000, 5}};
    // The first entry is the access time, the second the modified time. They differ, so reading
    // the wrong one gives another number.
    ASSERT_EQ(utimensat(AT_FDCWD, (tmp / "older").c_str(), times, 0), 0);
    times[1] = {2000, 7};
    ASSERT_EQ(utimensat(AT_FDCWD, (tmp / "newer").c_str(), times, 0), 0);
    int64_t older = 0, newer = 0;
    ASSERT_TRUE(platform::GetModifiedTime(tmp / "older", older));
    ASSERT_TRUE(platform::GetModifiedTime(tmp / "newer", newer));
    // The int64_t comes first so that the product is computed in 64 bits; 1000 * 1000000000 does
    // not fit an int.
    EXPECT_EQ(older, int64_t{1000} * 1000000000 + 5);
    EXPECT_EQ(newer, int64_t{2000} * 1000000000 + 7);
    int64_t none = 42;
    EXPECT_FALSE(platform::GetModifiedTime(tmp / "none", none));
    EXPECT_EQ(none, 42);
}

TEST(PlatformFolders, CurrentAndExecutableFolder) {
    cTempFolder tmp;
    std::string old = platform::GetCurrentFolder();
    ASSERT_FALSE(old.empty());
    ASSERT_TRUE(platform::SetCurrentFolder(tmp.Path()));
    char real[4096];
    // The temporary path may lead through a link, while the system reports the current folder with
    // links resolved, so the resolved form is compared.
    ASSERT_NE(realpath(tmp.Path().c_str(), real), nullptr);
    EXPECT_EQ(platform::GetCurrentFolder(), real);
    EXPECT_FALSE(platform::SetCurrentFolder(tmp / "missing"));
    ASSERT_TRUE(platform::SetCurrentFolder(old));

    std::string exe = platform::GetExecutableFolder();
    ASSERT_FALSE(exe.empty());
    EXPECT_NE(exe.back(), '/');
    EXPECT_TRUE(platform::IsFolder(exe));
}

// Saves both variables before a test and puts them back afterwards, also when an assertion ends
// the test early. The values are copied, since a later setenv may invalidate what getenv returned.
class UserDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* v = std::getenv(name);
            saved_.push_back({name, v ? v : "", v != nullptr});
        }
    }
    void TearDown() override {
        for (const auto& s : saved_) {
            if (s.set)
                setenv(s.name.c_str(), s.value.c_str(), 1);
            else
                unsetenv(s.name.c_str());
        }
    }
    struct Saved {
        std::string name, value;
        // Tells a variable that was not set from one set to an empty text; TearDown removes the
        // first and writes back the second.
        bool set;
    };
    std::vector<Saved> saved_;
};

TEST_F(UserDataFolder, FollowsXdgThenHomeAndCreatesIt) {
    cTempFolder tmp;
    // Neither "xdg" nor "data" exists yet, so more than one level has to be created, and the slash
    // at the end has to go from the answer.
    setenv("XDG_DATA_HOME", (tmp / "xdg/data/").c_str(), 1);
    EXPECT_EQ(platform::GetUserDataFolder(), tmp / "xdg/data");
    EXPECT_TRUE(platform::IsFolder(tmp / "xdg/data"));

    // A relative value is not valid and falls back to the home folder.
    setenv("XDG_DATA_HOME", "relative", 1);
    setenv("HOME", tmp.Path().c_str(), 1);
    EXPECT_EQ(platform::GetUserDataFolder(), tmp / ".local/share");
    EXPECT_TRUE(platform::IsFolder(tmp / ".local/share"));

    // HOME still points at the temporary folder here, so a missing variable must give the same
    // answer as the relative one did.
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform::GetUserDataFolder(), tmp / ".local/share");
}

} // namespace
