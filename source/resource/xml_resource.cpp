#include "source/resource/xml_resource.h"

#include "sources/win32/memory_stream.h"

bool cXmlResource::Load() {
    cMemoryStream bytes;
    if (!GetFile().ReadAll(bytes))
        return false;
    m_document.Load(bytes);
    return true;
}
