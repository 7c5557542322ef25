// The crash-dump reader of tools/read_crash_dump: any bytes read or are refused with a log line, and a
// dump that reads is formatted (looking its modules up as files, which must never block or fault).

#include <cstddef>
#include <cstdint>

#include "engine/library/debug/crash_dump_reader.h"
#include "fuzz/fuzz_support.h"
#include "source/singleton.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sCrashDump dump;
    if (ReadCrashDump(data, size, &dump))
        FormatCrashDump(dump);
    SingletoneBase::DestroyAll();
    return 0;
}
