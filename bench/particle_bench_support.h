#pragma once
// What the particle benchmarks share: an emitter read from its track bytes, the camera they face, and the
// plain side's particle record and its frame.

#include <algorithm>
#include <cstdlib>

#include "source/matrix.h"
#include "source/particles/particle.h"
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

// The plain side's particle: the same per-particle data the engine's particle carries (its own position,
// velocity, acceleration, angles, scale, mass, colour, randoms, age, lifetime, origin, quad and depth).
struct sPlainParticle {
    cVector3d position, velocity, acceleration, origin;
    float angle, angularVelocity, angularAcceleration, scale, mass, lifeTime, age;
    sColor color;
    float randoms[kRandomSlots];
    sParticleVertex vertices[4];
    float depth;
};

// One frame of one plain particle under the emitter state e: its own fields cleared, its scale from the
// curve 1 to 3 over its life (at the relative age before the step, held at the ends), then aged and its
// camera-facing quad placed from the sums of both, as the engine does. True while it lives.
inline bool PlainParticleFrame(sPlainParticle& p, const sParticle& e, const sBillboardFrame& frame, float dt) {
    p.position = p.velocity = p.acceleration = cVector3d();
    p.angle = p.angularVelocity = p.angularAcceleration = p.mass = 0.0f;
    p.color = sColor(1.0f, 1.0f, 1.0f, 1.0f);
    float scale = 0.0f;
    if (p.lifeTime > 0.0f) {
        const float u = p.age / p.lifeTime;
        if (u < 1.0f && u >= 0.0f) {
            float f = u;
            f = !(f > 0.0f) ? 0.0f : f < 1.0f ? f : 1.0f;
            scale = 1.0f * (1.0f - f) + 3.0f * f;
        } else {
            scale = u < 0.0f ? 1.0f : 3.0f;
        }
    }
    p.scale = scale;
    p.age += dt;
    const float age = p.age;
    const uint32_t colour = PackARGBTruncated(std::min(p.color.a, e.color.a), std::min(p.color.r, e.color.r),
                                              std::min(p.color.g, e.color.g), std::min(p.color.b, e.color.b));
    const float half = (e.scale + p.scale) * 0.5f;
    const float a2 = 0.5f * age * age;
    const float turn = (e.angle + p.angle) + (e.angularVelocity + p.angularVelocity) * age +
                       (e.angularAcceleration + p.angularAcceleration) * a2;
    const cVector3d centre = p.origin + (e.position + p.position) + (e.velocity + p.velocity) * age +
                             (e.acceleration + p.acceleration) * ((e.mass + p.mass) * a2);
    p.depth = cVector3d::Dot(centre - frame.E, frame.F);
    PlaceQuad(p.vertices, centre, half, turn, frame, colour);
    return age < p.lifeTime;
}
