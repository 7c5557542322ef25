#pragma once
// "text_resource": a text table declared in a resource list with its texts, stored in archives in the
// packed form. The text manager itself reads its texts from XML resources.

#include "source/resource/resource_manager.h"
#include "source/resource/text_table.h"

class cTextResource : public cRegisteredResource<cTextResource> {
public:
    using cRegisteredResource::cRegisteredResource;
    ~cTextResource() override;

    // A table already declared stays; otherwise the packed form is read (an empty table when the bytes
    // cannot be read or are damaged). True either way.
    bool Load() override;
    // The table stays.
    bool Unload() override { return true; }
    // The packed form of the table; an archive entry never loaded is read first. False when its bytes
    // cannot be read or are damaged.
    bool Save(cStream& output) override;
    void ReadXml(cXmlNode* element) override;
    bool IsCompressible() override { return true; }
    const char* GetTypeName() override { return "text_resource"; }

    const cTextTable& GetTable() const { return m_table; }

private:
    cTextTable m_table;
};
