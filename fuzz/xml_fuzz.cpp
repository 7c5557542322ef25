// The XML reader: any bytes parse or fail cleanly, and what parses is written so that it reads back as
// the same tree.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "fuzz/xml_tree.h"
#include "source/xml.h"
#include "sources/win32/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    cMemoryStream input;
    fuzz::Fill(input, data, size);
    cXmlDocument document;
    if (!document.LoadFromStream(input))
        return 0;
    cMemoryStream saved;
    fuzz::Check(document.Save(saved), "a parsed document can be saved");
    saved.Seek(0, kStreamBegin);
    cXmlDocument again;
    fuzz::Check(again.LoadFromStream(saved), "a saved document parses");
    fuzz::Check(fuzz::SameTree(&document.GetRoot(), &again.GetRoot()), "a saved document reads back the same");
    return 0;
}
