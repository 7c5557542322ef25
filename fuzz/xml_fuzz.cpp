// The XML reader: any bytes parse or fail cleanly, and what parses is written so that it reads back as
// the same tree.

#include <cstddef>
#include <cstdint>

#include "fuzz/xml_tree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cXmlDocument document;
    if (fuzz::Parse(document, data, size))
        fuzz::CheckReadsBack(document, document.GetRoot());
    return 0;
}
