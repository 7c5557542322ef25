// "zt -pack" run as a process on a fixture working folder: the archives it writes mount with the same
// resources as the folders, and a failed write ends it with a non-zero code.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "source/dsound/sound_resource.h"
#include "source/resource/resource_group.h"
#include "source/resource/resource_manager.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/scene_resource.h"
#include "source/script/script_resource.h"
#include "source/text_manager.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs zt in the folder with the arguments; returns its exit code and what it printed.
int RunZt(const std::string& workFolder, const std::vector<std::string>& arguments, std::string& output) {
    test::cChildProcess zt;
    // The headless platform lets the child run on a machine without a display.
    zt.SetEnv("ZT_PLATFORM", "headless");
    // Settings and log fallbacks stay inside the test's folder.
    zt.SetEnv("XDG_DATA_HOME", (workFolder + "/../data_home").c_str());
    // Building a std::string from a null getenv result is undefined, so this relies on the
    // fixture's SetUp having skipped the test when ZT_BINARY_DIR is unset.
    if (!zt.Start(std::string(std::getenv("ZT_BINARY_DIR")) + "/zt", arguments, workFolder)) {
        output = zt.Describe();
        return -1;
    }
    int code = zt.WaitExit();
    // A code of -1 covers both a failed start and a wait without a usable exit code. In both cases
    // the output holds the process description, so the assertions that print it still say
    // something useful.
    output = code == -1 ? zt.Describe() : zt.Output();
    return code;
}

// Keys are "name:type" and values are the bytes read through the mounted file. The map sorts them,
// so two groups compare equal even if they list their resources in a different order. If a key
// repeats, the last resource wins.
std::map<std::string, std::string> Contents(const cResourceGroup& group) {
    std::map<std::string, std::string> contents;
    for (cResource* resource : group.GetResources()) {
        cMemoryStream bytes;
        resource->GetFile().ReadAll(bytes);
        // A stream may have no buffer, for instance for an empty file, so a null pointer is
        // swapped for "". Passing the size keeps bytes that follow an embedded zero.
        contents[resource->GetNameString() + ":" + resource->GetTypeName()] =
            std::string(bytes.GetBuffer() ? bytes.GetBuffer() : "", bytes.GetSize());
    }
    return contents;
}

// Each test gets its own temporary root with a small working folder inside it. The tests run the
// program there as a child process, then mount the results in this process through the manager
// singletons, which TearDown destroys so that no mounted state reaches the next test.
class PackCommand : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("ZT_BINARY_DIR"))
            GTEST_SKIP() << "needs the built program";
        // The working folder sits one level below the root, so the "/../data_home" path used by
        // RunZt still lands inside the temporary root.
        work = root / "work";
        ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
        // mkdir creates one level at a time, so "data" must come before "data/Models".
        for (const char* sub : {"data", "data/Models", "localization"})
            ASSERT_EQ(mkdir((work + "/" + sub).c_str(), 0700), 0);
        // At 5000 bytes this is the one basic fixture file above the 100-byte limit in
        // ExpectSameAsFolder, and its size is also the pattern the damaged-block test searches
        // for.
        ASSERT_TRUE(cTempFolder::WriteFile(work + "/data/Models/Tree.bin", std::string(5000, 't')));
        ASSERT_TRUE(cTempFolder::WriteFile(work + "/data/menu.xml", "<menu><item/></menu>"));
        ASSERT_TRUE(cTempFolder::WriteFile(work + "/data/empty", ""));
        ASSERT_TRUE(cTempFolder::WriteFile(work + "/localization/English.xml", "<texts/>"));
    }
    void TearDown() override { SingletoneBase::DestroyAll(); }

    void ExpectSameAsFolder(const std::string& folder, const std::string& archive, const char* method) {
        // Called for its effect: the manager exists before the groups are constructed.
        cResourceManager::Instance();
        cResourceGroup fromFolder(work + "/" + folder);
        cResourceGroup fromArchive(work + "/" + archive);
        // Without this check two empty groups would compare equal and the test would pass on
        // nothing.
        EXPECT_FALSE(fromFolder.GetResources().empty());
        EXPECT_EQ(Contents(fromArchive), Contents(fromFolder));
        for (cResource* resource : fromArchive.GetResources()) {
            // Entries of 100 bytes or less are compared by content only; their storage method is
            // not checked.
            if (resource->GetFile().GetSize() > 100) {
                EXPECT_EQ(resource->GetFile().GetMethod(), method) << resource->GetName();
            }
        }
    }

    cTempFolder root;
    std::string work;
};

