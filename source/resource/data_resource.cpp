#include "source/resource/data_resource.h"

#include "source/resource/xml_resource.h"

bool cDataResource::Load() {
    m_content.SetSize(0);
    m_content.Seek(0, kStreamBegin);
    bool ok = GetFile().ReadAll(m_content);
    m_content.Seek(0, kStreamBegin);
    return ok;
}

bool cDataResource::Unload() {
    m_content.SetSize(0);
    m_content.Seek(0, kStreamBegin);
    return true;
}

bool cXmlResource::Load() {
    cMemoryStream bytes;
    if (!GetFile().ReadAll(bytes))
        return false;
    m_document.Load(bytes);
    return true;
}
