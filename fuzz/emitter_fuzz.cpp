// libFuzzer entry for emitter files: any bytes must parse or be refused with a log line; a record that
// parses must run (its tracks applied to emitting instances) without reading outside its keys.

#include <cstddef>
#include <cstdint>

#include "source/particles/emitter_set.h"
#include "source/particles/particle_resources.h"
#include "source/random.h"
#include "sources/win32/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    cMemoryStream stream;
    stream.Write(data, static_cast<uint32_t>(size));
    stream.Seek(0, kStreamBegin);
    sEmitterResourceData record;
    if (!ReadEmitterFile(stream, record, "fuzz"))
        return 0;
    RandomSeedWith(1);
    cEmitterSet set(&record);
    set.looping = record.looping;
    set.Play();
    for (int frame = 0; frame < 4; ++frame)
        set.Update(0.25f, sColor());
    return 0;
}
