// RIFF WAVE sounds: any bytes are refused or give a decoder that plays, once and looped, without fault.

#include <cstddef>
#include <cstdint>

#include "fuzz/sound_decode.h"
#include "source/dsound/wave_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ProbeAndPlay(&ProbeWave, data, size);
    return 0;
}
