#include "source/resource/xml_resource.h"

#include "sources/win32/memory_stream.h"

bool cXmlResource::Load() {
    m_read = false;
    cMemoryStream bytes;
    if (!GetFile().ReadAll(bytes)) {
        // What an earlier load read is gone with the bytes.
        m_document.GetRoot().Clear();
        return false;
    }
    m_read = m_document.Load(bytes);
    return true;
}
