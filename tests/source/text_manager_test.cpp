/*
 * Checks how localized texts get from XML into the text manager and out again by key. Each fixture
 * test writes XML into a memory stream, parses it, hands the root to the manager singleton and
 * then looks up keys made of chapter, section and phrase. The manager gathers texts over several
 * documents within a test and is destroyed after it. Key splitting is tested on its own, without
 * the manager.
 */
#include "source/text_manager.h"

#include <gtest/gtest.h>

#include "source/xml.h"
#include "sources/win32/memory_stream.h"

namespace {

class TextManagerTest : public testing::Test {
protected:
    // Without this, texts added by one test would still answer lookups in the next.
    void TearDown() override { SingletoneBase::DestroyAll(); }

    // Parses the text as a document and hands its top element to the manager.
    static void Add(const std::string& xml) {
        cMemoryStream stream;
        stream.Write(xml.data(), static_cast<uint32_t>(xml.size()));
        // Writing leaves the position at the end, so the stream is rewound for Load to read from
        // the first byte.
        stream.Seek(0, kStreamBegin);
        cXmlDocument document;
        // A failed ASSERT returns from this helper only; the calling test carries on with its
        // lookups.
        ASSERT_TRUE(document.Load(stream)) << xml;
        // The document is destroyed when Add returns, so later lookups depend on what the manager
        // keeps itself.
        cTextManager::Instance()->AddTexts(document.GetRoot());
    }
    static std::u16string Text(const std::string& key) { return cTextManager::Instance()->GetText(key); }
};

// Splitting works from the right: the last backslash cuts off the phrase, the one before it the
// section, and the rest is the chapter, backslashes included. A part that is absent becomes
// "default", but one that is present and empty stays empty, as the section in "\C" does.
TEST(TextKey, SplitsIntoChapterSectionAndPhrase) {
    const struct {
        const char* key;
        const char* chapter;
        const char* section;
        const char* phrase;
    } cases[] = {
        {"A\\B\\C", "A", "B", "C"},       {"B\\C", "default", "B", "C"}, {"C", "default", "default", "C"},
        {"A\\D\\B\\C", "A\\D", "B", "C"}, {"B\\", "default", "B", ""},   {"\\C", "default", "", "C"},
        {"", "default", "default", ""},   {"A\\\\C", "A", "", "C"},
    };
    for (const auto& c : cases) {
        std::string chapter, section, phrase;
        SplitTextKey(c.key, chapter, section, phrase);
        EXPECT_EQ(chapter, c.chapter) << c.key;
        EXPECT_EQ(section, c.section) << c.key;
        EXPECT_EQ(phrase, c.phrase) << c.key;
    }
}

// Groups without a name count as "default", which is how the one-part and two-part keys find them.
// The element with name "texts" is recognized by that attribute, whatever its tag.
TEST_F(TextManagerTest, LooksUpOneTwoAndThreePartKeys) {
    Add("<group name=\"localization\">"
        " <item name=\"texts\">"
        "  <group name=\"story\\act1\"><group name=\"intro\"><phrase name=\"hello\" "
        "text=\"deep\"/></group></group>"
        "  <group name=\"menu\"><group name=\"buttons\"><phrase name=\"play\" text=\"Play\"/></group></group>"
        "  <group><group name=\"buttons\"><phrase name=\"quit\" text=\"Quit\"/></group>"
        "   <group><phrase name=\"ok\" text=\"OK\"/><phrase name=\"\" text=\"empty name\"/></group></group>"
        " </item>"
        " <item name=\"other\"><group name=\"menu\"><group name=\"buttons\">"
        "  <phrase name=\"ignored\" text=\"x\"/></group></group></item>"
        "</group>");
    EXPECT_EQ(Text("menu\\buttons\\play"), u"Play");
    EXPECT_EQ(Text("buttons\\quit"), u"Quit");
    EXPECT_EQ(Text("ok"), u"OK");
    EXPECT_EQ(Text("story\\act1\\intro\\hello"), u"deep");
    EXPECT_EQ(Text(""), u"empty name");
    EXPECT_EQ(Text("default\\default\\"), u"empty name");
    // Misses at each level, a case difference, and groups not named "texts".
    for (const char* key : {"nothing\\buttons\\play", "menu\\nothing\\play", "menu\\buttons\\nothing",
                            "Menu\\buttons\\play", "menu\\buttons\\ignored", "play", "buttons\\"}) {
        EXPECT_EQ(Text(key), u"") << key;
    }
    // Addresses are compared: misses share one empty text. Find takes its parts as given, so an
    // empty chapter is not turned into "default".
    EXPECT_EQ(&cTextManager::Instance()->GetText("x\\y\\z"), &cTextManager::Instance()->Find("", "", ""));
}

TEST_F(TextManagerTest, PreparesTexts) {
    Add("<group><t name=\"texts\"><group name=\"c\"><group name=\"s\">"
        "<phrase name=\"escaped\" text=\"one\\ntwo\"/>"
        "<phrase name=\"crlf\" text=\"a&#xD;&#xA;b\"/>"
        "<phrase name=\"literal\" text=\"a&amp;#xD;&amp;#xA;b&amp;#xA;c\"/>"
        "<phrase name=\"utf8\" text=\"caf\xC3\xA9 \xE2\x82\xAC\"/>"
        "<phrase name=\"unnamed\" text=\"x\"/><phrase text=\"no name\"/><phrase name=\"no text\"/>"
        "<group><group><phrase name=\"nested\" text=\"inside\"/></group></group>"
        "</group></group></t></group>");
    EXPECT_EQ(Text("c\\s\\escaped"), u"one\ntwo");
    EXPECT_EQ(Text("c\\s\\crlf"), u"a\nb");
    // After XML parsing the text still holds the character references as plain letters. The CR LF
    // pair becomes one newline, while the lone LF reference before the c is dropped.
    EXPECT_EQ(Text("c\\s\\literal"), u"a\nbc");
    EXPECT_EQ(Text("c\\s\\utf8"), u"caf\u00e9 \u20ac");
    // "def" stands in for a missing attribute, both as the name of a phrase and as its text.
    EXPECT_EQ(Text("c\\s\\def"), u"no name");
    EXPECT_EQ(Text("c\\s\\no text"), u"def");
    // Unnamed groups below a section add no key level; their phrases belong to that section.
    EXPECT_EQ(Text("c\\s\\nested"), u"inside");
}

TEST_F(TextManagerTest, LaterDocumentsReplaceEntriesAndKeepTheRest) {
    Add("<group><x name=\"texts\"><group><group name=\"menu\">"
        "<phrase name=\"play\" text=\"first\"/><phrase name=\"quit\" "
        "text=\"Quit\"/></group></group></x></group>");
    // The unnamed chapter of the first document and this one named "default" are the same chapter,
    // so "play" is replaced and "quit" survives.
    Add("<group><x name=\"texts\"><group name=\"default\"><group name=\"menu\">"
        "<phrase name=\"play\" text=\"second\"/></group></group></x></group>");
    // A document without a top "group" adds nothing.
    Add("<texts><x name=\"texts\"><group><group name=\"menu\"><phrase name=\"play\" text=\"third\"/>"
        "</group></group></x></texts>");
    EXPECT_EQ(Text("menu\\play"), u"second");
    EXPECT_EQ(Text("menu\\quit"), u"Quit");
}

} // namespace
