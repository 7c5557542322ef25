// Resource groups: the folder scan and its naming rules, the archive writer in every mode, the round
// trip folder -> archive -> resources, and the reader's handling of damaged archives.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "source/Archiver/archiver.h"
#include "source/resource/data_resource.h"
#include "source/resource/resource_group.h"
#include "source/resource/resource_manager.h"
#include "source/resource/xml_resource.h"
#include "sources/win32/file_stream.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/temp_folder.h"

namespace {

// Writes the low byte first by shifting, whatever the byte order of the machine: 1000 becomes E8
// 03 00 00.
std::string Le32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// A length prefix and the bare bytes, with no terminator: "Zlib" takes 8 bytes and the empty
// string is four zero bytes.
std::string Str(const std::string& text) {
    return Le32(static_cast<uint32_t>(text.size())) + text;
}

// A fixed seed gives the same bytes on each run. Such noise hardly compresses, which the packing
// tests count on.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// A failed read becomes a marker text rather than a test failure, so callers can compare whole
// groups and decide for themselves what an unreadable resource means.
std::string ReadBytes(cResource* resource) {
    cMemoryStream bytes;
    if (!resource->GetFile().ReadAll(bytes))
        return "<unreadable>";
    return std::string(bytes.GetBuffer() ? bytes.GetBuffer() : "", bytes.GetSize());
}

// name -> type and bytes, as the registries see the group.
std::map<std::string, std::pair<std::string, std::string>> Contents(const cResourceGroup& group) {
    // A later resource of the same name overwrites the earlier one here, so this view suits only
    // groups whose names are unique.
    std::map<std::string, std::pair<std::string, std::string>> contents;
    for (cResource* resource : group.GetResources())
        contents[resource->GetNameString()] = {resource->GetTypeName(), ReadBytes(resource)};
    return contents;
}

// Keeps the group's order and any repeated names, unlike Contents, so the order of mounting can be
// checked.
std::vector<std::string> Names(const cResourceGroup& group) {
    std::vector<std::string> names;
    for (cResource* resource : group.GetResources())
        names.push_back(resource->GetNameString());
    return names;
}

// Archives put together field by field, for damaging at will.
struct sRawEntry {
    // Five 32-bit fields in the order they are written, 20 bytes an entry. offset counts from the
    // start of the archive; type, name and method are indices into the tables of the directory.
    uint32_t offset, size, type, name, method;
};

// Writes the three tables in the order methods, types, names, each as a count and its strings.
// With one empty method, "data" and "twin" that is 8 + 12 + 12 = 32 bytes. The counts here are
// true; tests that need a false one build the bytes by hand.
std::string Directory(const std::vector<std::string>& methods, const std::vector<std::string>& types,
                      const std::vector<std::string>& names) {
    std::string bytes;
    for (const auto* table : {&methods, &types, &names}) {
        bytes += Le32(static_cast<uint32_t>(table->size()));
        for (const std::string& text : *table)
            bytes += Str(text);
    }
    return bytes;
}

// A raw directory and blocks placed after the table; offsets are filled in unless given.
std::string Archive(const std::string& directory, std::vector<sRawEntry> entries,
                    const std::vector<std::string>& blocks, bool fillOffsets = true) {
    std::string head = "RDFZ" + Str("") + Str(directory);
    // The first block follows the head, the 4-byte entry count and the table. For a 32-byte
    // directory and two entries the head is 44 bytes, so the first block starts at 44 + 4 + 40 =
    // 88 and a second one after "first" at 93.
    uint32_t position = static_cast<uint32_t>(head.size() + 4 + 20 * entries.size());
    std::string data;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries without a block of their own keep the offset and size they came with, which is
        // how tests place bad or empty entries behind good ones.
        if (fillOffsets && i < blocks.size()) {
            entries[i].offset = position;
            entries[i].size = static_cast<uint32_t>(blocks[i].size());
            position += entries[i].size;
        }
    }
    for (const std::string& block : blocks)
        data += block;
    std::string table = Le32(static_cast<uint32_t>(entries.size()));
    for (const sRawEntry& e : entries)
        table += Le32(e.offset) + Le32(e.size) + Le32(e.type) + Le32(e.name) + Le32(e.method);
    return head + table + data;
}

// Each test gets its own temporary folder and manager. The folder is a member, so it outlives
// TearDown and the files are still there while the singletons are destroyed.
class ResourceGroupTest : public testing::Test {
protected:
    void SetUp() override {
        // A failure here keeps the test body from running without a folder.
        ASSERT_FALSE(folder.Path().empty());
        manager = cResourceManager::Create();
    }
    void TearDown() override { SingletoneBase::DestroyAll(); }

