// RIFF WAVE sounds: any bytes are refused or give a decoder that plays, once and looped, without fault.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "fuzz/sound_decode.h"
#include "source/dsound/wave_decoder.h"
#include "source/singleton.h"
#include "sources/win32/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return 0;
    cMemoryStream* stream = new cMemoryStream();
    fuzz::Fill(*stream, data, size);
    std::unique_ptr<cSoundDecoder> decoder(ProbeWave(stream));
    if (!decoder)
        delete stream;
    else
        fuzz::PlayDecoder(*decoder);
    SingletoneBase::DestroyAll();
    return 0;
}
