/*
 * Checks the file helpers: splitting a path into a record's parts, creating nested folders,
 * listing by pattern, a stack of current folders, rename and delete, the date text and the special
 * folders. Tests that write to disk do so inside a cTempFolder of their own, so they share no
 * files. The folder stack test changes the current folder, and its pops must balance its pushes so
 * that it ends where it began.
 */
#include "sources/win32/file_system.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(FileRecord, SplitsPaths) {
    struct Case {
        // Both separators split, and the extension starts after the last dot of the last part:
        // "a.b/noext" has none. folderAndBase keeps a separator even without a folder, so
        // "name.txt" gives "/name" and the empty path gives "/".
        std::string path, extension, folder, base, folderAndBase;
    } cases[] = {
        {"C:\\a\\b\\Tex.PNG", "png", "C:\\a\\b", "Tex", "C:\\a\\b\\Tex"},
        {"name.txt", "txt", "", "name", "/name"},
        {"data/models/tree.X", "x", "data/models", "tree", "data/models/tree"},
        {"a.b/noext", "", "a.b", "noext", "a.b/noext"},
        {"archive.tar.GZ", "gz", "", "archive.tar", "/archive.tar"},
        {"folder/", "", "folder", "", "folder/"},
        {"", "", "", "", "/"},
    };
    for (const Case& c : cases) {
        sFileRecord record(c.path);
        // The full path keeps its spelling; only the extension is lower-cased, "Tex.PNG" giving
        // "png".
        EXPECT_EQ(record.fullPath, c.path);
        EXPECT_EQ(record.extension, c.extension) << c.path;
        EXPECT_EQ(record.folder, c.folder) << c.path;
        EXPECT_EQ(record.baseName, c.base) << c.path;
        EXPECT_EQ(record.folderAndBase, c.folderAndBase) << c.path;
    }
}

TEST(FileSystem, CreateFolderPathMakesEveryLevel) {
    cTempFolder tmp;
    EXPECT_TRUE(CreateFolderPath(tmp / "a/b/c"));
    EXPECT_TRUE(platform::IsFolder(tmp / "a/b/c"));
    EXPECT_TRUE(CreateFolderPath(tmp / "a/b/c/")); // existing: nothing to do
    EXPECT_TRUE(CreateFolderPath(""));
    ASSERT_TRUE(cTempFolder::WriteFile(tmp / "file", "x"));
    EXPECT_FALSE(CreateFolderPath(tmp / "file/sub")); // a file stands in the way
}

TEST(FileSystem, ListingSortsAndSplits) {
    cTempFolder tmp;
    for (const char* name : {"b.TXT", "a.txt", "c.dat"})
        ASSERT_TRUE(cTempFolder::WriteFile(tmp / name, ""));
    // This folder matches the pattern too, so it must be listed among the folders and not the
    // files.
    ASSERT_TRUE(platform::CreateFolder(tmp / "d.txt"));
    cDirectoryListing listing(tmp / "*.txt");
    ASSERT_EQ(listing.GetFiles().size(), 2u);
    // Entries hold the bare name without the listing's folder. "b.TXT" was written first yet comes
    // second, and it matches "*.txt" in spite of its case.
    EXPECT_EQ(listing.GetFiles()[0].fullPath, "a.txt");
    EXPECT_EQ(listing.GetFiles()[1].baseName, "b");
    EXPECT_EQ(listing.GetFiles()[1].extension, "txt");
    EXPECT_EQ(listing.GetFolders(), std::vector<std::string>{"d.txt"});

    ASSERT_TRUE(cTempFolder::WriteFile(tmp / "e.txt", ""));
    // Refresh replaces the old result; appending to it would give five files and two folders.
    listing.Refresh();
    EXPECT_EQ(listing.GetFiles().size(), 3u);
    EXPECT_EQ(listing.GetFolders().size(), 1u);
}

TEST(FileSystem, FolderStack) {
    cTempFolder tmp;
    ASSERT_TRUE(platform::CreateFolder(tmp / "one"));
    std::string start = GetCurrentFolder();
    EXPECT_TRUE(PushCurrentFolder(tmp.Path()));
    std::string first = GetCurrentFolder();
    // A relative folder is resolved against the one pushed before it.
    EXPECT_TRUE(PushCurrentFolder("one"));
    EXPECT_EQ(GetCurrentFolder(), first + "/one");
    PopCurrentFolder();
    EXPECT_EQ(GetCurrentFolder(), first);
    PopCurrentFolder();
    EXPECT_EQ(GetCurrentFolder(), start);
    PopCurrentFolder(); // empty stack: nothing
    EXPECT_EQ(GetCurrentFolder(), start);
}

TEST(FileSystem, DeleteAndRename) {
    cTempFolder tmp;
    ASSERT_TRUE(cTempFolder::WriteFile(tmp / "a", "A"));
    EXPECT_TRUE(RenameFile(tmp / "a", tmp / "b"));
    EXPECT_EQ(cTempFolder::ReadFile(tmp / "b"), "A");
    EXPECT_TRUE(DeleteFile(tmp / "b"));
    EXPECT_FALSE(DeleteFile(tmp / "b"));
}

TEST(FileSystem, DateTimeInCtimeForm) {
    // "Www Mmm dd hh:mm:ss yyyy\n", the day padded with a blank, English names whatever the locale.
    std::string text = GetDateTimeString();
    ASSERT_EQ(text.size(), 25u) << text;
    std::string days = "SunMonTueWedThuFriSat", months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // This alone would let an unknown name through: npos is a multiple of 3, hence the separate
    // check below.
    EXPECT_EQ(days.find(text.substr(0, 3)) % 3, 0u) << text;
    EXPECT_NE(days.find(text.substr(0, 3)), std::string::npos) << text;
    EXPECT_NE(months.find(text.substr(4, 3)), std::string::npos) << text;
    // '9' is a digit, '?' a blank or the day's first digit, '.' a letter checked above; other
    // characters stand for themselves. The shape has 25 characters, so the size assertion above
    // keeps the index inside it.
    const char* shape = "... ... ?9 99:99:99 9999\n";
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (shape[i]) {
        case '9':
            EXPECT_TRUE(c >= '0' && c <= '9') << text;
            break;
        case '?':
            EXPECT_TRUE(c == ' ' || (c >= '1' && c <= '3')) << text;
            break;
        case '.':
            break;
        default:
            EXPECT_EQ(c, shape[i]) << text;
        }
    }
}

TEST(FileSystem, SpecialFolders) {
    EXPECT_FALSE(GetExeFolder().empty());
    std::string appData = GetAppDataFolder();
    EXPECT_FALSE(appData.empty());
    EXPECT_NE(appData.back(), '/');
}

} // namespace
