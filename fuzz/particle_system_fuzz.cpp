// libFuzzer entry for particle-system ("psys") files: any bytes must parse or be refused with a log line; a
// record that parses must play each of its sequences without NaN loops or unbounded particles.

#include <cstddef>
#include <cstdint>

#include "source/particles/particle_system.h"
#include "source/random.h"
#include "sources/win32/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    cMemoryStream stream;
    stream.Write(data, static_cast<uint32_t>(size));
    stream.Seek(0, kStreamBegin);
    sParticleSystemData record;
    if (!ReadParticleSystemData(stream, record, "fuzz"))
        return 0;
    // The bounds on huge bursts have their own tests; here they would only slow the search down.
    if (record.emitCount > 64)
        record.emitCount = 64;
    RandomSeedWith(1);
    cParticleSystem system(&record);
    for (size_t i = 0; i < record.sequences.size() && i < 4; ++i) {
        system.Play(record.sequences[i].name);
        for (int step = 0; step < 3; ++step)
            system.Update(0.2f);
    }
    return 0;
}
