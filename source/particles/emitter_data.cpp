/*
 * Loads the tracks of an emitter and its particles from a stream, owns them, and prepares particle
 * state according to which properties have tracks. ReadTracks empties the object, reads the
 * emitter list and then the particle list, and has FinishTracks derive the duration, random slots
 * and choice groups; a failure empties it again. The property bits gathered while reading steer
 * both ApplyDefaults, which fills in properties without a track, and ResetFrame, which mostly
 * zeroes those with one.
 */
#include "source/particles/emitter_data.h"

#include "source/binary_io.h"
#include "source/log.h"
#include "source/particles/track.h"
#include "source/particles/track_factory.h"

namespace {

// The smallest track in a file: property, kind, flag and an empty key count.
constexpr uint32_t kMinTrackBytes = 4 + 4 + 1 + 4;

// Takes a vector property and its three component properties, any of which may carry the track.
bool HasAnyOf(const std::bitset<kTrackPropertyCount>& bits, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return bits[a] || bits[b] || bits[c] || bits[d];
}

// Zeroes the components that have no track of their own; nothing when the vector property has one.
void DefaultVector(cVector3d& v, const std::bitset<kTrackPropertyCount>& bits, uint32_t whole, uint32_t x,
                   uint32_t y, uint32_t z) {
    if (bits[whole])
        return;
    if (!bits[x])
        v.x = 0.0f;
    if (!bits[y])
        v.y = 0.0f;
    if (!bits[z])
        v.z = 0.0f;
}

} // namespace

cEmitterData::~cEmitterData() {
    Clear();
}

void cEmitterData::Clear() {
    for (cTrackBase* track : emitterTracks)
        delete track;
    for (cTrackBase* track : particleTracks)
        delete track;
    emitterTracks.clear();
    particleTracks.clear();
    hasTrack.reset();
    hasStateTrack.reset();
    // Emptied without deleting: these pointers repeat entries of particleTracks, which were
    // deleted above.
    for (std::vector<cTrackBase*>& choices : choiceTracks)
        choices.clear();
    duration = 0.0f;
    irregularTracks = 0;
    unslottedTracks = 0;
}

bool cEmitterData::ReadTracks(cStream& stream) {
    Clear();
    // The order is that of the stream, and FinishTracks runs only once both lists are complete.
    if (!ReadTrackList(stream, emitterTracks, "emitter") || !ReadTrackList(stream, particleTracks, "particle") ||
        !FinishTracks()) {
        Clear();
        return false;
    }
    return true;
}

bool cEmitterData::ReadTrackList(cStream& stream, std::vector<cTrackBase*>& list, const char* which) {
    cBinaryReader in(stream);
    uint32_t count = 0;
    // Bounds the reserve below by the data present: at 13 bytes a track, 100 bytes can hold 7
    // tracks at most.
    if (!in.Count(count, kMinTrackBytes)) {
        ZT_LOG(2, "Emitter %s track count does not fit the bytes left", which);
        return false;
    }
    list.reserve(count);
    const cTrackFactory* factory = cTrackFactory::Instance();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t property = 0, kind = 0;
        bool flag = false;
        if (!in.U32(property) || !in.U32(kind) || !in.Bool(flag)) {
            ZT_LOG(2, "Emitter %s track %u is cut short", which, i);
            return false;
        }
        // Must come before the property is used, since it indexes the bit sets here and
        // choiceTracks later.
        if (property >= kTrackPropertyCount || kind >= kTrackKindCount) {
            ZT_LOG(2, "Emitter %s track %u has property %u and kind %u: no such track", which, i, property, kind);
            return false;
        }
        cTrackBase* track = factory->Create(kind, property, flag);
        if (!track) {
            ZT_LOG(2, "Emitter %s track %u: no track of property %u and kind %u", which, i, property, kind);
            return false;
        }
        // Listed before its keys are read, so that if Read fails the Clear in ReadTracks still
        // deletes it.
        list.push_back(track);
        hasTrack.set(property);
        // Relies on the order of the kinds: those below kKindParticleCurve count as state tracks,
        // the rest set hasTrack alone.
        if (kind < kKindParticleCurve)
            hasStateTrack.set(property);
        if (!track->Read(stream))
            return false;
        // An odd key layout is only counted; the track stays in use and loading goes on.
        if (!IsKeyLayoutValid(kind, track->GetKeyCount()))
            ++irregularTracks;
    }
    return true;
}

