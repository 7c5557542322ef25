// The resource manager: reference counting and loading, typed finds and handles, type and extension
// tables, declaration lists, the "xml" and "data" types, and behaviour after shutdown.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "source/resource/data_resource.h"
#include "source/resource/resource_group.h"
#include "source/resource/resource_manager.h"
#include "source/resource/xml_resource.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/temp_folder.h"

namespace {

// A type that counts its loads and unloads.
class cCountingResource : public cRegisteredResource<cCountingResource> {
public:
    using cRegisteredResource::cRegisteredResource;
    // Succeeds without touching the file, so the counters reflect only the manager's decisions and
    // never the file's contents.
    bool Load() override {
        ++loads;
        return true;
    }
    bool Unload() override {
        ++unloads;
        return true;
    }
    const char* GetTypeName() override { return "counting"; }
    void ReadXml(cXmlNode* element) override { colour = GetXmlAttribute(element, "colour", ""); }

    // Neither counter is ever reset, so an object that is unloaded and loaded again shows two
    // loads.
    int loads = 0;
    int unloads = 0;
    std::string colour;
};

// A note: its bytes, read at its load; a note whose text is "needs <name>" also asks for that note, which
// it cannot do without.
class cNoteResource : public cRegisteredResource<cNoteResource> {
public:
    static constexpr const char* kKind = "note";

    using cRegisteredResource::cRegisteredResource;
    bool Load() override {
        cMemoryStream bytes;
        if (!GetFile().ReadAll(bytes))
            return false;
        // A stream can have a null buffer, and building a string from a null pointer is undefined
        // even at length zero, so "" takes its place.
        const std::string text(bytes.GetBuffer() ? bytes.GetBuffer() : "", bytes.GetSize());
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. For "needs lost" the six characters of the prefix are cut off and "lost" is
        // requested; the handle then loads that note from inside this load.
        if (text.rfind("needs ", 0) == 0)
            needed.SetNeeded(text.substr(6));
        return true;
    }
    // Drops the reference taken in Load, so the other note is not kept loaded by a note that is
    // itself unloaded.
    bool Unload() override {
        needed.Reset();
        return true;
    }
    const char* GetTypeName() override { return "note"; }

    cResourceRef<cNoteResource> needed;
};

// Each test gets a fresh fixture, and so its own folder and its own manager. TearDown runs before
// the members are destroyed, so the manager goes first and the folder after it.
class ResourceManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no test runs without a folder to
        // write to.
        ASSERT_FALSE(folder.Path().empty());
        manager = cResourceManager::Create();
        // The types must be known before Mount, because a file's extension picks the type of the
        // resource made for it.
        RegisterResourceType<cCountingResource>("counting", {"cnt"});
        RegisterResourceType<cNoteResource>("note", {"note"});
    }
    // A test may already have destroyed the singletons itself, so this call also has to work a
    // second time.
    void TearDown() override { SingletoneBase::DestroyAll(); }

    // Call this before Mount for a file that is to become a resource. A failed assertion leaves
    // only this helper, and the test itself carries on.
    void Write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(cTempFolder::WriteFile(folder / name, bytes));
    }
    void Mount() { manager->GetGroup(folder.Path()); }

    cTempFolder folder;
    // Not owned here: DestroyAll ends the manager, and the pointer must not be used after that
    // until Create has supplied another.
    cResourceManager* manager = nullptr;
};

TEST_F(ResourceManagerTest, LoadsAtFirstReferenceAndUnloadsAtLastRelease) {
    Write("thing.cnt", "x");
    Mount();
    // Find hands back a raw pointer that already counts as one reference, so it has to be paired
    // with ReleaseResource.
    cCountingResource* found = manager->Find<cCountingResource>("thing");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->loads, 1);
    EXPECT_EQ(found->GetRefCount(), 1);
    {
        cResourceRef<cCountingResource> a("thing");
        cResourceRef<cCountingResource> b(a);
        // One reference comes from Find, one from the handle made by name and one from its copy.
        EXPECT_EQ(found->GetRefCount(), 3);
        EXPECT_EQ(found->loads, 1);
    }
    EXPECT_EQ(found->unloads, 0);
    // The return value is the number of references left; reaching 0 is what unloads the resource.
    EXPECT_EQ(ReleaseResource(found), 0);
    EXPECT_EQ(found->unloads, 1);
    // Releasing an unreferenced resource changes nothing.
    EXPECT_EQ(ReleaseResource(found), 0);
    EXPECT_EQ(found->unloads, 1);
    // Unloading keeps the object in the manager, so the pointer found earlier is still valid and
    // sees the second load.
    cResourceRef<cCountingResource> again("thing");
    EXPECT_EQ(found->loads, 2);
}

