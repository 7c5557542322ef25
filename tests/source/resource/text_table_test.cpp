/*
 * Checks the two forms a text table can be read from, the XML declaration and the packed binary,
 * against each other and against damaged input. The helpers wrap each direction in a memory
 * stream, so the tests work on plain byte strings. One shared declaration supplies the table for
 * most tests. A packed table has to read back equal, and a failed read has to leave the table
 * empty.
 */
#include "source/resource/text_table.h"

#include <gtest/gtest.h>

#include "source/xml.h"
#include "sources/win32/memory_stream.h"

namespace {

std::string Bytes(const cTextTable& table) {
    cMemoryStream stream;
    EXPECT_TRUE(WriteTextTable(stream, table));
    // A std::string must not be built from a null pointer, so a stream without a buffer yields an
    // empty string.
    return std::string(stream.GetBuffer() ? stream.GetBuffer() : "", stream.GetSize());
}

bool Read(const std::string& bytes, cTextTable& table) {
    cMemoryStream stream;
    stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Writing leaves the position at the end, so without the rewind the reader would find nothing.
    stream.Seek(0, kStreamBegin);
    return ReadTextTable(stream, table);
}

cTextTable FromDeclaration(const std::string& xml) {
    cMemoryStream stream;
    stream.Write(xml.data(), static_cast<uint32_t>(xml.size()));
    stream.Seek(0, kStreamBegin);
    cXmlDocument document;
    EXPECT_TRUE(document.Load(stream));
    cTextTable table;
    ReadResourceTexts(document.GetRoot(), table);
    return table;
}

// Mixes the regular case with the odd ones: a chapter, a section and a phrase without names, a
// phrase without text, a phrase nested too deep, and an element that is not a chapter.
const char kDeclaration[] = "<resource name=\"texts_en\" type=\"text_resource\">"
                            " <chapter name=\"menu\">"
                            "  <section name=\"buttons\"><phrase name=\"play\" text=\"Play\\nnow\"/>"
                            "   <phrase name=\"quit\" text=\"caf\xC3\xA9\"/></section>"
                            "  <section><phrase text=\"no name\"/><phrase name=\"lit\" text=\"a&amp;#xD;b\"/>"
                            "   <group><phrase name=\"deeper\" text=\"not read\"/></group></section>"
                            " </chapter>"
                            " <chapter><section name=\"s\"><phrase name=\"no text\"/></section></chapter>"
                            " <other name=\"x\"><section><phrase name=\"skip\" text=\"x\"/></section></other>"
                            "</resource>";

TEST(TextTable, DeclarationForm) {
    cTextTable table = FromDeclaration(kDeclaration);
    EXPECT_EQ(table["menu"]["buttons"]["play"], u"Play\nnow");
    EXPECT_EQ(table["menu"]["buttons"]["quit"], u"caf\u00e9");
    // An unnamed section is filed under "default" and an unnamed phrase under "def".
    EXPECT_EQ(table["menu"]["default"]["def"], u"no name");
    // XML parsing turns &amp; into &, which leaves the literal characters &#xD; in the text.
    EXPECT_EQ(table["menu"]["default"]["lit"], u"a&#xD;b"); // only the text manager form replaces these
    EXPECT_EQ(table["menu"]["default"].count("deeper"), 0u);
    EXPECT_EQ(table["default"]["s"]["no text"], u"def");
    // Only "menu" and "default" remain, because the element called other adds no chapter.
    EXPECT_EQ(table.size(), 2u);
}

TEST(TextTable, PackedFormGivesTheSameTable) {
    cTextTable table = FromDeclaration(kDeclaration);
    // The explicit length keeps the embedded zero, where a plain literal would stop. The five
    // units are two surrogates, 0xFFFF, 0 and x.
    table["menu"]["buttons"]["surrogates"] = std::u16string(u"\U0001F600\uFFFF\u0000x", 5);
    table["empty chapter"];
    table["menu"]["empty section"];
    const std::string bytes = Bytes(table);
    cTextTable read;
    // An entry from earlier use must vanish: reading replaces the table and does not merge into
    // it.
    read["stale"]["stale"]["stale"] = u"gone";
    ASSERT_TRUE(Read(bytes, read));
    EXPECT_EQ(read, table);
    // Written in map order: the same table gives the same bytes.
    EXPECT_EQ(Bytes(read), bytes);

    // Hand-checked layout of a one-entry table.
    cTextTable one;
    one["c"]["s"]["p"] = u"\u20ac";
    // Each of the three levels takes 9 bytes: a 4-byte count, a 4-byte name length and one letter.
    // The text adds a 4-byte length, counted in UTF-16 units, and 2 bytes with the low one first,
    // so 27 + 6 = 33.
    EXPECT_EQ(Bytes(one),
              std::string("\1\0\0\0\1\0\0\0c\1\0\0\0\1\0\0\0s\1\0\0\0\1\0\0\0p\1\0\0\0\xAC\x20", 33));
}

TEST(TextTable, DamagedPackedFormsAreRefused) {
    cTextTable table = FromDeclaration(kDeclaration);
    const std::string bytes = Bytes(table);
    // Cut off at every byte: inside each count, each name and each text.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        cTextTable read;
        read["old"]["old"]["old"] = u"old";
        testing::internal::CaptureStderr();
        // A cut at 0 is refused too: no bytes at all is damage, unlike the four zero bytes of an
        // empty table.
        EXPECT_FALSE(Read(bytes.substr(0, cut), read)) << cut;
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(read.empty()) << cut;
        EXPECT_NE(log.find("Text table damaged"), std::string::npos) << cut;
    }
    // Counts and lengths far beyond the bytes left are refused before anything is allocated.
    const std::string huge[] = {
        std::string("\xFF\xFF\xFF\xFF", 4) + std::string(64, '\0'),
        std::string("\1\0\0\0\xFF\xFF\xFF\x7F", 8) + std::string(64, '\0'),
        std::string("\1\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF", 12) + std::string(64, '\0'),
        std::string("\1\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\xFF\xFF\xFF\x7F", 28) +
            std::string(64, '\0'),
    };
    // The oversized number moves one step deeper each time: the chapter count, a chapter name's
    // length, a section count, and finally a text's length behind three empty names. The 64 zero
    // bytes after it are far fewer than it claims.
    for (const std::string& damaged : huge) {
        cTextTable read;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Read(damaged, read));
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(read.empty());
    }
    // An empty table is four zero bytes.
    cTextTable empty;
    EXPECT_TRUE(Read(std::string(4, '\0'), empty));
    EXPECT_TRUE(empty.empty());
}

} // namespace
