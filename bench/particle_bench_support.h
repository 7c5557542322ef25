#pragma once
// What the particle benchmarks share: an emitter read from its track bytes, and the camera they face.

#include <cstdlib>

#include "source/matrix.h"
#include "source/particles/emitter_data.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/byte_builder.h"

// The emitter of these track lists (emitter tracks, then particle tracks, as in an emitter file); a list the
// reader refuses ends the benchmark.
inline cEmitterData* EmitterFromTracks(const cByteBuilder& tracks) {
    cMemoryStream stream;
    stream.Write(tracks.Bytes().data(), static_cast<uint32_t>(tracks.Size()));
    stream.Seek(0, kStreamBegin);
    auto* data = new cEmitterData();
    if (!data->ReadTracks(stream))
        std::abort();
    return data;
}

// The view of a camera a little turned about y, `distance` units in front of the origin.
inline cMatrix TurnedView(float distance) {
    cMatrix world;
    world.RotationY(0.6f);
    world.SetTranslation(cVector3d(5.0f, 2.0f, -distance));
    world.Inverse();
    return world;
}