    // The name is relative to the temporary folder, and an existing file is replaced. A failed
    // assertion leaves only this helper; the test itself goes on, marked as failed.
    void Write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(cTempFolder::WriteFile(folder / name, bytes)) << name;
    }
    // mkdir makes one level only, so parents have to be made before their children.
    void MakeFolder(const std::string& name) { ASSERT_EQ(mkdir((folder / name).c_str(), 0700), 0) << name; }

    cTempFolder folder;
    cResourceManager* manager = nullptr;
};

TEST_F(ResourceGroupTest, FolderNamesAreFlatLowerCaseAndSkipSvn) {
    MakeFolder("g");
    MakeFolder("g/Sub");
    MakeFolder("g/Sub/deeper");
    MakeFolder("g/.svn");
    MakeFolder("g/Sub/.svn");
    Write("g/Sub/Wall.PNG", "png");
    Write("g/Sub/deeper/Two.Dots.Xml", "<a/>");
    Write("g/.svn/entries", "svn");
    Write("g/Sub/.svn/hidden.xml", "<a/>");
    Write("g/top", "t");
    // Comes before the group is built, as the type expected for Wall.PNG below depends on it.
    // "top" has no extension and falls back to data.
    manager->RegisterExtension("png", "xml");
    cResourceGroup group(folder / "g");
    // Only the last extension is dropped, so Two.Dots.Xml keeps its inner dot. The same rule of
    // sub-folders first holds inside Sub, which puts two.dots before wall.
    EXPECT_EQ(Names(group), (std::vector<std::string>{"two.dots", "wall", "top"}))
        << "sub-folders first, then the folder's own files";
    std::map<std::string, std::pair<std::string, std::string>> contents = Contents(group);
    EXPECT_EQ(contents["wall"].first, "xml");
    EXPECT_EQ(contents["two.dots"].first, "xml");
    EXPECT_EQ(contents["top"].first, "data");
    EXPECT_EQ(contents["wall"].second, "png");
    // The name is lower-cased but the path keeps the spelling on disk, without which the file
    // could not be opened where case matters.
    EXPECT_EQ(group.GetResources()[1]->GetFile().GetPath(), folder / "g/Sub/Wall.PNG");
}

TEST_F(ResourceGroupTest, GroupNamesMatchFoldersWhateverTheirCase) {
    MakeFolder("Data");
    Write("Data/a.bin", "a");
    // Asks for "data" while the disk holds "Data"; where file names are case-sensitive, opening
    // the given path as it stands would fail.
    cResourceGroup group(folder / "data");
    EXPECT_EQ(Names(group), std::vector<std::string>{"a"});
}

TEST_F(ResourceGroupTest, DuplicatesAreLoggedAndTheLaterWinsInAFixedOrder) {
    MakeFolder("g");
    MakeFolder("g/inner");
    // All three files reduce to the name same with the type data, and the scan meets them as
    // inner/same.bin, same.dat, SAME.txt.
    Write("g/inner/same.bin", "deep");
    Write("g/SAME.txt", "upper");
    Write("g/same.dat", "lower");
    testing::internal::CaptureStderr();
    manager->GetGroup(folder / "g");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("holds same twice"), std::string::npos) << err;
    // Listings are sorted by name, so the outcome does not depend on the file system.
    cResourceRef<cDataResource> same("same");
    ASSERT_TRUE(same);
    // "same.dat" sorts before "SAME.txt" (case-insensitively), so the upper-case file is the later one.
    EXPECT_EQ(std::string(same->GetStream().GetBuffer(), same->GetStream().GetSize()), "upper");
    // Losing the name does not remove a resource from its group: all three are still listed,
    // though a lookup finds just the last.
    EXPECT_EQ(manager->FindGroup(folder / "g")->GetResources().size(), 3u);
}

TEST_F(ResourceGroupTest, FolderLinksAreNotFollowed) {
    MakeFolder("g");
    MakeFolder("outside");
    Write("outside/stranger.bin", "s");
    Write("g/own.bin", "o");
    ASSERT_EQ(symlink((folder / "outside").c_str(), (folder / "g/link").c_str()), 0);
    // A link back to the group's own folder would make a scan that follows links descend without
    // end.
    ASSERT_EQ(symlink((folder / "g").c_str(), (folder / "g/loop").c_str()), 0);
    cResourceGroup group(folder / "g");
    EXPECT_EQ(Names(group), std::vector<std::string>{"own"});
}

