#pragma once
// Byte-built particle files for the tests: tracks, emitters, emitter files and particle-system records.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "source/particles/emitter_data.h"
#include "source/particles/particle_system_data.h"
#include "source/particles/track.h"
#include "source/particles/track_factory.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/byte_builder.h"

namespace particle_fixtures {

// A key as it stands in the file: the time, then the value's floats (1, 3, or 4 with alpha first).
using tKey = std::vector<float>;

// The value floats a property's keys carry.
inline int ValueFloats(uint32_t property) {
    if (property == kPropPosition || property == kPropVelocity || property == kPropAcceleration ||
        property == kPropBoundingBox)
        return 3;
    return property == kPropColor ? 4 : 1;
}

inline cByteBuilder& Keys(cByteBuilder& b, const std::vector<tKey>& keys) {
    b.U32(static_cast<uint32_t>(keys.size()));
    for (const tKey& key : keys)
        for (float v : key)
            b.F32(v);
    return b;
}

struct sTrackSpec {
    uint32_t property;
    uint32_t kind;
    uint8_t flag;
    std::vector<tKey> keys;
};

inline cByteBuilder& Track(cByteBuilder& b, const sTrackSpec& t) {
    b.U32(t.property).U32(t.kind).Byte(t.flag);
    return Keys(b, t.keys);
}

inline cByteBuilder& TrackList(cByteBuilder& b, const std::vector<sTrackSpec>& tracks) {
    b.U32(static_cast<uint32_t>(tracks.size()));
    for (const sTrackSpec& t : tracks)
        Track(b, t);
    return b;
}

inline cByteBuilder& Emitter(cByteBuilder& b, const std::vector<sTrackSpec>& emitterTracks,
                             const std::vector<sTrackSpec>& particleTracks) {
    TrackList(b, emitterTracks);
    return TrackList(b, particleTracks);
}

inline void Fill(cMemoryStream& stream, const std::string& bytes) {
    stream.SetSize(0);
    stream.Seek(0, kStreamBegin);
    stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream.Seek(0, kStreamBegin);
}

// A track of the pair read from its key bytes; fails the test when the read is refused.
inline std::unique_ptr<cTrackBase> MakeTrack(uint32_t kind, uint32_t property, const std::vector<tKey>& keys,
                                             bool flag = false) {
    std::unique_ptr<cTrackBase> track(cTrackFactory::Instance()->Create(kind, property, flag));
    cByteBuilder b;
    Keys(b, keys);
    cMemoryStream stream;
    Fill(stream, b.Bytes());
    if (!track || !track->Read(stream))
        return nullptr;
    return track;
}

// An emitter filled from its two lists; null when the read is refused.
inline std::unique_ptr<cEmitterData> MakeEmitter(const std::vector<sTrackSpec>& emitterTracks,
                                                 const std::vector<sTrackSpec>& particleTracks) {
    cByteBuilder b;
    Emitter(b, emitterTracks, particleTracks);
    cMemoryStream stream;
    Fill(stream, b.Bytes());
    auto data = std::make_unique<cEmitterData>();
    if (!data->ReadTracks(stream))
        return nullptr;
    return data;
}

// A particle-system record with plain values: 1 particle per 0.1 s over the whole cycle, life 1 s, still.
inline sParticleSystemData PlainSystem() {
    sParticleSystemData d;
    d.emitCount = 1;
    d.emitPeriod = 0.1f;
    d.spinPeriodScale = 1.0f;
    d.emitStart = 0.0f;
    d.emitLength = 100.0f;
    d.lifeTime = 1.0f;
    d.size = 2.0f;
    d.textureName = "spark";
    d.sequences = {{"loop", 2.0f, 1}, {"once", 3.0f, 0}};
    return d;
}

} // namespace particle_fixtures
