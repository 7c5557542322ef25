#include "source/resource/text_resource.h"

#include "sources/win32/memory_stream.h"

cTextResource::~cTextResource() {
    m_table.clear();
}

bool cTextResource::Load() {
    if (!m_table.empty())
        return true;
    cMemoryStream bytes;
    if (GetFile().ReadAll(bytes))
        ReadTextTable(bytes, m_table);
    return true;
}

bool cTextResource::Save(cStream& output) {
    return WriteTextTable(output, m_table);
}

void cTextResource::ReadXml(cXmlNode* element) {
    if (element)
        ReadResourceTexts(*element, m_table);
}