TEST_F(ResourceGroupTest, ArchiveLayoutOfARawPack) {
    MakeFolder("g");
    Write("g/a.xml", "<a/>");
    Write("g/b.bin", "bee");
    Write("g/c.xml", "<c/>");
    cResourceGroup group(folder / "g");
    cMemoryStream out;
    // Puts 24 old bytes into the stream. SaveArchive has to clear them, or the magic would not be
    // found at the start.
    out.Write("stale bytes that must go", 24);
    ASSERT_TRUE(group.SaveArchive(out, kPackRaw));
    std::string bytes(out.GetBuffer(), out.GetSize());
    ASSERT_EQ(bytes.substr(0, 4), "RDFZ");
    EXPECT_EQ(bytes.substr(4, 8), Str("Zlib")) << "the directory is packed even in raw mode";
    // The head is 4 bytes of magic, 8 for the method name and 4 for the packed size, so the packed
    // directory starts at byte 16.
    uint32_t packedSize;
    std::memcpy(&packedSize, &bytes[12], 4);
    cMemoryStream packedDirectory, directory;
    packedDirectory.Write(&bytes[16], packedSize);
    // Unpacked, the directory can be compared with the hand-built one. "Zlib" is listed although
    // no block uses it, and types stand in order of first use: xml from a, then data from b.
    ASSERT_TRUE(cArchiverManager::Instance()->Unpack(packedDirectory, directory, "Zlib"));
    EXPECT_EQ(std::string(directory.GetBuffer(), directory.GetSize()),
              Directory({"", "Zlib"}, {"xml", "data"}, {"a", "b", "c"}));
    size_t table = 16 + packedSize;
    EXPECT_EQ(bytes.substr(table, 4), Le32(3));
    // The data follows the 4-byte count and three entries of 20 bytes.
    size_t data = table + 4 + 60;
    // Each entry reads offset, size, type, name, method. b, for instance, lies 4 bytes into the
    // data, is 3 long, and has type 1, name 1 and method 0, which is the empty name for raw
    // storage. c starts at 4 + 3 = 7.
    std::string expectedTable = Le32(3) + Le32(data) + Le32(4) + Le32(0) + Le32(0) + Le32(0) +
                                Le32(data + 4) + Le32(3) + Le32(1) + Le32(1) + Le32(0) + Le32(data + 7) +
                                Le32(4) + Le32(0) + Le32(2) + Le32(0);
    EXPECT_EQ(bytes.substr(table, 64), expectedTable);
    EXPECT_EQ(bytes.substr(data), "<a/>bee<c/>");
}

// A resource that refuses packing, like a long sound.
class cStoredRawResource : public cRegisteredResource<cStoredRawResource> {
public:
    using cRegisteredResource::cRegisteredResource;
    // Loading does nothing, as the test reads the bytes through GetFile instead.
    bool Load() override { return true; }
    bool Unload() override { return true; }
    bool IsCompressible() override { return false; }
    // The same text as the type is registered under, since an archive records a resource's type by
    // name.
    const char* GetTypeName() override { return "stored_raw"; }
};

TEST_F(ResourceGroupTest, IncompressibleTypesAndBlocksAreStoredRaw) {
    RegisterResourceType<cStoredRawResource>("stored_raw", {"raw"});
    MakeFolder("g");
    // A run of one letter would shrink to almost nothing, so finding it stored raw shows that the
    // type decided and not the content.
    Write("g/long.raw", std::string(100000, 'r'));
    Write("g/text.bin", std::string(100000, 't'));
    Write("g/noise.bin", RandomBytes(300, 9));
    cResourceGroup group(folder / "g");
    for (int mode : {kPackDefault, kPackSmallest}) {
        SCOPED_TRACE(mode);
        cFileStream out(folder / "out", 0, 6, 0);
        ASSERT_TRUE(group.SaveArchive(out, mode));
        cResourceGroup packed(folder / "out");
        std::map<std::string, std::string> methods;
        for (cResource* resource : packed.GetResources())
            methods[resource->GetNameString()] = resource->GetFile().GetMethod();
        EXPECT_EQ(methods["long"], "");
        EXPECT_EQ(methods["text"], "Zlib");
        // Packing noise only adds bytes. The default mode packs it all the same, while the
        // smallest mode keeps whichever form is shorter.
        EXPECT_EQ(methods["noise"], mode == kPackSmallest ? "" : "Zlib");
    }
}

