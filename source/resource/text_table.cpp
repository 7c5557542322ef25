/*
 * Converts text tables between XML and a packed binary stream, with the same nested maps in the
 * middle. The XML readers walk chapters, sections and phrases, fill in default names, pass each
 * text through PrepareText and add to the table they are given. The packed writer puts a count
 * before the entries of each level, and the reader follows exactly that order, so the two have to
 * change together. Packed reading replaces the table instead of adding to it.
 */
#include "source/resource/text_table.h"

#include <cstdint>

#include "source/log.h"
#include "source/string_utils.h"
#include "source/xml.h"
#include "sources/win32/stream.h"

namespace {

const char kDefaultName[] = "default";
// Stands in for a missing name and for a missing text alike, so a phrase with neither attribute is
// stored as "def" with the text "def".
const char kDefaultPhrase[] = "def";

bool IsElement(const cXmlNode* node, const char* name) {
    return node->name == name;
}

void AddPhrase(const cXmlNode& phrase, cTextPhrases& phrases, bool managerForm) {
    const std::string name = GetXmlAttribute(&phrase, "name", kDefaultPhrase);
    phrases[name] = PrepareText(GetXmlAttribute(&phrase, "text", kDefaultPhrase), managerForm);
}

// A section's phrases, also those inside groups at any depth below it.
void AddSectionPhrases(const cXmlNode& parent, cTextPhrases& phrases) {
    // The names of nested groups are dropped, so equal phrase names at different depths share one
    // entry and the last in document order wins.
    for (const cXmlNode* child = parent.GetFirstChild(); child; child = child->GetNext()) {
        if (IsElement(child, "phrase"))
            AddPhrase(*child, phrases, true);
        else if (IsElement(child, "group"))
            AddSectionPhrases(*child, phrases);
    }
}

// --- packed form ---

bool ReadTableU32(cStream& input, uint32_t& value) {
    unsigned char bytes[4] = {};
    if (input.Read(bytes, 4) != 4)
        return false;
    // Built by shifts, so the machine's own byte order does not matter: 2C 01 00 00 gives 44 + 256
    // = 300.
    value =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

bool WriteTableU32(cStream& output, uint32_t value) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 24)};
    return output.Write(bytes, 4) == 4;
}

// A count of entries of at least entryBytes each; more than the bytes left can hold is damage.
bool ReadCount(cStream& input, uint32_t entryBytes, uint32_t& count, const char* what) {
    if (!ReadTableU32(input, count)) {
        ZT_LOG(2, "Text table cut off before the %s count", what);
        return false;
    }
    uint32_t left = input.GetBytesLeft();
    // Dividing avoids the 32-bit overflow that count * entryBytes could have. With 40 bytes left
    // and 8 per entry, 5 passes and 6 is refused.
    if (count > left / entryBytes) {
        ZT_LOG(2, "Text table %s count %u does not fit in the %u bytes left", what, count, left);
        return false;
    }
    return true;
}

bool ReadName(cStream& input, std::string& name) {
    bool ok = false;
    ReadString(input, name, &ok);
    return ok;
}

