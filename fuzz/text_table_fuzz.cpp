// The packed text table of "text_resource" entries: any bytes read or are refused with an empty table,
// and a table that was read is written so that it reads back the same.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "source/resource/text_table.h"
#include "sources/win32/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    cMemoryStream input;
    fuzz::Fill(input, data, size);
    cTextTable table;
    if (!ReadTextTable(input, table)) {
        fuzz::Check(table.empty(), "a damaged table leaves no texts");
        return 0;
    }
    cMemoryStream packed;
    fuzz::Check(WriteTextTable(packed, table), "a table that was read can be written");
    packed.Seek(0, kStreamBegin);
    cTextTable again;
    fuzz::Check(ReadTextTable(packed, again), "a written table reads back");
    fuzz::Check(again == table, "a written table reads back the same");
    return 0;
}
