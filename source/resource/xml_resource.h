#pragma once
// "xml" resources: a parsed XML document. The document stays parsed after the last release and is parsed
// again at the next first reference.

#include "source/resource/resource_manager.h"
#include "source/xml.h"

class cXmlResource : public cRegisteredResource<cXmlResource> {
public:
    using cRegisteredResource::cRegisteredResource;

    // False only when the bytes cannot be read; a document the XML reader refuses loads empty.
    bool Load() override;
    bool Unload() override { return true; }
    const char* GetTypeName() override { return "xml"; }

    cXmlDocument& GetDocument() { return m_document; }
    cXmlNode& GetRoot() { return m_document.GetRoot(); }
    // Whether the last load read the bytes and the reader took them.
    bool IsRead() const { return m_read; }

private:
    cXmlDocument m_document;
    bool m_read = false;
};
