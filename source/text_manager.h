#pragma once
// Every text the player reads, looked up by a key "chapter\section\phrase" and returned as UTF-16.
// The table fills at start-up from the XML resources the game configuration names and is only read
// afterwards (also by the loading thread), so lookups take no lock.

#include <string>

#include "source/resource/resource_manager.h"
#include "source/resource/text_table.h"
#include "source/singleton.h"

class cXmlResource;

class cTextManager : public Singletone<cTextManager> {
public:
    // Registers the resource type "text_resource".
    cTextManager();
    ~cTextManager() override;

    static void RegisterResourceType();

    // Adds the texts of an XML resource; nothing for an empty handle.
    void LoadTexts(const cResourceRef<cXmlResource>& resource);

    // Adds the texts of a parsed document's top element (the text manager form); later entries
    // replace earlier ones with the same chapter, section and phrase.
    void AddTexts(const cXmlNode& top);

    // Missing leading parts are "default"; the chapter is everything before the last two backslashes.
    // An unknown key gives the shared empty string. References stay valid until the table changes.
    const std::u16string& GetText(const std::string& key) const;
    const std::u16string& Find(const std::string& chapter, const std::string& section,
                               const std::string& phrase) const;

    const cTextTable& GetTable() const { return m_table; }

private:
    cTextTable m_table;
};

// Splits a key as GetText does.
void SplitTextKey(const std::string& key, std::string& chapter, std::string& section, std::string& phrase);