TEST_F(PackCommand, WritesArchivesThatMountLikeTheFolders) {
    std::string output;
    ASSERT_EQ(RunZt(work, {"-pack"}, output), 0) << output;
    ExpectSameAsFolder("data", "my_data", "");
    ExpectSameAsFolder("localization", "my_localization", "");
    // The archive is written under a temporary name first, and a successful run must not leave
    // that file behind.
    EXPECT_NE(access((work + "/my_data.tmp").c_str(), F_OK), 0);

    // The second run replaces the archives of the first. The groups that mounted those were local
    // to ExpectSameAsFolder and are already gone.
    ASSERT_EQ(RunZt(work, {"-compress", "-pack"}, output), 0) << output;
    ExpectSameAsFolder("data", "my_data", "Zlib");
    ExpectSameAsFolder("localization", "my_localization", "Zlib");
}

TEST_F(PackCommand, ScenesArePackedInTheirPackedFormAndEveryTypeKeepsItsName) {
    const std::string scene = "<resource name=\"menu\" type=\"scene_resource\">"
                              "<object name=\"panel\" local=\"1 0 0 0 1 0 0 0 1 4 5 6\" text=\"hi\">"
                              "<add_motion name=\"appear\" last=\"10\" length=\"1\"/><object name=\"ok\"/>"
                              "</object></resource>";
    // The scene is wrapped in a list here, while the bare text is parsed again below as the
    // reference for the comparison.
    ASSERT_TRUE(cTempFolder::WriteFile(work + "/data/screens.resource", "<list>" + scene + "</list>"));
    ASSERT_TRUE(cTempFolder::WriteFile(work + "/data/start.lua", "x = 1"));
    ASSERT_TRUE(cTempFolder::WriteFile(work + "/data/slide.motion", std::string(20, '\0')));
    ASSERT_TRUE(cTempFolder::WriteFile(work + "/data/click.wav", "RIFF"));
    ASSERT_TRUE(cTempFolder::WriteFile(work + "/localization/tips.resource",
                                       "<list><resource name=\"tips\" type=\"text_resource\"/></list>"));
    std::string output;
    ASSERT_EQ(RunZt(work, {"-pack"}, output), 0) << output;

    // This process has to know the resource types before it mounts the archives, so the
    // registrations come ahead of the two groups.
    platform::SetBackendForTests(platform::eBackend::Headless);
    cGameObjectManager::Instance();
    RegisterScriptResourceType();
    RegisterSoundResources(cResourceManager::Instance());
    cTextManager::RegisterResourceType();
    cResourceGroup archive(work + "/my_data");
    cResourceGroup texts(work + "/my_localization");
    std::map<std::string, std::string> types;
    for (const cResourceGroup* group : {&archive, &texts})
        for (cResource* resource : group->GetResources())
            types[resource->GetNameString()] = resource->GetTypeName();
    // Every type the start-up knows was registered before the groups were mounted for packing.
    EXPECT_EQ(types["menu"], "scene_resource");
    // A missing resource makes operator[] return an empty string, so it shows up as a type
    // mismatch and not as a crash.
    EXPECT_EQ(types["start"], "script");
    EXPECT_EQ(types["slide"], "motion_resource");
    EXPECT_EQ(types["click"], "sound");
    EXPECT_EQ(types["tips"], "text_resource");

    cMemoryStream text;
    text.Write(scene.data(), static_cast<uint32_t>(scene.size()));
    // Writing leaves the position at the end, so the stream is rewound before the document reads
    // it.
    text.Seek(0, kStreamBegin);
    cXmlDocument document;
    ASSERT_TRUE(document.Load(text));
    // The reference scene is read straight from the XML with an empty file, so it never passes
    // through the archive.
    cSceneResource declared("menu", cResourceFile());
    declared.ReadXml(&document.GetRoot());
    cSceneResource* packed = cResourceManager::Instance()->Find<cSceneResource>("menu");
    ASSERT_NE(packed, nullptr);
    ASSERT_NE(packed->GetRoot(), nullptr);
    // The dereferences compare the two object trees by value; the pointers themselves always
    // differ.
    EXPECT_EQ(*packed->GetRoot(), *declared.GetRoot());
    ReleaseResource(packed);
}

