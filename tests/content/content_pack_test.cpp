// "zt -pack -compress" on a copy of the bundled content: the archives it writes hold every resource of the
// folders under the same name and type, and read back as the folders do (the same bytes for files, the same
// object trees for scenes, the same glyphs for fonts, the same texts).
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <sstream>

#include "source/directx/graphics_resources.h"
#include "source/resource/text_table.h"
#include "source/resource/xml_resource.h"
#include "source/scene/scene_resource.h"
#include "tests/content/content_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace {

// Copies a folder tree; false when anything could not be copied.
bool CopyTree(const std::string& from, const std::string& to) {
    // Only the last folder of the path is made, so the parent of "to" must exist and "to" itself
    // must not. Otherwise nothing is copied and the result is false.
    if (mkdir(to.c_str(), 0700) != 0)
        return false;
    DIR* dir = opendir(from.c_str());
    if (!dir)
        return false;
    // One failed entry doesn't end the copy: it clears this flag and the loop goes on. The copying
    // calls below stand to the left of "&& ok", so they still run after an earlier failure.
    bool ok = true;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        // Without this skip the recursion would enter the same folder again through "." and climb
        // out of it through "..".
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        std::string source = from + "/" + name;
        if (stat(source.c_str(), &info) != 0)
            ok = false;
        else if (S_ISDIR(info.st_mode))
            ok = CopyTree(source, to + "/" + name) && ok;
        else
            ok = cTempFolder::WriteFile(to + "/" + name, cTempFolder::ReadFile(source)) && ok;
    }
    closedir(dir);
    return ok;
}

cXmlResource* FindXml(const cResourceGroup& group, const std::string& name) {
    // The first resource of that name decides. The result is null when no name matches, and also
    // when the match is not XML. No reference is added for the caller.
    for (cResource* resource : group.GetResources())
        if (resource->GetNameString() == name)
            return dynamic_cast<cXmlResource*>(resource);
    return nullptr;
}

std::map<std::string, cResource*> ByName(const cResourceGroup& group) {
    // The type is part of the key, so a font and an XML file that share a name stay two entries.
    // The pointers are borrowed: the group must outlive the map.
    std::map<std::string, cResource*> resources;
    for (cResource* resource : group.GetResources())
        resources[resource->GetNameString() + ":" + resource->GetTypeName()] = resource;
    return resources;
}

class PackedContent : public cContentTest {
protected:
    void SetUp() override {
        cContentTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked for here.
        if (HasFatalFailure())
            return;
        if (!std::getenv("ZT_BINARY_DIR"))
            GTEST_SKIP() << "needs the built program";
        work = root / "work";
        // CopyTree makes one folder level per call, so the parent of the three copies has to exist
        // first.
        ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
        for (const char* group : {"data", "localization", "splash"})
            ASSERT_TRUE(CopyTree(ContentFolder() + "/" + group, work + "/" + group)) << group;
        test::cChildProcess zt;
        zt.SetEnv("ZT_PLATFORM", "headless");
        // Settings and log fallbacks stay inside the test's folder.
        zt.SetEnv("XDG_DATA_HOME", (root / "data_home").c_str());
        ASSERT_TRUE(zt.Start(std::string(std::getenv("ZT_BINARY_DIR")) + "/zt", {"-pack", "-compress"}, work))
            << zt.Describe();
        ASSERT_EQ(zt.WaitExit(), 0) << zt.Describe();
        std::string output = zt.Output();
        // A first run has no settings file yet; anything else the packer reports is a fault of the content.
        std::istringstream lines(output);
        // Failures are added without stopping, so each reported error line is listed. A line that
        // mentions zt.xml is passed over.
        for (std::string line; std::getline(lines, line);)
            if (line.find("): Error: ") != std::string::npos && line.find("zt.xml") == std::string::npos)
                ADD_FAILURE() << line;
        Mount(work);
    }

    // The folder group and the archive written from it, side by side.
    void Compare(const char* folder, const char* archive) {
        SCOPED_TRACE(folder);
        // This group lives until the end of Compare, which keeps the pointers in fromArchive valid
        // throughout.
        cResourceGroup packed(work + "/" + archive);
        auto fromFolder = ByName(*Group(work, folder));
        auto fromArchive = ByName(packed);
        // Two empty maps would pass all the checks below.
        ASSERT_FALSE(fromFolder.empty());
        for (const auto& entry : fromFolder)
            EXPECT_TRUE(fromArchive.count(entry.first)) << entry.first << " is not in the archive";
        // The loop above finds only what the archive lacks. Equal sizes rule out extras: with 3
        // resources in the folder and those 3 plus another in the archive, the loop passes but 4
        // != 3 fails here.
        EXPECT_EQ(fromArchive.size(), fromFolder.size());
        for (const auto& entry : fromFolder) {
            auto other = fromArchive.find(entry.first);
            // Already reported by the first loop.
            if (other == fromArchive.end())
                continue;
            cResource* original = entry.second;
            cResource* copy = other->second;
            std::string type = original->GetTypeName();
            if (type == "scene_resource") {
                copy->AddRef();
                // The casts rest on the map key: it includes the type name, so both resources have
                // the type just tested.
                auto* a = static_cast<cSceneResource*>(original);
                auto* b = static_cast<cSceneResource*>(copy);
                ASSERT_TRUE(a->GetRoot() && b->GetRoot()) << entry.first;
                EXPECT_TRUE(*a->GetRoot() == *b->GetRoot()) << entry.first;
                copy->Release();
            } else if (type == "font") {
                copy->AddRef();
                auto* a = static_cast<cFontResource*>(original);
                auto* b = static_cast<cFontResource*>(copy);
                EXPECT_EQ(a->GetTextureName(), b->GetTextureName());
                EXPECT_EQ(a->GetLineHeight(), b->GetLineHeight());
                EXPECT_EQ(a->GetSpaceWidth(), b->GetSpaceWidth());
                // Fatal, because the loop below indexes both glyph lists by the size of the first.
                ASSERT_EQ(a->GetGlyphs().size(), b->GetGlyphs().size()) << entry.first;
                for (size_t g = 0; g < a->GetGlyphs().size(); ++g)
                    EXPECT_EQ(0, std::memcmp(&a->GetGlyphs()[g], &b->GetGlyphs()[g], sizeof(sGlyph))) << g;
                copy->Release();
            } else {
                EXPECT_EQ(ResourceBytes(original), ResourceBytes(copy)) << entry.first;
            }
        }
    }

    cTempFolder root;
    std::string work;
};

TEST_F(PackedContent, ArchivesReadLikeTheFolders) {
    // A fatal failure inside Compare only leaves Compare, so the second pair is still checked.
    Compare("data", "my_data");
    Compare("localization", "my_localization");
}

TEST_F(PackedContent, TextsFromTheArchiveMatchTheFolders) {
    cResourceGroup packed(work + "/my_localization");
    cXmlResource* fromArchive = FindXml(packed, "strings");
    cXmlResource* fromFolder = FindXml(*Group(work, "localization"), "strings");
    ASSERT_TRUE(fromArchive && fromFolder);
    fromArchive->AddRef();
    cTextTable archived;
    ReadManagerTexts(fromArchive->GetRoot(), archived);
    fromArchive->Release();
    fromFolder->AddRef();
    cTextTable folder;
    ReadManagerTexts(fromFolder->GetRoot(), folder);
    fromFolder->Release();
    // Two empty tables would be equal, so the comparison below means something only when texts
    // were read.
    EXPECT_FALSE(folder.empty());
    EXPECT_EQ(archived, folder);
}

} // namespace
