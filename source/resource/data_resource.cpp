#include "source/resource/data_resource.h"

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