bool ReadWide(cStream& input, std::u16string& text) {
    uint32_t units = 0;
    if (!ReadTableU32(input, units)) {
        ZT_LOG(2, "Text table cut off before a text length");
        return false;
    }
    uint32_t left = input.GetBytesLeft();
    // Checked before the buffer is allocated, so a damaged length cannot ask for a huge one. It
    // also keeps units * 2 within 32 bits.
    if (units > left / 2) {
        ZT_LOG(2, "Text length %u exceeds the %u bytes left", units, left);
        return false;
    }
    std::string bytes(size_t(units) * 2, '\0');
    if (units && input.Read(&bytes[0], units * 2) != units * 2) {
        ZT_LOG(2, "Text cut off");
        return false;
    }
    text.resize(units);
    // The casts to unsigned char stop sign extension: E9 00 must give 0x00E9, while a signed low
    // byte would turn it into 0xFFE9.
    for (uint32_t i = 0; i < units; ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    return true;
}

bool WriteName(cStream& output, const std::string& name) {
    return name.size() <= 0xFFFFFFFFu && WriteTableU32(output, static_cast<uint32_t>(name.size())) &&
           output.Write(name.data(), static_cast<uint32_t>(name.size())) == name.size();
}

bool WriteWide(cStream& output, const std::u16string& text) {
    // The byte count is twice the unit count and must fit in 32 bits too: 0x7FFFFFFF units make
    // 0xFFFFFFFE bytes.
    if (text.size() > 0x7FFFFFFFu)
        return false;
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return WriteTableU32(output, static_cast<uint32_t>(text.size())) &&
           output.Write(bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
}

bool ReadTable(cStream& input, cTextTable& table) {
    // Every entry holds at least its name length and the next count (or text length).
    uint32_t chapters = 0;
    if (!ReadCount(input, 8, chapters, "chapter"))
        return false;
    for (uint32_t c = 0; c < chapters; ++c) {
        std::string chapterName;
        uint32_t sections = 0;
        if (!ReadName(input, chapterName) || !ReadCount(input, 8, sections, "section"))
            return false;
        cTextSections& chapter = table[chapterName];
        // A chapter name repeated in the stream replaces the earlier chapter, whereas the XML
        // readers merge the two.
        chapter.clear();
        for (uint32_t s = 0; s < sections; ++s) {
            std::string sectionName;
            uint32_t phrases = 0;
            if (!ReadName(input, sectionName) || !ReadCount(input, 8, phrases, "phrase"))
                return false;
            cTextPhrases& section = chapter[sectionName];
            section.clear();
            for (uint32_t p = 0; p < phrases; ++p) {
                std::string phraseName;
                std::u16string text;
                if (!ReadName(input, phraseName) || !ReadWide(input, text))
                    return false;
                section[phraseName].swap(text);
            }
        }
    }
    return true;
}

} // namespace

std::u16string PrepareText(const std::string& text, bool managerForm) {
    std::string prepared = text;
    ReplaceAll(prepared, "\\n", "\n");
    if (managerForm) {
        // A "&#xD;&#xA;" pair thus becomes a single line break, and a lone "&#xA;" vanishes.
        ReplaceAll(prepared, "&#xD;", "\n");
        ReplaceAll(prepared, "&#xA;", "");
    }
    return Utf8ToWide(prepared);
}

void ReadManagerTexts(const cXmlNode& top, cTextTable& table) {
    if (top.name != "group")
        return;
    for (const cXmlNode* texts = top.GetFirstChild(); texts; texts = texts->GetNext()) {
        // Matched by the name attribute, whatever the element is called. Several such children
        // fill the same table.
        if (GetXmlAttribute(texts, "name", std::string()) != "texts")
            continue;
        for (const cXmlNode* chapter = texts->GetFirstChild(); chapter; chapter = chapter->GetNext()) {
            if (!IsElement(chapter, "group"))
                continue;
            cTextSections& sections = table[GetXmlAttribute(chapter, "name", kDefaultName)];
            for (const cXmlNode* section = chapter->GetFirstChild(); section; section = section->GetNext()) {
                // Phrases placed directly under a chapter belong to no section and are skipped.
                if (IsElement(section, "group"))
                    AddSectionPhrases(*section, sections[GetXmlAttribute(section, "name", kDefaultName)]);
            }
        }
    }
}

void ReadResourceTexts(const cXmlNode& element, cTextTable& table) {
    for (const cXmlNode* chapter = element.GetFirstChild(); chapter; chapter = chapter->GetNext()) {
        if (!IsElement(chapter, "chapter"))
            continue;
        cTextSections& sections = table[GetXmlAttribute(chapter, "name", kDefaultName)];
        for (const cXmlNode* section = chapter->GetFirstChild(); section; section = section->GetNext()) {
            if (!IsElement(section, "section"))
                continue;
            cTextPhrases& phrases = sections[GetXmlAttribute(section, "name", kDefaultName)];
            for (const cXmlNode* phrase = section->GetFirstChild(); phrase; phrase = phrase->GetNext()) {
                // Only direct children count here, unlike AddSectionPhrases, and false leaves
                // "&#xD;" and "&#xA;" in the text as written.
                if (IsElement(phrase, "phrase"))
                    AddPhrase(*phrase, phrases, false);
            }
        }
    }
}

bool WriteTextTable(cStream& output, const cTextTable& table) {
    // An empty table is just this zero count. The maps are sorted, so equal tables give equal
    // bytes.
    if (!WriteTableU32(output, static_cast<uint32_t>(table.size())))
        return false;
    for (const auto& chapter : table) {
        if (!WriteName(output, chapter.first) ||
            !WriteTableU32(output, static_cast<uint32_t>(chapter.second.size())))
            return false;
        for (const auto& section : chapter.second) {
            if (!WriteName(output, section.first) ||
                !WriteTableU32(output, static_cast<uint32_t>(section.second.size())))
                return false;
            for (const auto& phrase : section.second) {
                if (!WriteName(output, phrase.first) || !WriteWide(output, phrase.second))
                    return false;
            }
        }
    }
    return true;
}

bool ReadTextTable(cStream& input, cTextTable& table) {
    table.clear();
    // Entries read before the damage was found stay in this local table and are dropped with it,
    // so the caller never sees half a table.
    cTextTable read;
    if (!ReadTable(input, read)) {
        ZT_LOG(2, "Text table damaged; no texts read");
        return false;
    }
    table.swap(read);
    return true;
}
