/*
 * Takes text resources through their whole round: declared in an XML resource list, saved in
 * packed form, and read back from a file. The packed bytes pass through a memory stream into the
 * temp folder, where a second resource picks them up. Loading and saving treat damaged bytes
 * differently: a load succeeds with an empty table, while a save fails. The last test feeds XML
 * resources to the text manager instead. The resource and text managers are singletons, created
 * before each test and destroyed after it.
 */
#include "source/resource/text_resource.h"

#include <gtest/gtest.h>

#include <vector>

#include "source/resource/resource_manager.h"
#include "source/resource/xml_resource.h"
#include "source/text_manager.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/temp_folder.h"

namespace {

class TextResourceTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.Path().empty());
        cResourceManager::Create();
        cTextManager::Create();
    }
    void TearDown() override { SingletoneBase::DestroyAll(); }

    cTempFolder folder;
};

TEST_F(TextResourceTest, DeclaredPackedAndReadBackGiveTheSameTable) {
    // The doubled backslash puts a backslash and an n into the XML. The parsed table holds a real
    // line break in their place.
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "texts.resource",
                                       "<list><resource name=\"english\" type=\"text_resource\">"
                                       "<chapter name=\"menu\"><section name=\"buttons\">"
                                       "<phrase name=\"play\" text=\"Play\\nnow\"/></section></chapter>"
                                       "</resource></list>"));
    std::vector<cResource*> list;
    cResourceManager::Instance()->ParseResourceList(folder / "texts.resource", list);
    ASSERT_EQ(list.size(), 1u);
    // The list holds base pointers, so the cast also proves that the type attribute picked the
    // right class.
    cTextResource* declared = dynamic_cast<cTextResource*>(list[0]);
    ASSERT_NE(declared, nullptr);
    EXPECT_TRUE(declared->Load()); // already holds its texts
    EXPECT_EQ(declared->GetTable().at("menu").at("buttons").at("play"), u"Play\nnow");
    EXPECT_TRUE(declared->IsCompressible());
    EXPECT_STREQ(declared->GetTypeName(), "text_resource");

    cMemoryStream packed;
    ASSERT_TRUE(declared->Save(packed));
    const std::string bytes(packed.GetBuffer(), packed.GetSize());
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "packed.bin", bytes));
    cTextResource fromFile("packed", cResourceFile(folder / "packed.bin"));
    EXPECT_TRUE(fromFile.Load());
    EXPECT_EQ(fromFile.GetTable(), declared->GetTable());

    // Truncated or missing bytes: an empty table, still loaded.
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "cut.bin", bytes.substr(0, bytes.size() - 3)));
    // The single phrase's text comes last in the packed form, 8 UTF-16 units or 16 bytes. Cutting
    // 3 bytes leaves 13, so the damage falls inside the text.
    cTextResource cut("cut", cResourceFile(folder / "cut.bin"));
    // Keeps the expected damage message out of the test log.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(cut.Load());
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(cut.GetTable().empty());
    cTextResource missing("missing", cResourceFile(folder / "missing.bin"));
    EXPECT_TRUE(missing.Load());
    EXPECT_TRUE(missing.GetTable().empty());
    // The parsed resources belong to the caller. The declared resource is one of them, so this has
    // to follow its last use.
    for (cResource* resource : list)
        delete resource;
}

TEST_F(TextResourceTest, AnEntryNeverLoadedIsSavedWithItsTexts) {
    // Packing a group mounted from an archive saves entries nobody loaded.
    cTextTable table;
    table["menu"]["buttons"]["play"] = u"Play";
    cMemoryStream packed;
    ASSERT_TRUE(WriteTextTable(packed, table));
    const std::string bytes(packed.GetBuffer(), packed.GetSize());
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "packed.bin", bytes));
    cTextResource unloaded("packed", cResourceFile(folder / "packed.bin"));
    cMemoryStream saved;
    // Load was never called, so Save has to fetch the table from the file itself. Writing the
    // empty table it starts with would fail the byte comparison below.
    ASSERT_TRUE(unloaded.Save(saved));
    EXPECT_EQ(std::string(saved.GetBuffer(), saved.GetSize()), bytes);

    // Damaged bytes cannot be saved as an empty table: that would lose them.
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "cut.bin", bytes.substr(0, bytes.size() - 3)));
    cTextResource cut("cut", cResourceFile(folder / "cut.bin"));
    cMemoryStream none;
    testing::internal::CaptureStderr();
    // Load answers true for the same kind of damage, so a caller that needs to know about lost
    // texts has to look at the result of Save.
    EXPECT_FALSE(cut.Save(none));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Text table damaged"), std::string::npos);
}

TEST_F(TextResourceTest, TextManagerLoadsXmlResources) {
    ASSERT_TRUE(cTempFolder::WriteFile(
        folder / "strings.xml", "<group><group name=\"texts\"><group name=\"menu\"><group name=\"main\">"
                                "<phrase name=\"play\" text=\"Play\"/></group></group></group></group>"));
    // Mounting the folder is what lets the bare name "strings" find strings.xml.
    cResourceManager::Instance()->GetGroup(folder.Path());
    cTextManager::Instance()->LoadTexts(cResourceRef<cXmlResource>("strings"));
    // An empty reference has to be accepted and must leave the texts loaded just before in place.
    cTextManager::Instance()->LoadTexts(cResourceRef<cXmlResource>());
    // The two outer group levels are not part of the key: it starts at "menu", below "texts".
    EXPECT_EQ(cTextManager::Instance()->GetText("menu\\main\\play"), u"Play");
}

} // namespace