TEST_F(ResourceManagerTest, RenamingAHandleToItsOwnNameKeepsTheResourceLoaded) {
    Write("thing.cnt", "x");
    Mount();
    cResourceRef<cCountingResource> handle("thing");
    ASSERT_TRUE(handle);
    // Releasing the old resource before taking the new one would bring the count to 0 on the way,
    // giving one unload and a second load. The counts below rule that out.
    handle.SetByName("thing");
    handle.SetByName(std::string("thing"));
    EXPECT_EQ(handle->loads, 1);
    EXPECT_EQ(handle->unloads, 0);
    EXPECT_EQ(handle->GetRefCount(), 1);
    // This pointer holds no reference; it only allows a look at the resource after the handle has
    // let go.
    cCountingResource* held = handle.Get();
    handle.SetByName("missing");
    EXPECT_FALSE(handle);
    EXPECT_EQ(held->unloads, 1);
    EXPECT_EQ(held->GetRefCount(), 0);
}

TEST_F(ResourceManagerTest, FindsAreTypedExactAndSilent) {
    Write("thing.cnt", "x");
    Write("other.bin", "y");
    Mount();
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager->Find<cCountingResource>(""), nullptr);
    // Lookup respects case, so the name must be given exactly as it is stored.
    EXPECT_EQ(manager->Find<cCountingResource>("Thing"), nullptr);
    // The file is mounted, but its extension is not registered, so it is a data resource and does
    // not match the requested type.
    EXPECT_EQ(manager->Find<cCountingResource>("other"), nullptr);
    EXPECT_EQ(manager->Find<cXmlResource>("thing"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // For a null pointer the answer is -1, which keeps it apart from 0, the answer when no
    // references remain.
    EXPECT_EQ(ReleaseResource(nullptr), -1);
    // The failed finds added no entries: only the two files are listed.
    EXPECT_EQ(manager->GetAllResources().size(), 2u);
}

TEST_F(ResourceManagerTest, DataResourceHoldsTheBytesOnlyWhileReferenced) {
    // Names taken from files are stored in lower case without the extension, so this one is found
    // as "blob".
    Write("Blob.Unknown", "some bytes");
    Write("noext", "");
    Mount();
    cResourceRef<cDataResource> blob("blob");
    ASSERT_TRUE(blob);
    EXPECT_STREQ(blob->GetTypeName(), "data");
    cMemoryStream& content = blob->GetStream();
    EXPECT_EQ(std::string(content.GetBuffer(), content.GetSize()), "some bytes");
    EXPECT_EQ(content.GetPosition(), 0u);
    cDataResource* raw = blob.Get();
    blob.Reset();
    EXPECT_EQ(raw->GetStream().GetSize(), 0u);
    // Released means freed: a mounted group of large entries must not keep them all in memory.
    EXPECT_EQ(raw->GetStream().GetBuffer(), nullptr);
    blob = cResourceRef<cDataResource>("blob");
    ASSERT_TRUE(blob);
    EXPECT_EQ(std::string(blob->GetStream().GetBuffer(), blob->GetStream().GetSize()), "some bytes");

    testing::internal::CaptureStderr();
    cResourceRef<cDataResource> empty("noext");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "an empty file is not a failed load";
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetStream().GetSize(), 0u);
}

TEST_F(ResourceManagerTest, XmlResourceParsesAgainAfterItsLastRelease) {
    Write("doc.xml", "<root a=\"1\"><child/></root>");
    Mount();
    {
        cResourceRef<cXmlResource> doc("doc");
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->GetRoot().name, "root");
        EXPECT_EQ(GetXmlAttribute(&doc->GetRoot(), "a", ""), "1");
    }
    // The first handle is gone by now, so the next reference has to read the file again. A tree
    // kept from the first load would still show "root" and its child.
    Write("doc.xml", "<other/>");
    cResourceRef<cXmlResource> doc("doc");
    EXPECT_EQ(doc->GetRoot().name, "other");
    EXPECT_EQ(doc->GetRoot().GetFirstChild(), nullptr);
}

