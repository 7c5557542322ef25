#include "source/resource/data_resource.h"

bool cDataResource::Load() {
    m_content.SetSize(0);
    m_content.Seek(0, kStreamBegin);
    bool ok = GetFile().ReadAll(m_content);
    m_content.Seek(0, kStreamBegin);
    return ok;
}

bool cDataResource::Unload() {
    // Emptying is not enough: the buffer would stay allocated for as long as the group is mounted.
    delete[] m_content.ReadAll();
    return true;
}
