#pragma once
// "data" resources: the bytes themselves. Every type name without a factory and every file extension
// without a type gives one.

#include "source/resource/resource_manager.h"
#include "sources/win32/memory_stream.h"

class cDataResource : public cRegisteredResource<cDataResource> {
public:
    using cRegisteredResource::cRegisteredResource;

    // The bytes, rewound; the result of the read.
    bool Load() override;
    // Empties the content and frees its memory.
    bool Unload() override;
    const char* GetTypeName() override { return "data"; }

    cMemoryStream& GetStream() { return m_content; }

private:
    cMemoryStream m_content;
};