TEST_F(ResourceManagerTest, AFailedLoadIsCountedAndLogged) {
    Write("gone.xml", "<a/>");
    Mount();
    // The file goes only after mounting, so the resource is known by name but its load cannot open
    // anything.
    ASSERT_EQ(std::remove((folder / "gone.xml").c_str()), 0);
    testing::internal::CaptureStderr();
    cResourceRef<cXmlResource> doc;
    {
        cResourceUser user("screen menu");
        doc.SetByName("gone");
    }
    std::string err = testing::internal::GetCapturedStderr();
    // A failed load still leaves the handle set and counted; LoadFailed is what tells it from a
    // good one.
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetRefCount(), 1);
    EXPECT_TRUE(doc->LoadFailed());
    // The file's own open failure is the error; the load that follows from it is a warning, with the file
    // and the user.
    EXPECT_NE(err.find("Warning: Could not load xml resource gone (" + (folder / "gone.xml") +
                       "), used by screen menu\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("Error: Could not load"), std::string::npos) << err;
}

TEST_F(ResourceManagerTest, TypeAndExtensionTables) {
    cResourceFile none;
    struct Case {
        const char* type;
        const char* expected;
    } byType[] = {{"counting", "counting"}, {"xml", "xml"}, {"data", "data"}, {"", "data"}, {"nope", "data"}};
    // An empty or unknown type name falls back to "data" instead of giving null.
    for (const Case& c : byType) {
        cResource* made = manager->CreateResource(c.type, "n", none);
        EXPECT_STREQ(made->GetTypeName(), c.expected) << c.type;
        EXPECT_TRUE(manager->GetAllResources().empty()) << "creation registers nothing";
        // A resource made this way belongs to the caller, as the manager does not list it.
        delete made;
    }
    // The same struct serves again, but its first field now holds an extension, written without
    // the dot.
    Case byExtension[] = {{"cnt", "counting"}, {"xml", "xml"}, {"png", "data"}, {"", "data"}};
    for (const Case& c : byExtension) {
        cResource* made = manager->CreateByExtension(c.type, "n", none);
        EXPECT_STREQ(made->GetTypeName(), c.expected) << c.type;
        delete made;
    }
    // A later registration replaces the earlier one.
    manager->RegisterExtension("cnt", "xml");
    cResource* made = manager->CreateByExtension("cnt", "n", none);
    EXPECT_STREQ(made->GetTypeName(), "xml");
    delete made;
}

TEST_F(ResourceManagerTest, DeclarationListsCreateResourcesByTypeName) {
    Write("list.resource", "<resources>"
                           "<resource name=\"Red\" type=\"counting\" colour=\"red\"/>"
                           "<ignored name=\"x\" type=\"counting\"/>"
                           "<resource name=\"plain\" type=\"no_such_type\"/>"
                           "<resource type=\"counting\"/>"
                           "</resources>");
    std::vector<cResource*> list;
    // Only the children called "resource" count, so four elements give three entries. An unknown
    // type becomes data, and an absent name becomes an empty one.
    manager->ParseResourceList(folder / "list.resource", list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->GetNameString(), "Red") << "declared names keep their case";
    EXPECT_EQ(static_cast<cCountingResource*>(list[0])->colour, "red");
    EXPECT_STREQ(list[1]->GetTypeName(), "data");
    EXPECT_EQ(list[1]->GetNameString(), "plain");
    EXPECT_EQ(list[2]->GetNameString(), "");
    // The parsed list belongs to the caller. Mount below reads the same file again and makes
    // resources of its own.
    for (cResource* resource : list)
        delete resource;

    Mount();
    cResourceRef<cDataResource> plain("plain");
    ASSERT_TRUE(plain);
    // A declared resource with no file behind it still loads, as an empty stream.
    EXPECT_EQ(plain->GetStream().GetSize(), 0u);
    EXPECT_TRUE(cResourceRef<cCountingResource>("Red"));
}

TEST_F(ResourceManagerTest, AListWithoutDeclarationsIsItselfAResource) {
    Write("Notes.RESOURCE", "<notes><note/></notes>");
    Write("broken.resource", "not xml at all");
    testing::internal::CaptureStderr();
    Mount();
    testing::internal::GetCapturedStderr();
    cResourceRef<cDataResource> notes("notes");
    ASSERT_TRUE(notes);
    // The whole file is the content: 7 bytes for the opening tag, 7 for the child and 8 for the
    // closing tag make 22.
    EXPECT_EQ(notes->GetStream().GetSize(), 22u);
    EXPECT_TRUE(cResourceRef<cDataResource>("broken"));
}

TEST_F(ResourceManagerTest, GroupsMountOnce) {
    Write("thing.cnt", "x");
    Mount();
    cResourceGroup* group = manager->FindGroup(folder.Path());
    ASSERT_NE(group, nullptr);
    Write("more.cnt", "x");
    Mount();
    EXPECT_EQ(manager->FindGroup(folder.Path()), group);
    // The folder is read once, at the first mount, so the file written afterwards is not picked up
    // and the count stays 1 rather than 2.
    EXPECT_EQ(group->GetResources().size(), 1u);
    // A folder that does not exist still gets a group, which is simply empty.
    manager->GetGroup(folder / "no_such_group");
    ASSERT_NE(manager->FindGroup(folder / "no_such_group"), nullptr);
    EXPECT_TRUE(manager->FindGroup(folder / "no_such_group")->GetResources().empty());
}

TEST_F(ResourceManagerTest, HandlesOutlivingTheManagerDoNothing) {
    Write("thing.cnt", "x");
    Mount();
    // Allocated on the heap so that its destructor can be run after the manager is destroyed.
    auto* late = new cResourceRef<cCountingResource>("thing");
    ASSERT_TRUE(*late);
    cResource* raw = late->Get();
    SingletoneBase::DestroyAll();
    EXPECT_TRUE(cResourceManager::IsShutDown());
    // The resource is gone: the handle's release must not reach it (the sanitizer would see it).
    delete late;
    // The pointer now refers to a destroyed object, so the -1 has to be reached without reading
    // through it.
    EXPECT_EQ(ReleaseResource(raw), -1);
    EXPECT_EQ(FindResource<cCountingResource>("thing"), nullptr);
    EXPECT_EQ(cResourceManager::Peek(), nullptr) << "no manager is made after shutdown";
    EXPECT_TRUE(cResourceManager::GetAllResources().empty());
    EXPECT_TRUE(cResourceManager::GetRegistry<cCountingResource>().empty());
}

TEST_F(ResourceManagerTest, ANewManagerStartsClean) {
    Write("thing.cnt", "x");
    Mount();
    SingletoneBase::DestroyAll();
    manager = cResourceManager::Create();
    EXPECT_FALSE(cResourceManager::IsShutDown());
    // The file is still on disk, but the new manager has mounted no folder, so it knows no such
    // name.
    EXPECT_EQ(manager->Find<cCountingResource>("thing"), nullptr);
}

// What its user cannot have is told in one warning line for each attempt to load: the resource, the file
// looked for or read, and the user, who is the innermost scope or the resource whose own load asked.
TEST_F(ResourceManagerTest, WhatAUserCannotHaveIsToldOnceALoadWithTheFileAndTheUser) {
    Write("gone.note", "x");
    Write("outer.note", "needs lost");
    Write("fine.note", "x");
    Mount();
    ASSERT_EQ(std::remove((folder / "gone.note").c_str()), 0);
    const std::string gone = "(" + (folder / "gone.note") + ")";
    struct sCase {
        const char* what;
        const char* user; // null: outside every scope
        const char* name;
        std::string logged; // the warning, whole; empty: nothing at all
    };
    const sCase cases[] = {
        {"missing, in a scope", "level isle", "ghost",
         "Warning: Missing note ghost: no file ghost.note in the content, used by level isle\n"},
        {"missing, in no scope", nullptr, "ghost",
         "Warning: Missing note ghost: no file ghost.note in the content\n"},
        {"no name", "level isle", "", ""},
        {"its file gone", "screen menu", "gone",
         "Warning: Could not load note resource gone " + gone + ", used by screen menu\n"},
        {"asked for by a note", "level isle", "outer",
         "Warning: Missing note lost: no file lost.note in the content, used by note outer\n"},
        {"read", "level isle", "fine", ""},
    };
    for (const sCase& c : cases) {
        testing::internal::CaptureStderr();
        // Declared outside the inner block so that the handles outlive the user's scope, which is
        // needed only while the load is requested.
        cResourceRef<cNoteResource> first, second;
        {
            std::unique_ptr<cResourceUser> user(c.user ? new cResourceUser(c.user) : nullptr);
            // For "outer" this loads the note, whose own Load then asks for "lost". The innermost
            // asker is named, so the warning says "note outer" although the "level isle" scope is
            // still open.
            first.SetNeeded(c.name);
            // A second user of a resource already loaded (or already found missing) is no new attempt.
            second.SetByName(c.name);
        }
        EXPECT_EQ(cResourceUser::Current(), "") << c.what << ": the scope is gone";
        // Both handles are dropped while stderr is still captured, so a warning printed on release
        // would fail the row too, and the next row starts with these notes unreferenced.
        first.Reset();
        second.Reset();
        const std::string log = testing::internal::GetCapturedStderr();
        // The file layer reports the open that failed as an error of its own.
        std::string warnings;
        // Keeps only the warning lines and puts back the newline that getline removes. A repeated
        // warning would give two lines and fail the comparison.
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("Warning: ", 0) == 0)
                warnings += line + "\n";
        EXPECT_EQ(warnings, c.logged) << c.what;
    }
    // Loaded again after its last release, a resource that fails is told again.
    testing::internal::CaptureStderr();
    {
        // The table has already loaded and released this note under "screen menu"; the new warning
        // must name the present user instead.
        cResourceUser user("level reef");
        cResourceRef<cNoteResource> again;
        again.SetNeeded("gone");
        EXPECT_TRUE(again && again->LoadFailed());
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Warning: Could not load note resource gone " + gone + ", used by level reef\n"),
              std::string::npos)
        << log;
}

} // namespace