TEST_F(ResourceGroupTest, RoundTripInEveryModeGivesTheSameResources) {
    MakeFolder("g");
    MakeFolder("g/Nested");
    MakeFolder("g/Nested/Deeper");
    Write("g/Nested/Deeper/EMPTY.BIN", "");
    Write("g/Nested/three.bin", "abc");
    Write("g/four.bin", "abcd");
    Write("g/Config.XML", "<config><item id=\"a\" value=\"1\"/></config>");
    Write("g/Nested/Big.dat", RandomBytes(8 << 20, 4));
    // Declares two resources that have no file of their own. Their names keep their case, unlike
    // names taken from files.
    Write("g/list.resource", "<list><resource name=\"Declared\" type=\"xml\"/>"
                             "<resource name=\"declared_data\" type=\"whatever\"/></list>");
    cResourceGroup source(folder / "g");
    auto expected = Contents(source);
    // Five ordinary files and the two declared resources; the list file itself is not counted as
    // one.
    ASSERT_EQ(expected.size(), 7u);
    EXPECT_EQ(expected["big"].second.size(), size_t(8 << 20));
    EXPECT_EQ(expected["Declared"].first, "xml");

    for (int mode : {kPackDefault, kPackSmallest, kPackRaw}) {
        SCOPED_TRACE(mode);
        std::string path = folder / ("archive" + std::to_string(mode));
        {
            // The inner block closes the stream, so the archive is complete on disk before it is
            // mounted.
            cFileStream out(path, 0, 6, 0);
            ASSERT_TRUE(source.SaveArchive(out, mode));
        }
        testing::internal::CaptureStderr();
        cResourceGroup mounted(path);
        auto actual = Contents(mounted);
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(actual.size(), expected.size());
        for (const auto& entry : expected) {
            SCOPED_TRACE(entry.first);
            EXPECT_EQ(actual[entry.first].first, entry.second.first);
            // A resource that could not be read at the source has no bytes to compare, so for it
            // only the name and type have to survive.
            EXPECT_TRUE(actual[entry.first].second == entry.second.second ||
                        entry.second.second == "<unreadable>");
        }
        // Packing a group that came from an archive writes the same resources again.
        cMemoryStream again;
        ASSERT_TRUE(mounted.SaveArchive(again, mode));
        cMemoryStream first;
        ASSERT_TRUE(source.SaveArchive(first, mode));
        // The sizes are compared first, which keeps memcmp from reading past the shorter buffer.
        EXPECT_TRUE(again.GetSize() == first.GetSize() &&
                    std::memcmp(again.GetBuffer(), first.GetBuffer(), first.GetSize()) == 0);
    }
}

TEST_F(ResourceGroupTest, ArchiveResourcesLoadThroughTheManager) {
    MakeFolder("g");
    Write("g/doc.xml", "<doc><x/></doc>");
    Write("g/blob.bin", "blob bytes");
    {
        cResourceGroup source(folder / "g");
        cFileStream out(folder / "packed", 0, 6, 0);
        ASSERT_TRUE(source.SaveArchive(out, kPackDefault));
    }
    // Mounting through the manager, rather than building a group directly, is what lets the
    // references below find the resources by name.
    manager->GetGroup(folder / "packed");
    cResourceRef<cXmlResource> doc("doc");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetRoot().name, "doc");
    cResourceRef<cDataResource> blob("blob");
    ASSERT_TRUE(blob);
    EXPECT_EQ(std::string(blob->GetStream().GetBuffer(), blob->GetStream().GetSize()), "blob bytes");
    // A resource inside an archive has no file of its own, so its path is empty.
    EXPECT_EQ(blob->GetFile().GetPath(), "");
}

TEST_F(ResourceGroupTest, OneNameHeldByResourcesOfDifferentTypesIsNoDuplicate) {
    MakeFolder("g");
    Write("g/isle.xml", "<isle/>");
    Write("g/isle.dat", "island");
    testing::internal::CaptureStderr();
    manager->GetGroup(folder / "g");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("twice"), std::string::npos) << err;
    // Lookups go by type and name together, so both references resolve and neither resource hides
    // the other.
    EXPECT_TRUE(cResourceRef<cXmlResource>("isle"));
    EXPECT_TRUE(cResourceRef<cDataResource>("isle"));
}

