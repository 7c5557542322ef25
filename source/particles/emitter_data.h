#pragma once
// One emitter of an emitter resource: its two track lists (emitter tracks, then particle tracks, in file
// order), which properties have tracks, the flagged particle tracks grouped by property (the alternatives
// each particle chooses one of at birth) and the cycle duration. Filled once by ReadTracks while the
// resource loads, read-only while instances run it.

#include <bitset>
#include <cstdint>
#include <vector>

#include "source/color.h"
#include "source/particles/particle.h"

class cStream;
class cTrackBase;

class cEmitterData {
public:
    cEmitterData() = default;
    ~cEmitterData();
    cEmitterData(const cEmitterData&) = delete;
    cEmitterData& operator=(const cEmitterData&) = delete;

    // Reads list A then list B: per list a u32 track count, per track u32 property, u32 kind, u8 flag and
    // the track's keys; then derives the duration, random slots and alternatives. A damaged list (a count
    // beyond the bytes left, a property from 21 or kind from 9, keys beyond the bytes) is logged and leaves
    // the emitter empty: false. Tracks whose key count does not fit their kind and random-slot tracks past
    // the 32 slots of a list are kept and counted below; the reader of the file logs them.
    bool ReadTracks(cStream& stream);
    // Deletes every track and clears what was derived from them.
    void Clear();

    // The defaults of the properties without tracks, given to an instance's state when it binds.
    void ApplyDefaults(sParticle& state) const;
    // Before the tracks run each frame: clears the tracked fields of the state, pays the default emission
    // (100 a second) when no emitter-scope Emit track does, and sets the owner's colour.
    void ResetFrame(sParticle& state, float& emitAccumulator, float step, const sColor& colour) const;

    bool HasTrack(uint32_t property) const { return property < kTrackPropertyCount && hasTrack[property]; }
    // Whether a track of kind 0 to 5 has the property: only those write the state, so only they turn off
    // the default emission or take over the lifetime of new particles.
    bool HasStateTrack(uint32_t property) const {
        return property < kTrackPropertyCount && hasStateTrack[property];
    }
    uint32_t GetTrackCount() const { return static_cast<uint32_t>(emitterTracks.size() + particleTracks.size()); }

    float duration = 0.0f;
    // Tracks read whose key count does not fit their kind (they give what whole keys they have).
    uint32_t irregularTracks = 0;
    // Random-slot tracks beyond the 32 slots of their list: they follow their minimum curve.
    uint32_t unslottedTracks = 0;
    std::vector<cTrackBase*> emitterTracks;
    std::vector<cTrackBase*> particleTracks;
    std::bitset<kTrackPropertyCount> hasTrack;
    std::bitset<kTrackPropertyCount> hasStateTrack;
    std::vector<cTrackBase*> choiceTracks[kTrackPropertyCount];

private:
    bool ReadTrackList(cStream& stream, std::vector<cTrackBase*>& list, const char* which);
    bool FinishTracks();
};
