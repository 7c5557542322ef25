/*
 * Fills one text table from declaration XML or from packed bytes, and writes it out in packed
 * form.
 */
#include "source/resource/text_resource.h"

#include "sources/win32/memory_stream.h"

cTextResource::~cTextResource() {
    m_table.clear();
}

bool cTextResource::Load() {
    // Texts from ReadXml must survive a load, and ReadTextTable would clear them first.
    if (!m_table.empty())
        return true;
    cMemoryStream bytes;
    if (GetFile().ReadAll(bytes))
        ReadTextTable(bytes, m_table);
    return true;
}

bool cTextResource::Save(cStream& output) {
    // An archive entry that was never loaded holds its texts only in its bytes.
    cResourceFile& file = GetFile();
    // Without a stream or path, an empty table is simply written as empty.
    if (m_table.empty() && (file.GetStream() || !file.GetPath().empty())) {
        cMemoryStream bytes;
        if (!file.ReadAll(bytes) || !ReadTextTable(bytes, m_table))
            return false;
    }
    return WriteTextTable(output, m_table);
}

void cTextResource::ReadXml(cXmlNode* element) {
    if (element)
        ReadResourceTexts(*element, m_table);
}