TEST_F(ResourceGroupTest, DuplicateNamesInAnArchiveRegisterBothLaterWins) {
    std::string archive =
        Archive(Directory({""}, {"data"}, {"twin"}), {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}, {"first", "second"});
    Write("a", archive);
    manager->GetGroup(folder / "a");
    // Both entries point at name 0 and both stay in the group; only the lookup by name prefers the
    // second.
    EXPECT_EQ(manager->FindGroup(folder / "a")->GetResources().size(), 2u);
    cResourceRef<cDataResource> twin("twin");
    ASSERT_TRUE(twin);
    EXPECT_EQ(std::string(twin->GetStream().GetBuffer(), twin->GetStream().GetSize()), "second");
}

TEST_F(ResourceGroupTest, ManyRepeatedNamesMountWithoutFloodingTheLog) {
    // Every entry is valid but empty, at offset 0 with size 0, and they all share one name. The
    // first is no repeat, which leaves 49999 duplicates to report.
    std::vector<sRawEntry> entries(50000, sRawEntry{0, 0, 0, 0, 0});
    Write("a", Archive(Directory({""}, {"data"}, {"echo"}), entries, {}));
    testing::internal::CaptureStderr();
    cResourceGroup group(folder / "a");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(group.GetResources().size(), entries.size());
    size_t lines = 0;
    // Counts the messages by searching again one character past each hit. Ten are written out and
    // a summary stands for the rest.
    for (size_t at = err.find("holds echo twice"); at != std::string::npos;
         at = err.find("holds echo twice", at + 1))
        ++lines;
    EXPECT_EQ(lines, 10u);
    EXPECT_NE(err.find("further duplicate names"), std::string::npos);
}

TEST_F(ResourceGroupTest, EveryTruncationOfAnArchiveMountsOnlyWholeEntries) {
    MakeFolder("g");
    Write("g/a.bin", "aaaa");
    Write("g/b.xml", "<b/>");
    std::string whole;
    {
        cResourceGroup source(folder / "g");
        cMemoryStream out;
        ASSERT_TRUE(source.SaveArchive(out, kPackDefault));
        whole.assign(out.GetBuffer(), out.GetSize());
    }
    const std::map<std::string, std::string> contents = {{"a", "aaaa"}, {"b", "<b/>"}};
    size_t mountedBefore = 0;
    // Cuts at each length from an empty file up to one byte short, so every boundary in the head,
    // directory, table and blocks is met, as well as every place between them.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        Write("cut", whole.substr(0, length));
        testing::internal::CaptureStderr();
        cResourceGroup group(folder / "cut");
        std::string err = testing::internal::GetCapturedStderr();
        // The last block is always cut: never both; what mounts is whole, and a cut costs no more
        // than the entries it reaches into.
        EXPECT_LT(group.GetResources().size(), 2u);
        // A longer piece of the same archive must never mount less than a shorter one did.
        EXPECT_GE(group.GetResources().size(), mountedBefore);
        mountedBefore = group.GetResources().size();
        for (cResource* resource : group.GetResources()) {
            cMemoryStream bytes;
            ASSERT_TRUE(resource->GetFile().ReadAll(bytes)) << resource->GetName();
            // at() throws for an unknown name, so an entry mounted under a garbled name fails here
            // too.
            EXPECT_EQ(std::string(bytes.GetBuffer(), bytes.GetSize()), contents.at(resource->GetName()));
        }
        EXPECT_NE(err.find("Resource group "), std::string::npos) << err;
    }
    EXPECT_EQ(mountedBefore, 1u) << "the entry before the last one mounts once its block is whole";
}

