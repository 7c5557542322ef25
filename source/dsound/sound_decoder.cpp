/*
 * Holds format probes in the order they were added and offers a stream to each until one returns a
 * decoder.
 */
#include "source/dsound/sound_decoder.h"

#include <algorithm>

#include "sources/win32/stream.h"

// Runs after the derived destructor, so cOggDecoder clears its vorbisfile state while the stream
// still exists.
cSoundDecoder::~cSoundDecoder() {
    delete m_source;
}

void cSoundDecoder::Rewind(sDecodeState& state) {
    state.finished = false;
    state.position = m_dataStart;
}

void cSoundDecoder::Seek(uint32_t offset) {
    if (m_source)
        m_source->Seek(static_cast<int32_t>(offset), kStreamBegin);
}

namespace {

std::vector<SoundProbe>& Probes() {
    // Built on the first call, so probes can be added even during static initialization.
    static std::vector<SoundProbe> probes;
    return probes;
}

} // namespace

void AddSoundProbe(SoundProbe probe) {
    std::vector<SoundProbe>& probes = Probes();
    if (probe && std::find(probes.begin(), probes.end(), probe) == probes.end())
        probes.push_back(probe);
}

const std::vector<SoundProbe>& GetSoundProbes() {
    return Probes();
}

cSoundDecoder* ProbeSoundDecoder(cStream* stream) {
    if (!stream)
        return nullptr;
    for (SoundProbe probe : Probes()) {
        uint32_t position = stream->GetPosition();
        if (cSoundDecoder* decoder = probe(stream))
            return decoder;
        // A refusing probe may have moved the stream; the next must start from the same byte.
        stream->Seek(static_cast<int32_t>(position), kStreamBegin);
    }
    delete stream;
    return nullptr;
}