bool cEmitterData::FinishTracks() {
    duration = 0.0f;
    uint32_t slot = 0;
    // The duration is that of the longest emitter track; particle tracks do not extend it. Range
    // kinds are numbered in list order, so reordering the list changes which slot a track gets.
    for (cTrackBase* track : emitterTracks) {
        const float d = track->GetDuration();
        if (d > duration)
            duration = d;
        if (track->kind == kKindRange || track->kind == kKindEventRange)
            track->randomSlot = slot++;
    }
    for (std::vector<cTrackBase*>& choices : choiceTracks)
        choices.clear();
    // Starts again from 0, apart from the emitter's slots. With 35 emitter ranges and 20 particle
    // ranges, 3 tracks are left without a slot, not 23.
    uint32_t particleSlot = 0;
    for (cTrackBase* track : particleTracks) {
        // A flagged track's ownerId is its index among the flagged tracks of the same property, so
        // the third one gets 2.
        if (track->flag) {
            track->ownerId = static_cast<int32_t>(choiceTracks[track->property].size());
            choiceTracks[track->property].push_back(track);
        }
        if (track->kind == kKindParticleRange)
            track->randomSlot = particleSlot++;
    }
    // A record has 32 random slots; the tracks numbered beyond them read no stored value (Apply takes 0).
    unslottedTracks = (slot > kRandomSlots ? slot - kRandomSlots : 0) +
                      (particleSlot > kRandomSlots ? particleSlot - kRandomSlots : 0);
    return true;
}

void cEmitterData::ApplyDefaults(sParticle& state) const {
    if (!hasTrack[kPropMass])
        state.mass = 1.0f;
    if (!hasTrack[kPropScale])
        state.scale = 100.0f;
    // Tests state tracks only: a lifetime track of a later kind sets hasTrack but still leaves the
    // default of 1 in force.
    if (!hasStateTrack[kPropLifeTime])
        state.lifeTime = 1.0f;
    // With a track for velocity Y alone, x and z become 0 and y is left as it was.
    DefaultVector(state.position, hasTrack, kPropPosition, kPropPositionX, kPropPositionY, kPropPositionZ);
    DefaultVector(state.velocity, hasTrack, kPropVelocity, kPropVelocityX, kPropVelocityY, kPropVelocityZ);
    DefaultVector(state.acceleration, hasTrack, kPropAcceleration, kPropAccelerationX, kPropAccelerationY,
                  kPropAccelerationZ);
    if (!hasTrack[kPropAngle])
        state.angle = 0.0f;
    if (!hasTrack[kPropAngularVelocity])
        state.angularVelocity = 0.0f;
    if (!hasTrack[kPropAngularAcceleration])
        state.angularAcceleration = 0.0f;
    if (!hasTrack[kPropColor])
        state.color = sColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void cEmitterData::ResetFrame(sParticle& state, float& emitAccumulator, float step, const sColor& colour) const {
    // One component track is enough to zero the whole vector, unlike DefaultVector, which works
    // component by component.
    if (HasAnyOf(hasTrack, kPropPosition, kPropPositionX, kPropPositionY, kPropPositionZ))
        state.position = cVector3d();
    if (HasAnyOf(hasTrack, kPropVelocity, kPropVelocityX, kPropVelocityY, kPropVelocityZ))
        state.velocity = cVector3d();
    if (HasAnyOf(hasTrack, kPropAcceleration, kPropAccelerationX, kPropAccelerationY, kPropAccelerationZ))
        state.acceleration = cVector3d();
    if (hasTrack[kPropAngle])
        state.angle = 0.0f;
    if (hasTrack[kPropAngularVelocity])
        state.angularVelocity = 0.0f;
    if (hasTrack[kPropAngularAcceleration])
        state.angularAcceleration = 0.0f;
    // Mass and scale start from 0 here when tracked, not from the 1 and 100 that ApplyDefaults
    // gives untracked ones.
    if (hasTrack[kPropMass])
        state.mass = 0.0f;
    if (hasTrack[kPropScale])
        state.scale = 0.0f;
    // Must test the same bits as ApplyDefaults, or a lifetime could be both defaulted and zeroed,
    // or neither.
    if (hasStateTrack[kPropLifeTime])
        state.lifeTime = 0.0f;
    // Without an emit track the accumulator grows by 100 per unit of step, so a step of 0.05 adds
    // 5; with one it is left alone here.
    if (!hasStateTrack[kPropEmit])
        emitAccumulator += step * 100.0f;
    // Set whether or not a colour track exists, so it replaces the white from ApplyDefaults if
    // that ran earlier.
    state.color = colour;
}