TEST_F(ResourceGroupTest, DamagedArchivesAreLoggedAndMountOnlyWhatIsValid) {
    const std::string dir = Directory({"", "Zlib"}, {"data"}, {"one", "two"});
    const std::vector<sRawEntry> two = {{0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}};
    const std::string good = Archive(dir, two, {"1111", "2222"});
    // Where the entry count starts: behind the magic, the empty method name, the directory's
    // length and the directory. With 46 bytes of directory that is 58, and the huge-count case
    // replaces just the four bytes there.
    const size_t tableAt = 4 + 4 + 4 + dir.size();
    // The wrapping case needs a check that does not overflow: 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits
    // and would look like a valid end. The case with bad indices has type 1 of one, name 2 of two
    // and method 2 of two, so exactly three of its five entries are dropped.
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> mounted;
        // An empty text means that nothing at all may be logged.
        const char* logged;
        // Rows that leave this out expect an error; input that is not an archive to begin with
        // earns only a warning.
        const char* level = "Error: ";
    } cases[] = {
        {"intact", good, {"one", "two"}, ""},
        // Not an archive at all: nothing is damaged, the group is just empty.
        {"wrong magic", "RDFX" + good.substr(4), {}, "is not an RDFZ archive", "Warning: "},
        {"empty file", "", {}, "is not an RDFZ archive", "Warning: "},
        {"method name past the end", "RDFZ" + Le32(0xFFFFFFF0u) + "Zlib", {}, "directory method name"},
        {"directory past the end", "RDFZ" + Str("") + Le32(1000) + dir, {}, "runs past the end"},
        {"unknown directory method",
         "RDFZ" + Str("Lzma") + Str(dir) + Le32(0),
         {},
         "archiver method not found"},
        {"huge table count", Archive(Le32(0xFFFFFFFFu), {}, {}), {}, "claims 4294967295 names"},
        {"huge string length",
         Archive(Le32(1) + Le32(0x7FFFFFFF) + "x", {}, {}),
         {},
         "runs past the directory"},
        {"directory cut in the name table", Archive(dir.substr(0, dir.size() - 2), {}, {}), {}, "runs past"},
        {"huge entry count",
         good.substr(0, tableAt) + Le32(0x10000000) + good.substr(tableAt + 4),
         {},
         "entry table"},
        {"entry past the end costs only that entry",
         Archive(dir, {{0, 0, 0, 0, 0}, {1000, 4, 0, 1, 0}}, {"1111"}, false),
         {"one"},
         "entry 1 of the archive"},
        {"entry offset wrapping around",
         Archive(dir, {{0xFFFFFFF0u, 0x20, 0, 0, 0}, {0, 0, 0, 1, 0}}, {}, false),
         {"two"},
         "(32 bytes at 4294967280) lies past the end"},
        {"indices out of range",
         Archive(dir, {{0, 0, 0, 0, 0}, {0, 0, 1, 1, 0}, {0, 0, 0, 2, 0}, {0, 0, 0, 1, 2}, {0, 0, 0, 1, 0}},
                 {"a", "b", "c", "d", "e"}),
         {"one", "two"},
         "3 entries"},
        {"zlib directory claiming 0xFFFFFFFF bytes",
         "RDFZ" + Str("Zlib") + Str(Le32(0xFFFFFFFFu) + "xxxx") + Le32(0),
         {},
         "zlib uncompression failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("damaged", c.bytes);
        testing::internal::CaptureStderr();
        {
            // The group is also destroyed within the capture, so messages from its destruction
            // would count as well.
            cResourceGroup group(folder / "damaged");
            EXPECT_EQ(Names(group), c.mounted);
        }
        std::string err = testing::internal::GetCapturedStderr();
        if (*c.logged) {
            EXPECT_NE(err.find(c.logged), std::string::npos) << err;
            EXPECT_NE(err.find(c.level), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

TEST_F(ResourceGroupTest, EntriesPastTheEndAreSkippedAndTheRestReadWhole) {
    // Many bad entries around good ones: the good ones mount and read their own bytes; the log names a
    // few bad ones and counts the rest instead of flooding.
    std::vector<std::string> names = {"first", "last"};
    // Entry 0 is good, 1 to 50 are bad, and 51 is the good one that has to survive them. The bad
    // ones share its name, so mounting one by mistake would disturb the lookup of "last".
    std::vector<sRawEntry> entries = {{0, 0, 0, 0, 0}};
    for (uint32_t i = 0; i < 50; ++i)
        entries.push_back({0x7FFFFF00u, 16, 0, 1, 0});
    entries.push_back({0, 0, 0, 1, 0});
    // One block for 52 entries: only entry 0 gets its offset filled in.
    std::string bytes = Archive(Directory({""}, {"data"}, names), entries, {"first bytes"});
    // The last entry's block goes at the end, its offset set by hand.
    const uint32_t lastAt = static_cast<uint32_t>(bytes.size());
    // Start of entry 51, past 51 entries of 20 bytes. With a 41-byte directory that is 12 + 41 + 4
    // + 1020 = 1077.
    const size_t lastEntry = 4 + 4 + 4 + Directory({""}, {"data"}, names).size() + 4 + 20 * 51;
    // Overwrites offset and size, the first two fields, in place, so nothing after them moves.
    // lastAt was taken before the append, which makes it the first byte of the new block; "last
    // bytes" is 10 long.
    bytes.replace(lastEntry, 8, Le32(lastAt) + Le32(10));
    bytes += "last bytes";
    Write("mixed", bytes);

    testing::internal::CaptureStderr();
    manager->GetGroup(folder / "mixed");
    std::string err = testing::internal::GetCapturedStderr();
    for (const std::string& name : names) {
        cResourceRef<cDataResource> resource(name);
        ASSERT_TRUE(resource) << name;
        cMemoryStream& stream = resource->GetStream();
        EXPECT_EQ(std::string(stream.GetBuffer(), stream.GetSize()), name + " bytes");
    }
    // Ten bad entries are named, 1 to 10, and the other 40 of the 50 are only counted.
    EXPECT_NE(err.find("entry 1 of the archive"), std::string::npos) << err;
    EXPECT_NE(err.find("entry 10 of the archive"), std::string::npos) << err;
    EXPECT_EQ(err.find("entry 11 of the archive"), std::string::npos) << err;
    EXPECT_NE(err.find("40 further entries of the archive"), std::string::npos) << err;
}

TEST_F(ResourceGroupTest, DamagedBlocksFailAtLoadNotAtMount) {
    std::string valid;
    {
        cMemoryStream plain, packed;
        // The length argument decides: 50 letters are packed, whatever the length of the literal.
        // The packed block starts with that size in four bytes, which the cases below replace to
        // make a false claim.
        plain.Write("zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", 50);
        std::string method;
        ASSERT_TRUE(cArchiverManager::Instance()->Pack(plain, packed, kPackDefault, method));
        valid.assign(packed.GetBuffer(), packed.GetSize());
    }
    struct Case {
        const char* name;
        std::string block;
        const char* logged;
    } blocks[] = {
        {"huge", Le32(0xFFFFFFFFu) + valid.substr(4), "zlib uncompression failed"},
        {"small", Le32(3) + valid.substr(4), "zlib uncompression failed: more bytes than the 3 claimed"},
        // Within what the packed bytes could make, so the output is sized for it before the stream ends
        // short.
        {"larger", Le32(60) + valid.substr(4), "zlib uncompression failed: 50 bytes where 60 were claimed"},
        {"truncated", valid.substr(0, valid.size() - 5), "zlib uncompression failed"},
        {"unknown", valid, "archiver method not found "}, // last: the one of an unknown method
    };
    const uint32_t count = sizeof blocks / sizeof blocks[0];
    std::vector<sRawEntry> entries;
    std::vector<std::string> names, contents;
    for (uint32_t i = 0; i < count; ++i) {
        // Index 1 is Zlib for all but the last block, which gets 2, a method name that the
        // directory lists but no archiver answers to.
        entries.push_back({0, 0, 0, i, i == count - 1 ? 2u : 1u});
        names.push_back(blocks[i].name);
        contents.push_back(blocks[i].block);
    }
    Write("a", Archive(Directory({"", "Zlib", "Lzma"}, {"data"}, names), entries, contents));
    // Mounting looks only at the tables, so all five entries get in; their blocks are first
    // unpacked when a reference asks for them.
    manager->GetGroup(folder / "a");
    for (const Case& c : blocks) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        cResourceRef<cDataResource> resource(c.name);
        std::string err = testing::internal::GetCapturedStderr();
        // A failed load still gives a valid reference, just with an empty stream, so callers
        // cannot tell failure from the reference alone.
        ASSERT_TRUE(resource);
        EXPECT_EQ(resource->GetStream().GetSize(), 0u);
        EXPECT_NE(err.find(c.logged), std::string::npos) << err;
        EXPECT_NE(err.find("Could not load data resource"), std::string::npos) << err;
    }
}

TEST_F(ResourceGroupTest, PackingToAFileReplacesItOnlyWhenComplete) {
    MakeFolder("g");
    Write("g/a.bin", "aaaa");
    manager->GetGroup(folder / "g");
    ASSERT_TRUE(manager->PackGroupToFile(folder / "g", folder / "my_g", kPackRaw));
    // The archive is built under the target's name with .tmp added, and nothing may be left under
    // that name after success.
    EXPECT_FALSE(access((folder / "my_g.tmp").c_str(), F_OK) == 0);
    cResourceGroup mounted(folder / "my_g");
    EXPECT_EQ(Names(mounted), std::vector<std::string>{"a"});

    testing::internal::CaptureStderr();
    EXPECT_FALSE(manager->PackGroupToFile("no such group", folder / "x", kPackRaw));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no resource group"), std::string::npos) << err;

    // A full disk: the temporary file leads to /dev/full, where every write fails.
    Write("my_full", "old archive");
    ASSERT_EQ(symlink("/dev/full", (folder / "my_full.tmp").c_str()), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(manager->PackGroupToFile(folder / "g", folder / "my_full", kPackRaw));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Could not write the archive"), std::string::npos) << err;
    // The old archive is untouched because the failure hit the temporary file before it could take
    // the target's place.
    EXPECT_EQ(cTempFolder::ReadFile(folder / "my_full"), "old archive");

    // Permission bits do not hold root back, so the rest could not fail as expected. The skip ends
    // the test here, which is why this part comes last.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    MakeFolder("locked");
    Write("locked/my_g", "old archive");
    // Read and enter but not write: the temporary file cannot be created beside the target.
    ASSERT_EQ(chmod((folder / "locked").c_str(), 0500), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(manager->PackGroupToFile(folder / "g", folder / "locked/my_g", kPackRaw));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Could not write the archive"), std::string::npos) << err;
    EXPECT_EQ(cTempFolder::ReadFile(folder / "locked/my_g"), "old archive");
    // Gives the write permission back, without which the files inside could not be removed on
    // cleanup.
    chmod((folder / "locked").c_str(), 0700);
}

TEST_F(ResourceGroupTest, AnEntryThatCannotBeReadFailsThePackAndKeepsTheOldArchive) {
    std::string packed;
    {
        cMemoryStream plain, block;
        plain.Write(std::string(200, 'z').data(), 200);
        std::string method;
        ASSERT_TRUE(cArchiverManager::Instance()->Pack(plain, block, kPackDefault, method));
        packed.assign(block.GetBuffer(), block.GetSize());
    }
    // Losing its last five bytes leaves a block that mounts but cannot be unpacked.
    std::string damaged = packed.substr(0, packed.size() - 5);
    // Both entries use method 1, Zlib, so the pack has to unpack them before it can store them
    // again.
    Write("a", Archive(Directory({"", "Zlib"}, {"data"}, {"good", "broken"}), {{0, 0, 0, 0, 1}, {0, 0, 0, 1, 1}},
                       {packed, damaged}));
    manager->GetGroup(folder / "a");
    Write("my_a", "old archive");

    // Stored empty, the entry would be gone for good once the new archive replaces the old one.
    testing::internal::CaptureStderr();
    // One unreadable entry stops the whole pack, even though the other is good.
    EXPECT_FALSE(manager->PackGroupToFile(folder / "a", folder / "my_a", kPackDefault));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Resource broken of group"), std::string::npos) << err;
    EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;
    EXPECT_EQ(cTempFolder::ReadFile(folder / "my_a"), "old archive");
    EXPECT_FALSE(access((folder / "my_a.tmp").c_str(), F_OK) == 0);
}

// A stream that takes only so many bytes, like a full disk.
class cFullStream : public cMemoryStream {
public:
    explicit cFullStream(uint32_t room) : m_room(room) {}
    // Takes what still fits and reports the shorter count, with no other sign of failure. With
    // room for 10, writes of 4 and 8 return 4 and 6, and later ones return 0.
    uint32_t Write(const void* buffer, uint32_t n) override {
        uint32_t take = std::min(n, m_room);
        m_room -= take;
        return cMemoryStream::Write(buffer, take);
    }

private:
    uint32_t m_room;
};

TEST_F(ResourceGroupTest, AShortWriteFailsThePack) {
    MakeFolder("g");
    Write("g/a.bin", std::string(5000, 'a'));
    Write("g/b.bin", std::string(5000, 'b'));
    cResourceGroup group(folder / "g");
    // A complete archive is made first to learn its size, from which the near misses below are
    // derived.
    cMemoryStream whole;
    ASSERT_TRUE(group.SaveArchive(whole, kPackRaw));
    // The limits stop the writer at different stages: 3 ends inside the four-byte magic, and the
    // last leaves it one byte short of even the finished size.
    for (uint32_t room : {0u, 3u, 10u, 40u, whole.GetSize() - 100, whole.GetSize() - 1}) {
        SCOPED_TRACE(room);
        cFullStream out(room);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(group.SaveArchive(out, kPackRaw));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Could not write the archive of resource group"), std::string::npos) << err;
    }
    // The entry table is written twice: first as a placeholder, then filled in.
    cFullStream roomy(whole.GetSize() + 4 + 2 * 20);
    EXPECT_TRUE(group.SaveArchive(roomy, kPackRaw));
}

} // namespace
