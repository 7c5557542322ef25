// The resource manager: reference counting and loading, typed finds and handles, type and extension
// tables, declaration lists, the "xml" and "data" types, and behaviour after shutdown.
#include <gtest/gtest.h>

#include <string>

#include "source/resource/data_resource.h"
#include "source/resource/resource_group.h"
#include "source/resource/resource_manager.h"
#include "source/resource/xml_resource.h"
#include "tests/support/temp_folder.h"

namespace {

// A type that counts its loads and unloads.
class cCountingResource : public cRegisteredResource<cCountingResource> {
public:
    using cRegisteredResource::cRegisteredResource;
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

    int loads = 0;
    int unloads = 0;
    std::string colour;
};

class ResourceManagerTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        manager = cResourceManager::Create();
        RegisterResourceType<cCountingResource>("counting", {"cnt"});
    }
    void TearDown() override { SingletoneBase::DestroyAll(); }

    void Write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(cTempFolder::WriteFile(folder / name, bytes));
    }
    void Mount() { manager->GetGroup(folder.Path()); }

    cTempFolder folder;
    cResourceManager* manager = nullptr;
};

TEST_F(ResourceManagerTest, LoadsAtFirstReferenceAndUnloadsAtLastRelease) {
    Write("thing.cnt", "x");
    Mount();
    cCountingResource* found = manager->Find<cCountingResource>("thing");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->loads, 1);
    EXPECT_EQ(found->GetRefCount(), 1);
    {
        cResourceRef<cCountingResource> a("thing");
        cResourceRef<cCountingResource> b(a);
        EXPECT_EQ(found->GetRefCount(), 3);
        EXPECT_EQ(found->loads, 1);
    }
    EXPECT_EQ(found->unloads, 0);
    EXPECT_EQ(ReleaseResource(found), 0);
    EXPECT_EQ(found->unloads, 1);
    // Releasing an unreferenced resource changes nothing.
    EXPECT_EQ(ReleaseResource(found), 0);
    EXPECT_EQ(found->unloads, 1);
    cResourceRef<cCountingResource> again("thing");
    EXPECT_EQ(found->loads, 2);
}

TEST_F(ResourceManagerTest, RenamingAHandleToItsOwnNameKeepsTheResourceLoaded) {
    Write("thing.cnt", "x");
    Mount();
    cResourceRef<cCountingResource> handle("thing");
    ASSERT_TRUE(handle);
    handle.SetByName("thing");
    handle.SetByName(std::string("thing"));
    EXPECT_EQ(handle->loads, 1);
    EXPECT_EQ(handle->unloads, 0);
    EXPECT_EQ(handle->GetRefCount(), 1);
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
    EXPECT_EQ(manager->Find<cCountingResource>("Thing"), nullptr);
    EXPECT_EQ(manager->Find<cCountingResource>("other"), nullptr);
    EXPECT_EQ(manager->Find<cXmlResource>("thing"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ReleaseResource(nullptr), -1);
    EXPECT_EQ(manager->GetAllResources().size(), 2u);
}

TEST_F(ResourceManagerTest, DataResourceHoldsTheBytesOnlyWhileReferenced) {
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
    Write("doc.xml", "<other/>");
    cResourceRef<cXmlResource> doc("doc");
    EXPECT_EQ(doc->GetRoot().name, "other");
    EXPECT_EQ(doc->GetRoot().GetFirstChild(), nullptr);
}

TEST_F(ResourceManagerTest, AFailedLoadIsCountedAndLogged) {
    Write("gone.xml", "<a/>");
    Mount();
    ASSERT_EQ(std::remove((folder / "gone.xml").c_str()), 0);
    testing::internal::CaptureStderr();
    cResourceRef<cXmlResource> doc("gone");
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetRefCount(), 1);
    // The file's own open failure is the error; the load that follows from it is a warning.
    EXPECT_NE(err.find("Warning: Could not load xml resource gone\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("Error: Could not load"), std::string::npos) << err;
}

TEST_F(ResourceManagerTest, TypeAndExtensionTables) {
    cResourceFile none;
    struct Case {
        const char* type;
        const char* expected;
    } byType[] = {{"counting", "counting"}, {"xml", "xml"}, {"data", "data"}, {"", "data"}, {"nope", "data"}};
    for (const Case& c : byType) {
        cResource* made = manager->CreateResource(c.type, "n", none);
        EXPECT_STREQ(made->GetTypeName(), c.expected) << c.type;
        EXPECT_TRUE(manager->GetAllResources().empty()) << "creation registers nothing";
        delete made;
    }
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
    manager->ParseResourceList(folder / "list.resource", list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->GetNameString(), "Red") << "declared names keep their case";
    EXPECT_EQ(static_cast<cCountingResource*>(list[0])->colour, "red");
    EXPECT_STREQ(list[1]->GetTypeName(), "data");
    EXPECT_EQ(list[1]->GetNameString(), "plain");
    EXPECT_EQ(list[2]->GetNameString(), "");
    for (cResource* resource : list)
        delete resource;

    Mount();
    cResourceRef<cDataResource> plain("plain");
    ASSERT_TRUE(plain);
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
    EXPECT_EQ(group->GetResources().size(), 1u);
    manager->GetGroup(folder / "no_such_group");
    ASSERT_NE(manager->FindGroup(folder / "no_such_group"), nullptr);
    EXPECT_TRUE(manager->FindGroup(folder / "no_such_group")->GetResources().empty());
}

TEST_F(ResourceManagerTest, HandlesOutlivingTheManagerDoNothing) {
    Write("thing.cnt", "x");
    Mount();
    auto* late = new cResourceRef<cCountingResource>("thing");
    ASSERT_TRUE(*late);
    cResource* raw = late->Get();
    SingletoneBase::DestroyAll();
    EXPECT_TRUE(cResourceManager::IsShutDown());
    // The resource is gone: the handle's release must not reach it (the sanitizer would see it).
    delete late;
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
    EXPECT_EQ(manager->Find<cCountingResource>("thing"), nullptr);
}

} // namespace