TEST_F(PackCommand, OnlyTheWholeWordPacks) {
    std::string output;
    // "-compressed" merely contains "-compress": the entries stay raw.
    ASSERT_EQ(RunZt(work, {"-pack", "-compressed"}, output), 0) << output;
    cResourceManager::Instance();
    cResourceGroup archive(work + "/my_data");
    for (cResource* resource : archive.GetResources())
        EXPECT_EQ(resource->GetFile().GetMethod(), "") << "\"-compressed\" is not \"-compress\"";
}

TEST_F(PackCommand, AnEntryThatCannotBeUnpackedFailsThePackAndKeepsTheOldArchive) {
    std::string output;
    ASSERT_EQ(RunZt(work, {"-compress", "-pack"}, output), 0) << output;
    // "data" becomes that archive with the packed block of Tree.bin (5000 bytes, a zlib stream) damaged.
    std::string archive = cTempFolder::ReadFile(work + "/my_data");
    // 5000 is 0x1388, stored low byte first as 88 13 00 00, and 78 is the first byte of the zlib
    // stream. The explicit length of 5 is needed because the literal contains zero bytes.
    size_t block = archive.find(std::string("\x88\x13\x00\x00\x78", 5));
    ASSERT_NE(block, std::string::npos);
    // The offset of 6 skips the four size bytes and the two-byte zlib header, so the header stays
    // valid and the damage falls in the compressed data. XOR with a non-zero value changes each of
    // the six bytes.
    for (size_t i = block + 6; i < block + 12; ++i)
        archive[i] = static_cast<char>(archive[i] ^ 0x5A);
    // The folder has to go first, since a file of the same name takes its place.
    std::filesystem::remove_all(work + "/data");
    ASSERT_TRUE(cTempFolder::WriteFile(work + "/data", archive));
    ASSERT_TRUE(cTempFolder::WriteFile(work + "/my_data", "old archive"));

    EXPECT_NE(RunZt(work, {"-pack"}, output), 0);
    EXPECT_NE(output.find("Resource tree of group data cannot be read"), std::string::npos) << output;
    EXPECT_EQ(cTempFolder::ReadFile(work + "/my_data"), "old archive");
}

TEST_F(PackCommand, ADamagedSettingsFileIsKeptAndReportedInTheLog) {
    // The settings load before the log opens; the report must still reach the log file. A start without a
    // window script ends at once on the headless platform.
    const std::string folder = work + "/../data_home/Kestrow/zt"; // where RunZt points the settings
    std::filesystem::create_directories(folder);
    // The trailing "x" after the closing root tag makes the XML malformed.
    const std::string damaged = "<config><config><item id=\"video.width\" value=\"800\"/></config></config>x";
    ASSERT_TRUE(cTempFolder::WriteFile(folder + "/zt.xml", damaged));
    std::string output;
    ASSERT_EQ(RunZt(work, {}, output), 0) << output;
    std::string log = cTempFolder::ReadFile(work + "/zt_0.txt");
    // The message is matched with the path spelled as RunZt passes it, "/../" included, so both
    // places must build it the same way.
    EXPECT_NE(log.find("Settings file " + folder + "/zt.xml is damaged; the defaults are used and the file is kept as " +
                       folder + "/zt.xml.damaged.bak!"),
              std::string::npos)
        << log;
    EXPECT_EQ(cTempFolder::ReadFile(folder + "/zt.xml.damaged.bak"), damaged);
}

