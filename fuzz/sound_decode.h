#pragma once
// Drives a sound decoder the way the sound channels do: played once to its end, then looped, with the
// reads bounded so that a long sound cannot stall the fuzzer.

#include <cstdint>
#include <vector>

#include <memory>

#include "fuzz/fuzz_support.h"
#include "source/dsound/sound_decoder.h"
#include "source/singleton.h"
#include "sources/win32/memory_stream.h"

namespace fuzz {

inline void PlayDecoder(cSoundDecoder& decoder) {
    decoder.GetLength();
    decoder.GetPosition();
    decoder.GetSize();
    const platform::sAudioFormat* format = decoder.GetFormat();
    Check(format != nullptr, "a decoder has a format");
    std::vector<char> buffer(4096);
    for (bool loop : {false, true}) {
        sDecodeState state;
        state.loop = loop;
        decoder.Rewind(state);
        for (int read = 0; read < 64 && !state.finished; ++read) {
            uint32_t got = decoder.Read(state, buffer.data(), static_cast<uint32_t>(buffer.size()));
            Check(got <= buffer.size(), "a read fits its buffer");
        }
    }
}

// The bytes through one probe, and a decoder that comes of them played.
inline void ProbeAndPlay(SoundProbe probe, const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu)
        return;
    cMemoryStream* stream = new cMemoryStream();
    Fill(*stream, data, size);
    std::unique_ptr<cSoundDecoder> decoder(probe(stream));
    if (!decoder)
        delete stream; // a probe that refuses leaves the stream to its caller
    else
        PlayDecoder(*decoder);
    SingletoneBase::DestroyAll();
}

} // namespace fuzz
