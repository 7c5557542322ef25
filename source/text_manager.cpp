/*
 * Fills one table of texts from XML and answers lookups with references into it. GetText splits a
 * key into chapter, section and phrase, and Find looks each part up in the map nested under the
 * one before. Find does not insert on a miss, so lookups leave the table unchanged.
 */
#include "source/text_manager.h"

#include "source/resource/text_resource.h"
#include "source/resource/xml_resource.h"

namespace {

// A miss returns a reference to this object, which has to outlive the call; a local string would
// dangle.
const std::u16string g_emptyText;

} // namespace

// "a\b\c\d" gives phrase "d", section "c" and chapter "a\b"; "b\c" gives section "b" and leaves
// the chapter "default". The outputs are written before the key is read, so none may be the key
// itself.
void SplitTextKey(const std::string& key, std::string& chapter, std::string& section, std::string& phrase) {
    chapter = "default";
    section = "default";
    size_t last = key.rfind('\\');
    if (last == std::string::npos) {
        phrase = key;
        return;
    }
    phrase = key.substr(last + 1);
    const std::string rest = key.substr(0, last);
    size_t before = rest.rfind('\\');
    if (before == std::string::npos) {
        section = rest;
        return;
    }
    section = rest.substr(before + 1);
    chapter = rest.substr(0, before);
}

cTextManager::cTextManager() {
    RegisterResourceType();
}

void cTextManager::RegisterResourceType() {
    ::RegisterResourceType<cTextResource>("text_resource");
}

void cTextManager::LoadTexts(const cResourceRef<cXmlResource>& resource) {
    if (resource)
        AddTexts(resource->GetRoot());
}

cTextManager::~cTextManager() {}

void cTextManager::AddTexts(const cXmlNode& top) {
    ReadManagerTexts(top, m_table);
}

const std::u16string& cTextManager::GetText(const std::string& key) const {
    std::string chapter, section, phrase;
    SplitTextKey(key, chapter, section, phrase);
    return Find(chapter, section, phrase);
}

const std::u16string& cTextManager::Find(const std::string& chapter, const std::string& section,
                                         const std::string& phrase) const {
    auto foundChapter = m_table.find(chapter);
    if (foundChapter == m_table.end())
        return g_emptyText;
    auto foundSection = foundChapter->second.find(section);
    if (foundSection == foundChapter->second.end())
        return g_emptyText;
    auto foundPhrase = foundSection->second.find(phrase);
    if (foundPhrase == foundSection->second.end())
        return g_emptyText;
    return foundPhrase->second;
}
