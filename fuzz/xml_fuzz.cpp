// libFuzzer entry for the XML reader: any bytes must parse or fail cleanly, and whatever parses must
// survive a write and a second read.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "source/xml.h"
#include "sources/win32/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    cMemoryStream input;
    input.Write(data, static_cast<uint32_t>(size));
    input.Seek(0, kStreamBegin);
    cXmlDocument document;
    if (!document.LoadFromStream(input))
        return 0;
    cMemoryStream saved;
    if (!document.Save(saved))
        std::abort();
    saved.Seek(0, kStreamBegin);
    cXmlDocument again;
    again.LoadFromStream(saved);
    return 0;
}