// Every file and folder below the path with its bytes, by path; absent when the path is.
std::map<std::string, std::string> BytesBelow(const std::string& path) {
    std::map<std::string, std::string> entries;
    // With an error code the iterator does not throw on a missing path; it starts at its end and
    // the map stays empty.
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
        entries[entry.path().string()] =
            entry.is_directory() ? "<folder>" : cTempFolder::ReadFile(entry.path().string());
    return entries;
}

// Packing works beside a running game on the same data folder: it writes nothing there, whatever it finds
// (the damaged files a start would move aside, or no folder at all).
TEST_F(PackCommand, LeavesTheDataFolderAsItIs) {
    const std::string home = work + "/../data_home", folder = home + "/Kestrow/zt";
    // The length of 8 keeps the zero bytes; without it the string would stop after the first byte.
    const std::string player = std::string("\x04\0\0\0mira", 8);
    const struct {
        const char* what;
        std::map<std::string, std::string> files; // by name in the data folder; none: no folder
    } cases[] = {
        {"a damaged index", {{"profiles.data", "PRFL\x08"}, {"109105114097.profile", player}}},
        {"an index of another version",
         {{"profiles.data", std::string("PRFL\x07\0\0\0\0\0\0\0", 12)}, {"109105114097.profile", player}}},
        {"a damaged settings file", {{"zt.xml", "<config><config>x"}}},
        {"no data folder", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from nothing, so files of the previous one cannot influence it.
        std::filesystem::remove_all(home);
        // For the case without files the folder is not created, so the snapshot is empty and the
        // run must not create the folder either.
        if (!c.files.empty())
            std::filesystem::create_directories(folder);
        for (const auto& file : c.files)
            ASSERT_TRUE(cTempFolder::WriteFile(folder + "/" + file.first, file.second));
        const auto before = BytesBelow(home);
        std::string output;
        ASSERT_EQ(RunZt(work, {"-pack"}, output), 0) << output;
        EXPECT_EQ(BytesBelow(home), before);
        EXPECT_FALSE(cTempFolder::ReadFile(work + "/my_data").empty()) << "it packed all the same";
    }
}

TEST_F(PackCommand, AFailedWriteEndsWithANonZeroCode) {
    ASSERT_TRUE(cTempFolder::WriteFile(work + "/my_data", "old archive"));
    // Every write into the temporary file fails, as on a full disk.
    ASSERT_EQ(symlink("/dev/full", (work + "/my_data.tmp").c_str()), 0);
    std::string output;
    EXPECT_NE(RunZt(work, {"-pack"}, output), 0);
    EXPECT_NE(output.find("Could not write the archive my_data"), std::string::npos) << output;
    EXPECT_EQ(cTempFolder::ReadFile(work + "/my_data"), "old archive");
    // Removes the link itself, so the second half fails because of the folder's permissions and
    // not because of the full device.
    unlink((work + "/my_data.tmp").c_str());

    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    // Mode 0500 still allows reading and entering the folder but not creating files in it.
    ASSERT_EQ(chmod(work.c_str(), 0500), 0);
    EXPECT_NE(RunZt(work, {"-pack"}, output), 0);
    EXPECT_NE(output.find("Could not write the archive"), std::string::npos) << output;
    // Restores write access so the folder can be cleaned up. The checks before it are EXPECT,
    // which do not return early and skip this.
    chmod(work.c_str(), 0700);
}

} // namespace
